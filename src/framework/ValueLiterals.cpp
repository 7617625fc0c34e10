// The exact literals of texts and database values (LiteralTexto, Literal in SqlLiterals.h).
#include <charconv>
#include <cmath>
#include <optional>

#include "framework/SqlLiterals.h"

namespace talvex {

namespace {

void pad(std::string& out, int v, int width) {
    char b[8];
    for (int i = width - 1; i >= 0; --i, v /= 10) b[i] = static_cast<char>('0' + v % 10);
    out.append(b, static_cast<std::size_t>(width));
}

bool validDate(const db::Date& d) {
    return d.year >= 1 && d.year <= 9999 && d.month >= 1 && d.month <= 12 && d.day >= 1 && d.day <= 31;
}
bool validTime(const db::TimeOfDay& t) {
    return t.hour >= 0 && t.hour <= 23 && t.minute >= 0 && t.minute <= 59 && t.second >= 0 && t.second <= 59 &&
           t.microsecond >= 0 && t.microsecond <= 999'999;
}
void putDate(std::string& out, const db::Date& d) {
    pad(out, d.year, 4);
    out += '/';
    pad(out, d.month, 2);
    out += '/';
    pad(out, d.day, 2);
}
void putTime(std::string& out, const db::TimeOfDay& t) {
    pad(out, t.hour, 2);
    out += ':';
    pad(out, t.minute, 2);
    out += ':';
    pad(out, t.second, 2);
    if (t.microsecond != 0) {
        out += '.';
        pad(out, t.microsecond, 6);
    }
}

// Decimal digits go into the text as they are: only a plain number may.
bool plainNumber(std::string_view s) {
    std::size_t i = !s.empty() && s[0] == '-' ? 1 : 0;
    const std::size_t intStart = i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
    if (i == intStart) return false;
    if (i == s.size()) return true;
    if (s[i] != '.' || ++i == s.size()) return false;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
    return i == s.size();
}

// Nothing for the values the dialect has no literal for: NaN, infinities, blobs, broken dates.
struct LiteralOf {
    using R = std::optional<std::string>;
    R operator()(std::monostate) const { return "NULL"; }
    R operator()(std::int64_t v) const { return std::to_string(v); }
    R operator()(const db::Decimal& v) const { return plainNumber(v.digits) ? R(v.digits) : std::nullopt; }
    R operator()(double v) const {
        if (!std::isfinite(v)) return std::nullopt;
        char b[32];
        return std::string(b, std::to_chars(b, b + sizeof b, v).ptr);
    }
    R operator()(const std::string& v) const { return LiteralTexto(v); }
    R operator()(const db::Date& v) const {
        if (!validDate(v)) return std::nullopt;
        std::string out = "'";
        putDate(out, v);
        return out + '\'';
    }
    R operator()(const db::Timestamp& v) const {
        if (!validDate(v.date) || !validTime(v.time)) return std::nullopt;
        std::string out = "'";
        putDate(out, v.date);
        out += ' ';
        putTime(out, v.time);
        return out + '\'';
    }
    R operator()(const db::TimeOfDay& v) const {
        if (!validTime(v)) return std::nullopt;
        std::string out = "'";
        putTime(out, v);
        return out + '\'';
    }
    R operator()(bool v) const { return v ? "1" : "0"; }
    R operator()(const db::Blob&) const { return std::nullopt; }
};

}  // namespace

std::string LiteralTexto(std::string_view Texto) {
    std::string out;
    out.reserve(Texto.size() + 2);
    out += '\'';
    for (char c : Texto) {
        // A lone backslash would start an escape (\n, \xHH) in the dialect.
        if (c == '\'' || c == '\\') out += c;
        out += c;
    }
    out += '\'';
    return out;
}

std::string Literal(const db::Value& Valor) {
    if (auto literal = std::visit(LiteralOf{}, Valor.storage())) return std::move(*literal);
    throw EParametros("Programação preventiva: valor sem literal SQL");
}

}  // namespace talvex
