#pragma once
// The receivable write-off copy: the write-offs of a period brought from the official database
// into the contingency one, each with its instalment's update and, when a financial cash is set,
// its cash-book entry.
#include <string>

#include "forms/transfer/ContextoBaixas.h"
#include "forms/transfer/Resultado.h"

namespace talvex::transfer {

// PorValor: each write-off goes to an open instalment of the same customer, instalment number and
// value (the earliest due); otherwise to the same document, and only write-offs of receivables from
// an invoiced order are taken. DtI empty: from one second after [ConfigGeral] DtHoraUltimaBaixa on,
// or from today. The first failure ends the copy (four lines in MemoLog, one in the run log).
ResultadoCopia VerificaBaixas(ContextoBaixas& c, const std::string& DtI, const std::string& DtF, bool PorValor);

}  // namespace talvex::transfer
