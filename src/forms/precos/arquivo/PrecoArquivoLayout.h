#pragma once
// The two dBASE tables of the price files: each field with the column it carries. Field names are
// the first 10 characters of the column; a name that would repeat an earlier one takes 8, "~" and
// a running number.
#include <optional>
#include <string>
#include <vector>

#include "platform/db/Query.h"
#include "platform/dbase/TabelaDbf.h"

namespace talvex::replication {

struct CampoPreco {
    dbase::Campo campo;
    const char* coluna;
};

const std::vector<CampoPreco>& LayoutPrecoValores();  // "PrecoValores.DBF", 24 fields
const std::vector<CampoPreco>& LayoutPreco();         // "Preco.DBF", 6 fields
std::vector<dbase::Campo> CamposDe(const std::vector<CampoPreco>& layout);

// A database field as the table's text: numbers with a point, dates yyyy-mm-dd, NULL as nothing.
std::optional<std::string> TextoParaDbf(const db::Field& f, dbase::TipoCampo tipo);

}  // namespace talvex::replication
