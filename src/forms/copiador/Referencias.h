#pragma once
// Lookup records a copied row refers to, held as data: which column of the row names which table,
// by which key, and which columns are copied. For each code the destination lacks, the official
// row's insert, filled by name and inlined, ready for the row's batch.
#include <string>
#include <vector>

#include "forms/copiador/Contexto.h"
#include "platform/db/Query.h"

namespace talvex::copiador {

// A key column of the lookup table and the referring row's column that gives its value; no
// column: the company.
struct CampoChave {
    std::string coluna;
    std::string origem;
};

struct Referencia {
    std::string coluna;             // the code in the referring row; an empty one names nothing
    std::string tabela;             // the lookup table
    std::vector<CampoChave> chave;  // its key
    std::string colunas;            // the columns inserted, comma separated
    std::string valores;            // the values when the insert names no columns ("" : one per column)
    bool guardada = false;          // the insert guarded by IF NOT EXISTS on the key
    bool sondada = true;            // probed first: only a code the destination lacks is copied
};

// The inserts for the referring row `origem` (its current row): each code that is not empty and
// that the destination (probed through `sonda`) lacks, read from the official database through
// `leitura` (which may be `origem`'s own query) with the source company, in the order of `refs`. A
// code the official database lacks either writes nothing; a record two codes name goes in once.
std::vector<std::string> InsercoesDeReferencias(ContextoCopia& ctx, db::Query& origem, db::Query& sonda,
                                                db::Query& leitura, const std::vector<Referencia>& refs,
                                                const std::string& empresaOrigem);

}  // namespace talvex::copiador
