#pragma once
// Key columns and triggers from the database's catalogue, and a row's key as the destination sees it.
#include <string>
#include <vector>

#include "forms/copiador/Lote.h"
#include "platform/db/Query.h"

namespace talvex::copiador {

// "SELECT COLUMN_NAME FROM SYSCOLUMN WHERE TABLE_ID = (... TABLE_NAME = '<tabela>')", the line
// `filtroChave` that picks the columns, "ORDER BY COLUMN_ID", opened on `q`.
std::vector<std::string> ChavesDoCatalogo(db::Query& q, const std::string& tabela, const std::string& filtroChave);

// Whether the database of `q` holds a trigger on updates of `tabela` (of any of its columns, before or
// after, alone or with inserts or deletes: the catalogue's events U, C, B, E and M), read on `q`.
bool TemGatilhoDeAtualizacao(db::Query& q, const std::string& tabela);

// Whether one of the columns is EMPRESA.
bool TemEmpresa(const std::vector<std::string>& colunas);

// The values of `colunas` in the current row of `origem`; EMPRESA is the destination company.
Chave ChaveDaLinha(db::Query& origem, const std::vector<std::string>& colunas, const std::string& empresaDestino);

}  // namespace talvex::copiador
