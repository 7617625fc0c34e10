/*
 * Turns an unload script into a dBASE III table. LeScript splits the script text into the query
 * and the OUTPUT TO target. Descarrega runs the query and maps each result column to a dBASE field
 * with campoDe. It reads every row into memory as strings through valorDe, sizes the text fields
 * that have no declared length from their longest value, and only then writes the table through
 * EscritaDbf. The table is committed by fecha.
 */
#include "platform/descarga/Descarga.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "platform/db/Query.h"
#include "platform/dbase/TabelaDbf.h"
#include "platform/text/Ascii.h"
#include "platform/text/Cp1252.h"
#include "platform/text/Lines.h"

namespace talvex::descarga {

namespace {

using dbase::Campo;
using dbase::TipoCampo;
using Linha = std::vector<std::optional<std::string>>;

// The largest width this code gives a character field.
constexpr int kMaiorTexto = 254;
// The number of decimals given to a decimal column that declares no precision.
constexpr int kDecimaisSemEscala = 6;

std::string apara(std::string_view s) {
    const auto a = s.find_first_not_of(" \t\r\n");
    if (a == std::string_view::npos) return {};
    return std::string(s.substr(a, s.find_last_not_of(" \t\r\n") - a + 1));
}

std::string maiusculas(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// OUTPUT TO "<file>" FORMAT <format>
std::optional<Script> linhaDeSaida(const std::string& linha) {
    const std::string t = apara(linha);
    // The words must be written exactly as "OUTPUT TO" with one space, in any case.
    if (maiusculas(t.substr(0, 9)) != "OUTPUT TO") return std::nullopt;
    const auto abre = t.find('"');
    const auto fecha = abre == std::string::npos ? abre : t.find('"', abre + 1);
    if (fecha == std::string::npos) throw ErroDescarga("linha OUTPUT sem o arquivo entre aspas: " + t);
    Script s;
    // The file name is everything between the first two quotes, with no escapes.
    s.arquivo = t.substr(abre + 1, fecha - abre - 1);
    const std::string resto = apara(t.substr(fecha + 1));
    if (maiusculas(resto.substr(0, 6)) != "FORMAT") throw ErroDescarga("linha OUTPUT sem FORMAT: " + t);
    s.formato = apara(resto.substr(6));
    // One trailing ';' is dropped, so "FORMAT dbaseiii;" is accepted while formato keeps the case
    // as written.
    if (!s.formato.empty() && s.formato.back() == ';') s.formato.pop_back();
    if (!text::sameAscii(apara(s.formato), "DBASEIII")) throw ErroDescarga("formato não suportado: " + s.formato);
    return s;
}

Campo campoDe(const db::Column& c) {
    const std::string nome = maiusculas(c.name);
    // The width of 10 is dBASE's limit for a field name, checked here so that a bad name fails
    // before the query's rows are read.
    if (nome.empty() || nome.size() > 10) throw ErroDescarga("nome de coluna inválido para dBASE: " + c.name);
    switch (c.type) {
    case db::FieldType::Integer: return {nome, TipoCampo::Numero, 20, 0};
    case db::FieldType::Decimal:
        // One byte is added for the sign and one for the decimal point, so NUMERIC(10,2) becomes
        // N(12,2) and NUMERIC(10) becomes N(11).
        if (c.size > 0) return {nome, TipoCampo::Numero, c.size + (c.scale > 0 ? 2 : 1), c.scale};
        return {nome, TipoCampo::Numero, 20, kDecimaisSemEscala};
    case db::FieldType::Date:
    case db::FieldType::DateTime: return {nome, TipoCampo::Data, 8, 0};
    case db::FieldType::Text:
    case db::FieldType::Memo:
    case db::FieldType::Boolean:
    case db::FieldType::Unknown:
        // Sized by the values when the column gives no length.
        return {nome, TipoCampo::Caractere, c.size > 0 && c.size <= kMaiorTexto ? c.size : 0, 0};
    default: throw ErroDescarga("tipo de coluna sem campo dBASE: " + c.name);
    }
}

std::string data(const db::Date& d) {
    char b[16];
    std::snprintf(b, sizeof b, "%04d-%02d-%02d", d.year, d.month, d.day);
    return b;
}

std::optional<std::string> valorDe(const Campo& campo, const db::Value& v) {
    if (v.isNull()) return std::nullopt;
    switch (campo.tipo) {
    case TipoCampo::Data:
        if (v.is<db::Date>()) return data(v.get<db::Date>());
        if (v.is<db::Timestamp>()) return data(v.get<db::Timestamp>().date);
        throw ErroDescarga("campo " + campo.nome + ": valor não é data: " + v.toText());
    case TipoCampo::Numero:
        if (v.is<std::int64_t>()) return std::to_string(v.get<std::int64_t>());
        // A decimal that already fits the field's decimals is passed on with its digits unchanged.
        if (v.is<db::Decimal>() && v.get<db::Decimal>().scale <= campo.decimais) return v.get<db::Decimal>().digits;
        // A decimal with more decimals than the field is converted through a double to the field's
        // decimals by Decimal::fromDouble.
        if (v.is<db::Decimal>()) return db::Decimal::fromDouble(v.get<db::Decimal>().toDouble(), campo.decimais).digits;
        if (v.is<double>()) return db::Decimal::fromDouble(v.get<double>(), campo.decimais).digits;
        throw ErroDescarga("campo " + campo.nome + ": valor não é número: " + v.toText());
    case TipoCampo::Caractere: break;
    }
    // A boolean kept in a character field is written as "T" or "F".
    if (v.is<bool>()) return std::string(v.get<bool>() ? "T" : "F");
    return v.toText();
}

}  // namespace

Script LeScript(std::string_view texto) {
    std::string consulta;
    std::optional<Script> saida;
    for (const std::string& linha : text::SplitLines(texto)) {
        if (saida) {
            // Only blank lines may follow the OUTPUT line.
            if (!apara(linha).empty()) throw ErroDescarga("texto após a linha OUTPUT: " + linha);
            continue;
        }
        saida = linhaDeSaida(linha);
        // Every line before the OUTPUT line belongs to the query, line breaks included.
        if (!saida) consulta += linha + "\n";
    }
    if (!saida) throw ErroDescarga("script sem a linha OUTPUT TO");
    consulta = apara(consulta);
    // Only one closing ';' is removed: "SELECT * FROM t;" becomes "SELECT * FROM t".
    if (!consulta.empty() && consulta.back() == ';') consulta.pop_back();
    if (apara(consulta).empty()) throw ErroDescarga("script sem consulta");
    saida->consulta = consulta;
    return *saida;
}

int Descarrega(db::Database& banco, const Script& script) {
    db::Query q("QueryDescarga");
    q.DatabaseName = banco.DatabaseName;
    q.SQL().setParamCheck(false);
    q.SQL().setText(script.consulta);
    q.Open();

    std::vector<Campo> campos;
    for (std::size_t i = 0; i < q.FieldCount(); ++i) {
        const db::Field& f = q.Fields(i);
        // The fields are built before any row is read, so a bad column name or type fails before
        // the query's rows are read.
        campos.push_back(campoDe({f.FieldName(), f.DataType(), f.Size(), f.Scale()}));
    }
    // Read whole first: a text field without a declared length takes its longest value.
    std::vector<Linha> linhas;
    for (; !q.Eof(); q.Next()) {
        Linha l;
        for (std::size_t i = 0; i < campos.size(); ++i) l.push_back(valorDe(campos[i], q.Fields(i).value()));
        linhas.push_back(std::move(l));
    }
    q.Close();
    for (std::size_t i = 0; i < campos.size(); ++i) {
        if (campos[i].tipo != TipoCampo::Caractere || campos[i].tamanho > 0) continue;
        // A width starts at 1, so a column holding only nulls still becomes C(1).
        std::size_t maior = 1;
        for (const Linha& l : linhas)
            if (l[i]) maior = std::max(maior, text::Utf8ToCp1252(*l[i]).size());
        if (maior > static_cast<std::size_t>(kMaiorTexto))
            throw ErroDescarga("campo " + campos[i].nome + ": texto maior que " + std::to_string(kMaiorTexto));
        campos[i].tamanho = static_cast<int>(maior);
    }

    // A failure in adiciona or fecha leaves the earlier file in place, since EscritaDbf renames
    // only on a complete close.
    dbase::EscritaDbf tabela(script.arquivo, campos);
    for (const Linha& l : linhas) tabela.adiciona(l);
    tabela.fecha();
    return static_cast<int>(linhas.size());
}

}  // namespace talvex::descarga
