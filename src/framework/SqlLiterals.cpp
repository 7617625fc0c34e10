#include "framework/SqlLiterals.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/FloatText.h"

namespace talvex {

namespace {

const std::string Preventiva = "Programação preventiva: Parâmetro ";
constexpr std::size_t MaximoAposParametro = 9999;

// ` ´ : " ' CR LF each become a blank, in place (´ is two bytes in UTF-8, the blank one).
void tiraApostrofo(std::string& t) {
    std::size_t w = 0;
    for (std::size_t r = 0; r < t.size(); ++r, ++w) {
        const char c = t[r];
        if (c == '`' || c == ':' || c == '"' || c == '\'' || c == '\r' || c == '\n') {
            t[w] = ' ';
        } else if (c == '\xC2' && r + 1 < t.size() && t[r + 1] == '\xB4') {
            t[w] = ' ';
            ++r;
        } else {
            t[w] = c;
        }
    }
    t.resize(w);
}

// DtoS(DateTimeToStr(v)) without the round trip through the text, for the years it reads back.
bool dateLiteral(rtl::TDateTime v, std::string& out) {
    const rtl::DateParts d = rtl::DecodeDate(v);
    if (d.year < 1 || d.year > 9999) return false;
    char b[24];
    auto two = [&](int at, int n) {
        b[at] = static_cast<char>('0' + n / 10);
        b[at + 1] = static_cast<char>('0' + n % 10);
    };
    b[0] = '\'';
    two(1, d.year / 100);
    two(3, d.year % 100);
    b[5] = '/';
    two(6, d.month);
    b[8] = '/';
    two(9, d.day);
    std::size_t n = 11;
    if (std::llround(v * 86'400'000.0) % 86'400'000 != 0) {  // as DateTimeToStr: a time unless midnight
        const rtl::TimeParts t = rtl::DecodeTime(v);
        b[11] = ' ';
        two(12, t.hour);
        b[14] = ':';
        two(15, t.minute);
        b[17] = ':';
        two(18, t.second);
        n = 20;
    }
    b[n++] = '\'';
    out.assign(b, n);
    return true;
}

// The literal of one parameter's value.
std::string literalOf(const db::Param& p) {
    using T = db::ParamType;
    if (p.DataType() == T::Unknown) throw EParametros(Preventiva + p.Name() + " não existe");
    if (p.IsNull()) return "NULL";
    switch (p.DataType()) {
    case T::String:
    case T::WideString:
        return LiteralTexto(p.AsString());
    case T::Variant:
        return LiteralDoParametro(p.Variant(), p.Name());
    case T::Smallint:
    case T::Integer:
        return std::to_string(p.AsInteger());
    case T::Date:
    case T::DateTime: {
        const rtl::TDateTime v = p.AsDateTime();
        if (v == 0) return "null";  // the empty date; earlier days are negative and are dates
        if (!std::isfinite(v)) throw EParametros(Preventiva + p.Name() + " não pode ser definido um valor");
        std::string lit;
        if (dateLiteral(v, lit)) return lit;
        return "'" + DtoS(rtl::DateTimeToStr(v)) + "'";
    }
    case T::Float:
    case T::Currency:
        return AjustaNumero(p.AsFloat());
    default:
        throw EParametros(Preventiva + p.Name() + " não pode ser definido um valor");
    }
}

// For every parameter, the first one of its name.
std::vector<std::size_t> firstOfName(db::SqlText& Q) {
    const std::size_t n = Q.ParamCount();
    std::size_t mask = 15;
    while (mask < 2 * n) mask = mask * 2 + 1;
    constexpr std::size_t Free = static_cast<std::size_t>(-1);
    std::vector<std::size_t> slots(mask + 1, Free), first(n);
    for (std::size_t i = 0; i < n; ++i) {
        const std::string& name = Q.Params(i).Name();
        std::size_t h = db::NoCaseHash{}(name) & mask;
        while (slots[h] != Free && !db::SameName(Q.Params(slots[h]).Name(), name)) h = (h + 1) & mask;
        if (slots[h] == Free) slots[h] = i;
        first[i] = slots[h];
    }
    return first;
}

// Whether a literal written where a parameter stood leaves the parse of the text as it was: no
// ":" outside quotes, every quote closed.
bool inert(std::string_view literal) {
    char quote = 0;
    for (char c : literal) {
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == ':') {
            return false;
        }
    }
    return quote == 0;
}

}  // namespace

void Parametros(db::SqlText& Q) {
    if (Q.ParamCount() == 0) return;
    // With ParamCheck off the list is never rebuilt after a replacement: the original loops.
    if (!Q.ParamCheck()) throw EParametros(Preventiva + Q.Params(0).Name() + " não encontrado no texto");
    const std::vector<db::ParamPos>* current = Q.Positions();
    if (!current) {
        Q.RefreshParams();
        current = Q.Positions();
        if (!current) throw EParametros(Preventiva + Q.Params(0).Name() + " não encontrado no texto");
    }
    const std::vector<db::ParamPos>& pos = *current;  // unchanged until the lines are handed back
    const std::vector<std::string>& lines = Q.Lines();

    // Literals by name: a repeated name takes its first appearance's value, as the original's
    // parse after the first replacement hands it over by name. Slot: the first parameter of the name.
    const std::vector<std::size_t> first = firstOfName(Q);
    std::vector<std::string> literals(pos.size());
    std::vector<char> written(pos.size(), 0);
    // Whether the new text is known to parse to no parameter: all written, every literal inert.
    bool noneLeft = true;
    std::vector<std::pair<std::size_t, std::string>> out;  // the lines rewritten; the others stay
    std::size_t next = 0;  // next parameter to write
    std::string failure;
    while (failure.empty() && next < pos.size()) {
        const std::size_t li = pos[next].line;
        const std::string& line = lines[li];
        std::string built;
        built.reserve(line.size() + 16);
        std::size_t from = 0;  // copied up to here
        for (; next < pos.size() && pos[next].line == li; ++next) {
            const db::ParamPos& p = pos[next];
            // The original keeps only 9999 characters after a replacement: what a longer line
            // would lose (a later parameter among it) must not go unnoticed while the rest runs.
            if (line.size() - (p.offset + p.length) > MaximoAposParametro) {
                failure = Preventiva + Q.Params(next).Name() + " seguido de mais de " +
                          std::to_string(MaximoAposParametro) + " caracteres na linha";
                break;
            }
            const std::size_t slot = first[next];
            if (!written[slot]) {
                try {
                    literals[slot] = literalOf(Q.Params(next));
                } catch (const EParametros& e) {
                    failure = e.what();
                    break;
                }
                written[slot] = 1;
                if (noneLeft && !inert(literals[slot])) noneLeft = false;
            }
            built.append(line, from, p.offset - from);
            built += literals[slot];
            from = p.offset + p.length;
        }
        // After a failure the rest of the line, parameters included, stays as it is.
        built.append(line, from);
        out.emplace_back(li, std::move(built));
    }
    Q.replaceLines(std::move(out), failure.empty() && noneLeft);
    if (!failure.empty()) throw EParametros(failure);
}

std::vector<std::string> InlinaMarcas(const std::vector<std::string>& linhas, const std::vector<Marca>& marcas,
                                      const std::vector<db::Value>& valores) {
    std::vector<std::string> out = linhas;
    std::size_t next = 0;
    while (next < marcas.size()) {
        const std::size_t li = marcas[next].linha;
        const std::string& line = linhas[li];
        std::string built;
        built.reserve(line.size() + 16);
        std::size_t from = 0;
        for (; next < marcas.size() && marcas[next].linha == li; ++next) {
            const Marca& m = marcas[next];
            if (line.size() - (m.coluna + 1) > MaximoAposParametro)
                throw EParametros(Preventiva + m.nome + " seguido de mais de " + std::to_string(MaximoAposParametro) +
                                  " caracteres na linha");
            built.append(line, from, m.coluna - from);
            built += LiteralDoParametro(valores[next], m.nome);
            from = m.coluna + 1;
        }
        built.append(line, from);
        out[li] = std::move(built);
    }
    return out;
}

std::string Quotedstr2(std::string_view Texto) {
    if (Texto.empty()) return "NULL";
    return LiteralTexto(Texto);
}

std::string DtoS(std::string_view Data) {
    if (Data.find('/') == std::string_view::npos) return {};
    const rtl::DateParts d = rtl::DecodeDate(rtl::StrToDateTime(Data));
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d/%02d/%02d", d.year, d.month, d.day);
    std::string out = buf;
    if (const auto colon = Data.find(':'); colon != std::string_view::npos) {
        const std::size_t start = colon >= 2 ? colon - 2 : 0;
        out += ' ';
        out += Data.substr(start, 99);
    }
    return out;
}

std::string DtoS2(std::string_view Data) {
    if (Data.find('/') == std::string_view::npos) return "NULL";
    return "'" + DtoS(Data) + "'";
}

std::string AjustaNumero(double Numero) {
    std::string t = rtl::FloatToStr(Numero);
    if (const auto c = t.find(rtl::DecimalSeparator); c != std::string::npos) t[c] = '.';
    return t;
}

std::string TiraApostrofo(std::string_view Texto) {
    std::string out(Texto);
    tiraApostrofo(out);
    return out;
}

std::string BarraSybase(std::string_view Texto) {
    std::string out(Texto);
    if (const auto p = out.find("\\\\"); p != std::string::npos) out.insert(p, 1, '\\');
    return out;
}

std::string LiteralDoParametro(const db::Value& Valor, std::string_view Parametro) {
    try {
        return Literal(Valor);
    } catch (const EParametros&) {
        throw EParametros(Preventiva + std::string(Parametro) + " não pode ser definido um valor");
    }
}

}  // namespace talvex
