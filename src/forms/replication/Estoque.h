#pragma once
// Stock of the running company: per stock place (inserted or refreshed), monthly (inserted for the
// movement period) and the product grid (inserted with its stock places and price items, or three
// of its columns refreshed). Each turns the triggers off on its own and on again on every way
// out; the first failing batch ends the copy, its trace holds it.
#include "forms/replication/ContextoEstoque.h"
#include "forms/transfer/Resultado.h"

namespace talvex::replication {

// Also keeps today in [Inicial] DataExecucaoCmp, whatever happened.
transfer::ResultadoCopia ReplicaAlmox(ContextoEstoque& c);
transfer::ResultadoCopia ReplicaEstoqueMensal(ContextoEstoque& c);
transfer::ResultadoCopia ReplicaGrade(ContextoEstoque& c);

}  // namespace talvex::replication
