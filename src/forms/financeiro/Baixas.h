#pragma once
// The receivable write-off copy: the write-offs of a period brought from the official database
// into the contingency one, each with its instalment's update and, when a financial cash is set,
// its cash-book entry and link, once per payment whichever copy brought the write-off row.
#include <string>

#include "forms/copiador/Contexto.h"
#include "forms/copiador/Resultado.h"

namespace talvex::transfer {

// The write-offs of the company of XTEditEmpresa (EmpresaOrigem). PorValor: each write-off goes to
// an open instalment of the same customer, instalment number and value (the earliest due) or, once a
// part of its source instalment is there, to the instalment that holds that part; and the
// progress is LabelInfoDocs's; otherwise to the same document, only write-offs of receivables from
// an invoiced order are taken, and the progress is LabelInfo's. `Pg` (may be none) is shown while
// the copy runs. DtI empty: from one second after [ConfigGeral] DtHoraUltimaBaixa on, or from
// today. The first failure ends the copy (four lines in MemoLog, one in the run log).
copiador::ResultadoCopia VerificaBaixas(copiador::ContextoCopia& ctx, const std::string& DtI, const std::string& DtF,
                                        vcl::ProgressBar* Pg, bool PorValor);

}  // namespace talvex::transfer
