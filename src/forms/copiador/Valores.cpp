#include "forms/copiador/Valores.h"

#include "framework/SqlLiterals.h"

namespace talvex::copiador {

std::string TextoOuNulo(const db::Field& f) { return Quotedstr2(f.AsString()); }

std::string Citado(const db::Field& f) { return f.IsNull() ? "NULL" : LiteralTexto(f.AsString()); }

std::string NumeroOuZero(const db::Field& f) {
    if (f.IsNull()) return "0";
    const db::Value& v = f.value();
    if (v.is<db::Decimal>()) {
        std::size_t n = 0;
        for (char ch : v.get<db::Decimal>().digits) n += ch >= '0' && ch <= '9';
        if (n > 15) return Literal(v);
    }
    if (v.is<std::int64_t>()) return Literal(v);
    return AjustaNumero(f.AsFloat());
}

std::string DataOuNulo(const db::Field& f) {
    if (f.IsNull()) return "NULL";
    if (f.value().is<std::string>()) return DtoS2(f.AsString());
    return Literal(f.value());
}

std::string LiteralDoParametro(const db::Value& v, std::string_view parametro) {
    try {
        return Literal(v);
    } catch (const EParametros&) {
        throw EParametros("Programação preventiva: Parâmetro " + std::string(parametro) + " não pode ser definido um valor");
    }
}

}  // namespace talvex::copiador
