/*
 * Adapters that give the cancellation, cheque, register, cash and receivables copies the
 * one-argument form the movement step table calls. Each reads the company (SisCodEmpresa) or the
 * period (Inicio, Fim) from the run's settings and forwards it; MovRec passes the context alone.
 */
#include "forms/execucao/PassosCaixa.h"

#include "forms/estoque/entradas/EntradaCancelada.h"
#include "forms/financeiro/ChequesReceber.h"
#include "forms/financeiro/MovimentoCaixa.h"
#include "forms/vendas/VendaCancelada.h"

namespace talvex::transfer::passos {

using copiador::ContextoCopia;
using copiador::ResultadoCopia;

ResultadoCopia EntradasCanceladas(ContextoCopia& ctx) {
    return VerificaEntradaCancelada(ctx, ctx.ajustes.SisCodEmpresa);
}

ResultadoCopia VendasCanceladas(ContextoCopia& ctx) { return VerificaVendaCancelada(ctx, ctx.ajustes.SisCodEmpresa); }

// The cheque copy takes the period instead of the company and reports on ProgressBarUni.
ResultadoCopia BaixasCheque(ContextoCopia& ctx) {
    return VerificaCheques(ctx, ctx.ajustes.Inicio, ctx.ajustes.Fim, &ctx.ProgressBarUni);
}

ResultadoCopia MovRegistradora(ContextoCopia& ctx) { return VerificaMovRegistradora(ctx, ctx.ajustes.SisCodEmpresa); }

ResultadoCopia MovCaixa(ContextoCopia& ctx) { return VerificaMovcAIXA(ctx, ctx.ajustes.SisCodEmpresa); }

ResultadoCopia MovRec(ContextoCopia& ctx) { return GravaReceber(ctx); }

}  // namespace talvex::transfer::passos
