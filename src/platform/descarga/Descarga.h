#pragma once
// The database's unload utility: a script holds one query and the line
//   OUTPUT TO "<file>" FORMAT DBASEIII
// and the query's rows become that dBASE III table. Field types follow the query's columns: a text
// of declared length n is C(n) (without one, as long as its longest value), NUMERIC(p,s) is N(p+2,s)
// (N(p+1) without decimals), whole numbers N(20), dates and time stamps D; names are the column
// names in capitals. The earlier file is replaced only once the new one is complete.
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/db/Database.h"

namespace talvex::descarga {

struct ErroDescarga : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Script {
    std::string consulta;  // the text before the OUTPUT line, its closing ";" dropped
    std::filesystem::path arquivo;
    std::string formato;  // as written, e.g. "DBASEIII"
};

// ErroDescarga when the script has no query, no OUTPUT line or a format other than DBASEIII.
Script LeScript(std::string_view texto);

// Runs the query on the open database and writes its rows; returns how many.
int Descarrega(db::Database& banco, const Script& script);

}  // namespace talvex::descarga
