#pragma once
// The coupon file, as data: what its name, its lines and their fields hold. The reader
// (LeituraCupom.h) and the writer (EscritaCupom.h) both follow these tables; nothing else knows
// the format.
//
//   P0001234_000567.TXT          "P" (a sale) or "PV" (a virtual sale), the order number in 7
//                                digits, optionally "_" and the coupon number in 6 or 4 digits
//   line 1                       written by the point of sale, read by nothing
//   lines 2 .. N-1               one item each: six fields, each followed by the separator
//   line N                       the trailer: six positional fields, then markers anywhere in it
//
// The file is Windows-1252 text (a byte-order mark selects UTF-8 or UTF-16 instead, and a file
// saved in UTF-8 without one is read as UTF-8); fields end at the separator "³", byte 0xB3 (in
// UTF-8 the two bytes C2 B3). Numbers use the decimal comma.
#include <array>
#include <cstddef>
#include <string_view>

namespace talvex::cupom {

inline constexpr char32_t Separador = U'\u00B3';
inline constexpr char SeparadorCp1252 = '\xB3';

// ---------------------------------------------------------------- name
inline constexpr std::string_view PrefixoVenda = "P";
inline constexpr std::string_view PrefixoVirtual = "PV";
inline constexpr std::size_t DigitosPedido = 7;
inline constexpr std::size_t DigitosCupom = 6;
inline constexpr std::size_t DigitosCupomCurto = 4;  // read as "00" + the four
inline constexpr std::string_view Extensao = ".TXT";
inline constexpr std::string_view Mascara = "P*.TXT";

// ---------------------------------------------------------------- item lines
enum class CampoItem { Produto, Descricao, Totalizador, Quantidade, ValorUnitario, Desconto };
inline constexpr std::size_t CamposPorItem = 6;  // what follows the sixth separator is not read

// ---------------------------------------------------------------- trailer
// Positional fields (1-based); fields 1 and 5 are read by nothing.
enum class CampoRodape { Livre1 = 1, DescontoAcrescimo, Forma, Total, Livre5, Cliente };
inline constexpr std::size_t CamposDoRodape = 6;
inline constexpr std::string_view FormaAVista = "0";  // payment form "0": cash

// The customer field: "P:" then, after "NOME:", the name; otherwise six characters, then the name,
// optionally followed by a parenthesised seven-character code.
inline constexpr std::string_view ClientePrefixoP = "P:";
inline constexpr std::string_view ClienteNome = "NOME:";
inline constexpr std::size_t ClienteCabeca = 6;
inline constexpr std::size_t ClienteCodigo = 9;  // "(" + seven characters + ")"

// A marker searched over the whole trailer: the value starts `pula` characters after it and ends
// at `ate` (when that follows) or at the next separator, whichever comes first.
struct Marcador {
    std::u32string_view marca;
    std::size_t pula;
    std::u32string_view ate;
    bool apara;  // blanks around the value removed
};

inline constexpr Marcador MarcadorVendedor{U"VEND.", 2, U"USU.", true};
inline constexpr Marcador MarcadorUsuario{U"USU.", 2, U"C.PAGTO", true};
// The payment condition: the first of these present decides.
inline constexpr std::array<Marcador, 3> MarcadoresCondicao{{
    {U" C.P: ", 0, U"", false},
    {U" C.PAGTO", 1, U"", true},
    {U" COND.:", 0, U"", false},
}};

// ---------------------------------------------------------------- limits
// A coupon file is a few kilobytes; anything far larger is not one, and is not read.
inline constexpr std::size_t TamanhoMaximo = 1 << 20;
inline constexpr std::size_t LinhaMaxima = 8192;  // characters

}  // namespace talvex::cupom
