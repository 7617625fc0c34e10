#pragma once
// Lookup records a copied row refers to, held as data: which column of the row names which table,
// by which key, and which columns are copied. For each code the destination lacks, the official
// row's insert, filled by name and inlined, ready for the row's batch.
#include <string>
#include <vector>

#include "forms/transfer/ContextoCopia.h"
#include "platform/db/Query.h"

namespace talvex::transfer {

struct Referencia {
    std::string coluna;                // the code in the referring row
    std::string tabela;                // the lookup table
    std::vector<std::string> chave;    // its key: EMPRESA (the company), CODIGO (the code), other columns of the row
    std::string colunas;               // the columns inserted, comma separated
    std::string seIgualA;              // skipped when this column's code was already copied in the same batch
};

// The inserts for the referring row `origem` (its current row): each code that is not empty and
// that the destination (probed through `sonda`) lacks, read from the official database through
// `leitura` with the source company, in the order of `refs`. A code the official database lacks
// either writes nothing.
std::vector<std::string> InsercoesDeReferencias(ContextoCopia& ctx, db::Query& origem, db::Query& sonda,
                                                db::Query& leitura, const std::vector<Referencia>& refs,
                                                const std::string& empresaOrigem);

}  // namespace talvex::transfer
