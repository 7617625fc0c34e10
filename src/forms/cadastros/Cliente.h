#pragma once
// One customer or supplier of the official database made present in the contingency database for
// the destination company: inserted with its person record, company row, credit row and the
// lookup records it names; only its company row when another company has it already; brought up
// to date column by column from the registers run.
#include <string>

#include "forms/copiador/Contexto.h"
#include "forms/copiador/Resultado.h"

namespace talvex::transfer {

// Copied: a batch was written. Skipped: an empty code, the skip rules of the registers run
// (`VexFC` with the tab's check boxes), nothing to do, or a customer the official database lacks.
// A failure is a run-log line and, by hand, the box "O seguinte erro ocorreu : "; the triggers are
// on again after it. `Fornecedor` leaves out the official database's probe at the end;
// `Reprocessando` changes nothing.
copiador::ResultadoCopia VerificaCliente(copiador::ContextoCopia& ctx, const std::string& pEmpresa,
                                         const std::string& PCliente, bool Reprocessando, bool Fornecedor, bool VexFC);

}  // namespace talvex::transfer
