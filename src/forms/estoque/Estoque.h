#pragma once
// Stock of the running company: per stock place (inserted or refreshed), monthly (inserted for the
// movement period) and the product grid (inserted with its stock places and price items, or three
// of its columns refreshed). Each turns the triggers off on its own and on again on every way
// out; the first failing batch ends the copy, its trace holds it.
#include "forms/copiador/Contexto.h"
#include "forms/copiador/Resultado.h"

namespace talvex::replication {

// Also keeps today in [Inicial] DataExecucaoCmp, whatever happened.
copiador::ResultadoCopia ReplicaAlmox(copiador::ContextoCopia& ctx);
// The movement period (Inicio, Fim); the progress of the tab "Movimentação:".
copiador::ResultadoCopia ReplicaEstoqueMensal(copiador::ContextoCopia& ctx);
copiador::ResultadoCopia ReplicaGrade(copiador::ContextoCopia& ctx);

}  // namespace talvex::replication
