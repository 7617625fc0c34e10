/*
 * Reads the database catalogue through a query the caller lends: a table's key columns and whether
 * it carries an update trigger. Each reader resets the query, opens it and closes it before
 * returning, so the query can be reused at once. ChaveDaLinha builds a source row's key as the
 * destination sees it.
 */
#include "forms/copiador/Catalogo.h"

#include <algorithm>

#include "framework/SqlLiterals.h"

namespace talvex::copiador {

std::vector<std::string> ChavesDoCatalogo(db::Query& q, const std::string& tabela, const std::string& filtroChave) {
    q.Reset();
    q.SQL().Add("SELECT COLUMN_NAME FROM SYSCOLUMN");
    // The table name goes in through LiteralTexto as a quoted literal; `filtroChave` follows this
    // WHERE as a line of its own.
    AdicionaLiteral(q.SQL(),
                    {"WHERE TABLE_ID = (SELECT TABLE_ID FROM SYSTABLE WHERE TABLE_NAME = " + LiteralTexto(tabela) + ")"});
    q.SQL().Add(filtroChave);
    q.SQL().Add("ORDER BY COLUMN_ID");
    q.Open();
    std::vector<std::string> chaves;
    for (; !q.Eof(); q.Next()) chaves.push_back(q.Fields(0).AsString());
    q.Close();
    return chaves;
}

bool TemGatilhoDeAtualizacao(db::Query& q, const std::string& tabela) {
    q.Reset();
    AdicionaLiteral(q.SQL(), {"SELECT COUNT(*) FROM SYSTRIGGER WHERE TABLE_ID = (SELECT TABLE_ID FROM SYSTABLE WHERE "
                              "TABLE_NAME = " + LiteralTexto(tabela) + ") AND EVENT IN ('U', 'C', 'B', 'E', 'M')"});
    q.Open();
    // An empty result counts as no trigger.
    const bool tem = !q.Eof() && q.Fields(0).AsInteger() > 0;
    q.Close();
    return tem;
}

bool TemEmpresa(const std::vector<std::string>& colunas) {
    return std::any_of(colunas.begin(), colunas.end(), [](const std::string& c) { return db::SameName(c, "EMPRESA"); });
}

Chave ChaveDaLinha(db::Query& origem, const std::vector<std::string>& colunas, const std::string& empresaDestino) {
    Chave k;
    k.reserve(colunas.size());
    for (const std::string& c : colunas)
        k.emplace_back(c, db::SameName(c, "EMPRESA") ? db::Value(empresaDestino) : origem.FieldByName(c).value());
    return k;
}

}  // namespace talvex::copiador
