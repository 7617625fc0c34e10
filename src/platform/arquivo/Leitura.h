#pragma once
// Reading a whole file that an operator or a folder names: only a regular file, and never more
// than its reader can take. A pipe or a device is refused before anything is read (it could wait
// for ever or never end), and the bound is checked before the bytes are read.
#include <cstddef>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace talvex::arquivo {

struct ErroLeitura : std::runtime_error {
    enum class Causa { Sistema, Pasta, NaoComum, Grande };
    ErroLeitura(Causa c, const std::string& texto) : std::runtime_error(texto), causa(c) {}
    Causa causa;
};

// The file's bytes. Throws ErroLeitura: a folder (Pasta), anything else that is not a regular file
// (NaoComum), a file of more than `maximo` bytes (Grande; nothing read), or a file that cannot be
// opened or read (Sistema, "Não foi possível ler <arquivo>: <reason>").
std::string LeArquivoComum(const std::filesystem::path& arquivo, std::size_t maximo);

}  // namespace talvex::arquivo
