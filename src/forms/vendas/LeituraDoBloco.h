#pragma once
// The official rows the order writer reads of each order of a block of the period's orders, read
// one statement per table for the whole block and handed to the official database's component as
// the answers of each order's own reads (db::Database::readAhead): the block's orders are then
// written with no trip per order and table. The official database is a server across a network;
// what an order's copy reads there is read a block at a time.
//
// An answer is handed only where the block's rows say exactly what the order's own read would: keys
// of plain letters and digits (the server compares texts without regard to case). Any other read
// goes to the database as it always did, so what is written and saved is the same text.
#include <string>
#include <vector>

#include "forms/copiador/Contexto.h"
#include "platform/db/Query.h"

namespace talvex::transfer::venda {

// The rows of the official orders `pedidos` of `empresa` that their copies read (the tables that
// hang on an order, the items' stock movements, the receivables' documents and write-offs, the
// products and price items the items name that the run has not asked for yet, and with `cabecalhos`
// the single copy's read of the order itself), read on `q` (official) and held by its database
// component until the next block or the end of the copy.
void LeBlocoDePedidos(db::Query& q, copiador::ContextoCopia& ctx, const std::string& empresa,
                      const std::vector<std::string>& pedidos, bool cabecalhos = false);

// What the block left unread goes (the copy that read it ends).
void EsqueceBlocoDePedidos(db::Query& q);

}  // namespace talvex::transfer::venda
