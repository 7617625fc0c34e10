#pragma once
// The NF-e transmission records of the movement period's sales, and the link of the period's coupon
// sales to their Z reductions: two steps of the movement run, each taking the run's context and
// the source company as a table of steps calls them.
#include <string>

#include "forms/copiador/Contexto.h"
#include "forms/copiador/Resultado.h"

namespace talvex::transfer {

inline constexpr const char* kSelecaoNfe = "vendanfe.txt";
inline constexpr const char* kTracoNfe = "vendanfeCont.txt";
inline constexpr const char* kPrefixoVinculo = "Erro no processando de vendas com C.F. : ";

// "Dados NFE-Saida ->": with both NF-e consultation flags, the records last consulted in the period
// (its last day whole); otherwise those of the period's sales. A record the contingency database
// holds is updated where it differs, one it lacks is inserted, and the order of a record the
// contingency database lacks is copied whole under its own number. A record that fails to be
// written is a run-log line and the next goes on; a failure of the selection or of an order's copy
// ends the step.
copiador::ResultadoCopia VerificaNfeSaida(copiador::ContextoCopia& ctx, const std::string& pEmpresa);

// "Vinculando VENDA-REDZ ->": each Z reduction of the period in the contingency database (by its
// movement day) gives its ID_ECFREDUCAO to the coupon sales of the contingency database that belong
// to it and have none: the sales of its printer (SERIE_ECF) sold on its movement day (DATAMOV)
// whose coupon number (NUMERO_COO, else NUMERO_ECF) lies in its range COO_INICIAL..COO_FINAL
// (any number of that printer and day when the reduction has no range). A sale of a day without a
// reduction, or whose number no range holds, stays without one; a sale with one keeps it. Each
// linked order then gets its fiscal-document rows. The first failure ends the step (MemoLog:
// kPrefixoVinculo and the database's text).
copiador::ResultadoCopia VerificaCupomMFD(copiador::ContextoCopia& ctx, const std::string& pEmpresa);

}  // namespace talvex::transfer
