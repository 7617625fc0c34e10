#pragma once
// The pre-dated cheques of sales settled in a period, and the receivables that belong to no order
// with their documents and write-offs.
#include <string>

#include "forms/copiador/Contexto.h"
#include "forms/copiador/Resultado.h"

namespace talvex::transfer {

inline constexpr const char* kPrefixoReceber = "Erro no processando mov receber : ";

// The cheques of the company of XTEditEmpresa (EmpresaOrigem) whose sale has an invoice or a
// fiscal-printer number, settled from DtI to DtF (DtI empty: from one second after [ConfigGeral]
// DtHoraUltimaBaixaCheque on, or from today), in order of settlement. A cheque the destination company
// holds gets the settlement (DATA_BAIXA, nothing left available), a missing one is written; either
// only when the destination holds its sale (skipped otherwise). Each is one batch with the trigger
// switch as blocks of their own. `Pg` (may be none) is shown while the copy runs, with LabelInfo. The
// first failure ends the copy: four lines in MemoLog ("Erro na baixa : " after a failing batch,
// "Erro na baixa Cheque : " otherwise, the cheque's customer, sale and settlement or its bank, agency,
// account and number, the database's text) and one run-log line naming the cheque's key.
copiador::ResultadoCopia VerificaCheques(copiador::ContextoCopia& ctx, const std::string& DtI, const std::string& DtF,
                                         vcl::ProgressBar* Pg);

// The receivables without an order of the source company (SisCodEmpresa) issued in the movement period
// (Inicio to Fim), each the destination company lacks written under it with its documents and their
// write-offs, in instalment order; one already there is skipped whole. The whole step is one
// transaction of the contingency database, the triggers off around it: a failure undoes every origin
// of the run and is one run-log line naming the origin's key with the database's text (and a MemoLog
// line kPrefixoReceber); the triggers are on again after it.
copiador::ResultadoCopia GravaReceber(copiador::ContextoCopia& ctx);

}  // namespace talvex::transfer
