#pragma once
// Moving and copying files into folders without ever losing one: a file leaves its folder only
// once it is whole in the target, and a name the target already uses is never replaced.
#include <filesystem>
#include <string>
#include <string_view>
#include <sys/types.h>

#include "platform/arquivo/Gravacao.h"

namespace talvex::arquivo {

// Where a file ended up.
struct Destino {
    std::filesystem::path caminho;  // the file in the target folder
    bool nomeTrocado = false;       // its name held other contents there: it took a free name
    bool jaEstava = false;          // the folder already held these same contents under that name
    bool nomeEncurtado = false;     // its name (numbered) was longer than the folder takes: cut to fit
};

// `nome` with a number before its extension ("P0001234.TXT" -> "P0001234.2.TXT"): names that differ
// only after the part a reader cuts from them.
std::string NomeNumerado(const std::string& nome, int n);

// The same in at most `maximo` bytes: the end of the part before the number and the extension is
// cut (never inside a UTF-8 character), so the front a reader cuts from the name stays.
std::string NomeNumerado(const std::string& nome, int n, std::size_t maximo);

// Moves the file into the folder under its own name or, when that name holds other contents, the
// first free numbered one; a name longer than the folder's file system takes is cut to fit. The
// source is removed only after the target is complete under its final name; when the folder
// already holds the same contents (a move that was cut short), the source simply goes. Throws
// ErroGravacao, leaving the source where it was.
Destino MoveParaPasta(const std::filesystem::path& arquivo, const std::filesystem::path& pasta);

// The same, keeping the source.
Destino CopiaParaPasta(const std::filesystem::path& arquivo, const std::filesystem::path& pasta);

// A new file in the folder with these bytes, under `nome` or the first free numbered name; it
// appears whole or not at all and never replaces a file.
Destino GravaNovo(const std::filesystem::path& pasta, const std::string& nome, std::string_view bytes,
                  mode_t modo = 0600);

}  // namespace talvex::arquivo
