#pragma once
// Supplier-product links of the running company: every active link (selection mode, the registers
// run) or one product-supplier pair (pair mode, the stock-entry copy). A missing link is inserted,
// its product and supplier copied first unless their own steps copy them; a present link is
// updated only when asked. Links are never deleted.
#include <string>

#include "forms/copiador/Contexto.h"
#include "forms/copiador/Resultado.h"

namespace talvex::replication {

// Produto empty: selection mode (Fornecedor unused), with the progress of the tab "Cadastros".
// The first failure ends the copy; it is in the result and in the run log. "Atualizar Fornecedores
// dos produtos?" updates present links; "Replicar Produtos Novos?" and "Replicar Cliente novos?"
// mean their own steps copy products and suppliers, so a link does not.
copiador::ResultadoCopia ReplicaForProd(copiador::ContextoCopia& ctx, const std::string& Produto,
                                        const std::string& Fornecedor);

}  // namespace talvex::replication
