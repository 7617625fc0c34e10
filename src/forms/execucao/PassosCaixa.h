#pragma once
// The period copies of cancellations, register and cash movements, cheques and receivables without an
// order as the movement run's table of steps calls them: each takes the run's context and reads the
// company (SisCodEmpresa) and the movement period (Inicio, Fim) from its settings.
#include "forms/copiador/Contexto.h"
#include "forms/copiador/Resultado.h"

namespace talvex::transfer::passos {

copiador::ResultadoCopia EntradasCanceladas(copiador::ContextoCopia& ctx);  // "Entradas Canc.->"
copiador::ResultadoCopia VendasCanceladas(copiador::ContextoCopia& ctx);    // "Vendas N.F. Canc.->"
copiador::ResultadoCopia BaixasCheque(copiador::ContextoCopia& ctx);        // "Baixas Cheque ->", on ProgressBarUni
copiador::ResultadoCopia MovRegistradora(copiador::ContextoCopia& ctx);     // "Mov.Registradora ->"
copiador::ResultadoCopia MovCaixa(copiador::ContextoCopia& ctx);            // "Mov.Caixa ->"
copiador::ResultadoCopia MovRec(copiador::ContextoCopia& ctx);              // "Mov.Rec ->"

}  // namespace talvex::transfer::passos
