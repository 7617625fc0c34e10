#pragma once
// Supplier-product links of the running company: every active link (selection mode, the registers
// run) or one product-supplier pair (pair mode, the stock-entry copy). A missing link is inserted,
// its product and supplier copied first unless their own steps copy them; a present link is
// updated only when asked. Links are never deleted.
#include <string>

#include "forms/replication/ContextoAlterados.h"
#include "forms/transfer/Resultado.h"

namespace talvex::replication {

struct AjustesForProd {
    bool ExisteCodigoCalc = false;         // the link table has CODIGO_CALC
    bool UtilizaRegraicmsForProd = true;   // the 36 tax columns are written
    std::string CalculoPadrao;             // CODIGO_CALC of a new link whose source has none
    std::string SisEmpresa;                // the company the product and supplier copies read
};

struct ContextoForProd {
    ContextoAlterados alterados;  // the product and supplier copies, dates, prefix filter, progress
    AjustesForProd ajustes;
    db::Query& QueryForProd;                 // official: the links
    db::Query& QueryForProdCont;             // contingency: probe and batches
    vcl::CheckBox& CheckBoxAtualizaForProd;  // "Atualizar Fornecedores dos produtos?"
};

// Produto empty: selection mode (Fornecedor unused). The first failure ends the copy; it is in the
// result and in the run log.
transfer::ResultadoCopia ReplicaForProd(ContextoForProd& c, const std::string& Produto, const std::string& Fornecedor);

}  // namespace talvex::replication
