#pragma once
// SQL literals for the business database's dialect (texts in apostrophes, dates 'yyyy/mm/dd' or
// 'yyyy/mm/dd hh:mm:ss[.ffffff]', a point as decimal separator, the word NULL) and the parameter
// inliner that writes them in place of the ":NAME" parameters of a query's SQL text. A value
// written reads back exactly as it was.
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/db/SqlText.h"
#include "platform/db/Value.h"

namespace talvex {

// A parameter the inliner cannot write; the message is the operator's text.
class EParametros : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Replaces every parameter of Q's text by the literal of its value, in text order, so the text
// holds no parameter afterwards. The result is the one of replacing, for the earliest parameter
// each time, the first ":NAME" of the first line holding it and parsing again; it is reached in
// one pass over the text. Only parameters found by the parse are replaced: never a ":NAME" inside
// a string literal (a value written earlier), never a prefix of a longer name. A parameter that
// appears twice takes the value of its first appearance.
// Texts are written as they are (LiteralTexto); a null value of any type is NULL; a Variant is
// Literal(value); a Date/DateTime of exactly 0 is the empty date, null.
// Errors (EParametros), parameters before the failing one stay replaced:
//   unset value: "Programação preventiva: Parâmetro X não existe";
//   Boolean, time, BCD, large integer, memo, word, a Variant with no literal:
//   "... Parâmetro X não pode ser definido um valor";
//   the list does not match the text (ParamCheck off since the text changed):
//   "... Parâmetro X não encontrado no texto" (the original would loop for ever there);
//   more than 9999 characters after the parameter on its line (the original cuts the line there):
//   "... Parâmetro X seguido de mais de 9999 caracteres na linha", that line left as it was.
void Parametros(db::SqlText& Q);

// A value standing as "?" at its place in a text of lines: what the literal helpers write there.
struct Marca {
    std::size_t linha = 0, coluna = 0;
    std::string nome;  // the parameter it stood for, named in errors
};
// The lines with each mark (in text order) replaced by the literal of its value, as Parametros writes
// a Variant parameter at that place (the same literals, the same EParametros; the 9999 characters are
// counted after the mark).
std::vector<std::string> InlinaMarcas(const std::vector<std::string>& linhas, const std::vector<Marca>& marcas,
                                      const std::vector<db::Value>& valores);

// In apostrophes, apostrophes and backslashes doubled, every other byte kept ("NULL" stays a text).
std::string LiteralTexto(std::string_view Texto);
// The exact literal of a value: NULL, digits, the shortest text of a double, LiteralTexto,
// 'yyyy/mm/dd', 'yyyy/mm/dd hh:mm:ss[.ffffff]', 'hh:mm:ss[.ffffff]', 1/0. EParametros for NaN,
// infinities, blobs and dates or times out of range.
std::string Literal(const db::Value& Valor);
// What Parametros writes for a Variant parameter `Parametro` holding `Valor` (NULL for a null), for
// texts written without a parameter: the same literal, or the same EParametros.
std::string LiteralDoParametro(const db::Value& Valor, std::string_view Parametro);

// The values' literals separated by commas, in their order: the list of an IN (...). Texts by
// LiteralTexto, whole numbers by their digits, values by Literal.
template <class Valores>
std::string ListaLiteral(const Valores& valores) {
    std::string l;
    for (const auto& v : valores) {
        if (!l.empty()) l += ',';
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_integral_v<V>) l += std::to_string(v);
        else if constexpr (std::is_convertible_v<const V&, std::string_view>) l += LiteralTexto(v);
        else l += Literal(v);
    }
    return l;
}

// "" -> NULL; otherwise LiteralTexto.
std::string Quotedstr2(std::string_view Texto);
// "dd/mm/yyyy[ hh:mm:ss]" -> "yyyy/mm/dd[ hh:mm:ss]"; "" without "/"; rtl::EConvertError when
// the text is no date.
std::string DtoS(std::string_view Data);
// DtoS in apostrophes; NULL without "/".
std::string DtoS2(std::string_view Data);
// FloatToStr with the first "," as ".": 12.5 -> "12.5".
std::string AjustaNumero(double Numero);
// ` ´ : " ' CR LF each become a blank.
std::string TiraApostrofo(std::string_view Texto);
// The first pair of backslashes gets a third one.
std::string BarraSybase(std::string_view Texto);

}  // namespace talvex
