#pragma once
// The one reader of coupon files (the format is in FormatoCupom.h). It reads leniently, as the
// viewer shows a file: a field that no separator follows reads as empty, and so do all after it;
// and it says where a file departs from the format, so that such a file is never written as an
// order.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace talvex::cupom {

struct FalhaFormato {
    std::size_t linha = 0;  // from 1; 0: the file as a whole
    std::string motivo;
    // "linha 3: <motivo>", or the reason alone for the whole file.
    std::string texto() const;
};

struct ConteudoCupom {
    std::vector<std::string> linhas;    // UTF-8
    std::optional<FalhaFormato> falha;  // the first departure from the format
};

// The file's bytes decoded (Windows-1252, UTF-8 or UTF-16 after their byte-order mark, or UTF-8
// without one when they are valid UTF-8 beyond ASCII, as no Windows-1252 coupon file is), split
// into lines and checked: at least one item line, every item line six fields, a whole trailer
// (six fields, its last one ended by the separator), no line longer than LinhaMaxima, no byte outside the code page, no null character.
ConteudoCupom LeConteudoCupom(std::string_view bytes);

// The same from disk. A file larger than TamanhoMaximo is not read (a failure, no lines). Throws
// arquivo::ErroLeitura (a std::runtime_error) when the file cannot be read or is no regular file.
ConteudoCupom LeArquivoCupom(const std::filesystem::path& arquivo);

// The field n (from 1) of a line.
std::string Campo(std::string_view linha, std::size_t n);

struct ItemCupom {
    std::string produto, descricao, totalizador, quantidade, valorUnitario, desconto;
    bool operator==(const ItemCupom&) const = default;
};

// Lines 2 to N-1, in file order; none when the file has fewer than three lines.
std::vector<ItemCupom> ItensDoCupom(const std::vector<std::string>& linhas);

struct RodapeCupom {
    std::string descontoAcrescimo, forma, total;
    std::string cliente;  // the name the customer field holds (ClienteDoCampo), possibly empty
    std::optional<std::string> vendedor, usuario, condicao;  // their markers' values, when present
};

// The last line (also when it is the only one); all empty for an empty file.
RodapeCupom RodapeDoCupom(const std::vector<std::string>& linhas);

// The customer name of a trailer's customer field.
std::string ClienteDoCampo(std::string_view campo);

struct NomeCupom {
    bool virtual_ = false;  // "PV"
    std::string pedido;     // 7 digits
    std::string cupom;      // 6 digits ("00" + a four-digit one), or empty
};

// A coupon file's name ("P" or "PV", seven digits, optionally "_" and six or four digits,
// ".TXT", letters of either case; a number before the extension, as a file given a free name
// carries, is allowed); nothing for any other name.
std::optional<NomeCupom> LeNomeCupom(std::string_view nome);

}  // namespace talvex::cupom
