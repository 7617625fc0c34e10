#pragma once
// The pieces of the stock-entry copy: its source selection and the batch of one entry.
#include <string>
#include <vector>

#include <functional>

#include "forms/copiador/Contexto.h"
#include "platform/db/Query.h"
#include "platform/db/SqlText.h"

namespace talvex::transfer::entrada {

// The open entries of the period on `q`, inlined (not opened).
void Selecao(const copiador::AjustesCopia& a, db::Query& q, const std::string& empresa);

// What the batch of one entry reads: the entry's source row and the official database.
struct FonteLote {
    const copiador::ContextoCopia& ctx;
    db::Query& entrada;          // the current entry
    const std::string& empresa;  // source company
    bool Reprocessando;
    bool RepComoCancelado;
};

// The whole batch of the current entry: the guarded header, per item its stock movements (kept
// open only) and its statement, then its instalments and additions. The product and supplier link
// of each item are made present while it is built (`antesDoItem`).
db::SqlText TextoDoLote(const FonteLote& f, const std::function<void(const std::string& produto)>& antesDoItem);

// An entry's key in the official database: what its rows in the other tables are found by.
struct ChaveDaEntrada {
    db::Value fornecedor, nf, serie;
};
// The batch's official reads, on `q` (not opened), for what reads them a block at a time: the rows of
// `tabela` (one of TabelasDaEntrada: the items first) that belong to entry `k`, and the stock
// movements of one item.
void PoeDaEntrada(db::Query& q, const std::string& tabela, const ChaveDaEntrada& k, const std::string& empresa);
void PoeMovimentos(db::Query& q, const std::string& empresa, long long identificador);
std::vector<std::string> TabelasDaEntrada();

// The tax situation an item is written with.
std::string CstDoItem(const db::Field& cst, const db::Field& aliquotaNormal, const std::string& padrao);

}  // namespace talvex::transfer::entrada
