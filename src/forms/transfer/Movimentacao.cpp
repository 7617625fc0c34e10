#include "forms/transfer/Movimentacao.h"

#include "forms/replication/Estoque.h"
#include "forms/transfer/Baixas.h"
#include "forms/transfer/DocFiscal.h"
#include "forms/transfer/Entrada.h"
#include "forms/transfer/PassosCaixa.h"

namespace talvex::transfer {

using namespace copiador;

namespace {

// The write-offs of the period, each to its own document. With the period's cash book copied in the
// same run, the official cash entry of each payment arrives with it: the write-off books none of its
// own, or the payment would be in the cash book twice.
ResultadoCopia Baixas(ContextoCopia& ctx) {
    if (!ctx.ajustes.MovCaixa || ctx.ajustes.CaixaFinanceiro.empty())
        return VerificaBaixas(ctx, ctx.ajustes.Inicio, ctx.ajustes.Fim, &ctx.ProgressBarUni, false);
    AjustesCopia a = ctx.ajustes;
    a.CaixaFinanceiro.clear();
    ContextoCopia semCaixa = ctx.com(std::move(a));
    return VerificaBaixas(semCaixa, semCaixa.ajustes.Inicio, semCaixa.ajustes.Fim, &semCaixa.ProgressBarUni, false);
}

template <bool AjustesCopia::*caixa>
bool Marcado(const AjustesCopia& a) {
    return a.*caixa;
}

}  // namespace

std::vector<Passo> PassosMovimentacao() {
    // The run goes on after a step that failed: every step's failure is in the run log.
    return {
        {.nome = "Entradas",
         .marcado = Marcado<&AjustesCopia::EntradasNF>,
         .copia = [](ContextoCopia& ctx) { return VerificaEntrada(ctx, ctx.ajustes.SisCodEmpresa, false, true, false); },
         .legenda = "Entradas ->",
         .encerraNaFalha = false},
        {.nome = "Entradas Canc.",
         .marcado = Marcado<&AjustesCopia::EntradasNFCanc>,
         .copia = passos::EntradasCanceladas,
         .legenda = "Entradas Canc.->",
         .encerraNaFalha = false},
        {.nome = "Vendas N.F. Canc.",
         .marcado = Marcado<&AjustesCopia::VendasCanc>,
         .copia = passos::VendasCanceladas,
         .legenda = "Vendas N.F. Canc.->",
         .encerraNaFalha = false},
        {.nome = "Baixas",
         .marcado = Marcado<&AjustesCopia::Baixas>,
         .copia = Baixas,
         .legenda = "Baixas ->",
         .encerraNaFalha = false},
        {.nome = "Baixas Cheque",
         .marcado = Marcado<&AjustesCopia::Baixas>,
         .copia = passos::BaixasCheque,
         .legenda = "Baixas Cheque ->",
         .encerraNaFalha = false},
        {.nome = "Mov.Registradora",
         .marcado = Marcado<&AjustesCopia::MovRegistradora>,
         .copia = passos::MovRegistradora,
         .legenda = "Mov.Registradora ->",
         .encerraNaFalha = false},
        {.nome = "Mov.Caixa",
         .marcado = Marcado<&AjustesCopia::MovCaixa>,
         .copia = passos::MovCaixa,
         .legenda = "Mov.Caixa ->",
         .encerraNaFalha = false},
        {.nome = "Mov.Rec",
         .marcado = Marcado<&AjustesCopia::MovRec>,
         .copia = passos::MovRec,
         .legenda = "Mov.Rec ->",
         .encerraNaFalha = false},
        {.nome = "Doc.Fiscal",
         .marcado = Marcado<&AjustesCopia::DocFiscal>,
         .copia = [](ContextoCopia& ctx) { return VerificaMovDocFisal(ctx, ctx.ajustes.SisCodEmpresa, ""); },
         .legenda = "Doc.Fiscal ->",
         .encerraNaFalha = false},
        {.nome = "Dados PAF-ECF",
         .marcado = Marcado<&AjustesCopia::DadosPAF>,
         .copia = [](ContextoCopia& ctx) { return VerificaDadosPAFECF(ctx, ctx.ajustes.SisCodEmpresa, 0); },
         .legenda = "Dados PAF-ECF ->",
         .encerraNaFalha = false},
        {.nome = "Est. Mensal",
         .marcado = Marcado<&AjustesCopia::EstMensal>,
         .copia = replication::ReplicaEstoqueMensal,
         .legenda = "Est. Mensal ->",
         .encerraNaFalha = false},
    };
}

}  // namespace talvex::transfer
