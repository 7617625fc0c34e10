#include "forms/copiador/Valores.h"

#include <optional>
#include <string_view>

#include "framework/SqlLiterals.h"

namespace talvex::copiador {

std::string TextoOuNulo(const db::Field& f) { return Quotedstr2(f.AsString()); }

std::string Citado(const db::Field& f) { return f.IsNull() ? "NULL" : LiteralTexto(f.AsString()); }

namespace {

// AjustaNumero(d.toDouble()) read off the digits: with at most 15 of them the double prints them
// back, trailing zeros dropped. Nothing for what it would print with an exponent or a text that
// is no plain number.
std::optional<std::string> numeroDosDigitos(std::string_view d) {
    const bool negativo = !d.empty() && d[0] == '-';
    if (negativo) d.remove_prefix(1);
    const std::size_t ponto = d.find('.');
    std::string_view inteira = d.substr(0, ponto), fracao = ponto == d.npos ? std::string_view() : d.substr(ponto + 1);
    if (inteira.empty() || (ponto != d.npos && fracao.empty())) return std::nullopt;
    for (std::string_view parte : {inteira, fracao})
        for (char c : parte)
            if (c < '0' || c > '9') return std::nullopt;
    while (!inteira.empty() && inteira[0] == '0') inteira.remove_prefix(1);
    while (!fracao.empty() && fracao.back() == '0') fracao.remove_suffix(1);
    if (inteira.empty()) {
        const std::size_t zeros = fracao.find_first_not_of('0');
        if (zeros == fracao.npos) return "0";  // also -0.00
        if (zeros > 4) return std::nullopt;    // 0.00000x is printed with an exponent
    }
    std::string s = negativo ? "-" : "";
    if (inteira.empty())
        s += '0';
    else
        s += inteira;  // at most 15 digits: never an exponent
    if (!fracao.empty()) (s += '.') += fracao;
    return s;
}

}  // namespace

std::string NumeroOuZero(const db::Field& f) {
    if (f.IsNull()) return "0";
    const db::Value& v = f.value();
    if (v.is<db::Decimal>()) {
        const std::string& digitos = v.get<db::Decimal>().digits;
        std::size_t n = 0;
        for (char ch : digitos) n += ch >= '0' && ch <= '9';
        if (n > 15) return Literal(v);
        if (auto s = numeroDosDigitos(digitos)) return std::move(*s);
    }
    if (v.is<std::int64_t>()) return Literal(v);
    return AjustaNumero(f.AsFloat());
}

std::string DataOuNulo(const db::Field& f) {
    if (f.IsNull()) return "NULL";
    if (f.value().is<std::string>()) return DtoS2(f.AsString());
    return Literal(f.value());
}

}  // namespace talvex::copiador
