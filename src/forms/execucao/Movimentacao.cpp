#include "forms/execucao/Movimentacao.h"

#include "forms/estoque/Estoque.h"
#include "forms/estoque/entradas/Entrada.h"
#include "forms/execucao/PassosCaixa.h"
#include "forms/financeiro/Baixas.h"
#include "forms/vendas/DocFiscal.h"
#include "forms/vendas/NfeSaida.h"
#include "forms/vendas/VendasPeriodo.h"

namespace talvex::transfer {

using namespace copiador;

namespace {

// The write-offs of the period, each to its own document, with the progress bar of the tab. With a
// financial cash each cash payment is booked once whatever else the run ticks: the write-off books
// none where an entry (of any box) links the payment or its official receipt is there, and the
// cash-book step, later in the run, puts the official entry in the place of the write-off's own.
ResultadoCopia Baixas(ContextoCopia& ctx) {
    return VerificaBaixas(ctx, ctx.ajustes.Inicio, ctx.ajustes.Fim, &ctx.ProgressBarUni, false);
}

// A step asked for by one box of the tab; the run goes on after it fails (its failure is in the run
// log).
Passo Da(std::string nome, bool AjustesCopia::*caixa, std::function<ResultadoCopia(ContextoCopia&)> copia,
         std::string legenda) {
    return {.nome = std::move(nome),
            .marcado = [caixa](const AjustesCopia& a) { return a.*caixa; },
            .copia = std::move(copia),
            .legenda = std::move(legenda),
            .encerraNaFalha = false};
}

}  // namespace

std::vector<Passo> PassosMovimentacao() {
    using A = AjustesCopia;
    return {
        Da("Entradas", &A::EntradasNF,
           [](ContextoCopia& ctx) { return VerificaEntrada(ctx, ctx.ajustes.SisCodEmpresa, false, true, false); },
           "Entradas ->"),
        Da("Entradas Canc.", &A::EntradasNFCanc, passos::EntradasCanceladas, "Entradas Canc.->"),
        Da("Vendas N.F.", &A::Vendas,
           [](ContextoCopia& ctx) { return VerificaNotas(ctx, ctx.ajustes.SisCodEmpresa); }, "Vendas N.F.->"),
        Da("Vendas N.F. Canc.", &A::VendasCanc, passos::VendasCanceladas, "Vendas N.F. Canc.->"),
        Da("Vendas C.F.", &A::Cupom,
           [](ContextoCopia& ctx) { return VerificaCupom(ctx, ctx.ajustes.SisCodEmpresa); }, "Vendas C.F. ->"),
        Da("Baixas", &A::Baixas, Baixas, "Baixas ->"),
        Da("Baixas Cheque", &A::Baixas, passos::BaixasCheque, "Baixas Cheque ->"),
        Da("Mov.Registradora", &A::MovRegistradora, passos::MovRegistradora, "Mov.Registradora ->"),
        Da("Mov.Caixa", &A::MovCaixa, passos::MovCaixa, "Mov.Caixa ->"),
        Da("Mov.Rec", &A::MovRec, passos::MovRec, "Mov.Rec ->"),
        Da("Doc.Fiscal", &A::DocFiscal,
           [](ContextoCopia& ctx) { return VerificaMovDocFisal(ctx, ctx.ajustes.SisCodEmpresa, ""); }, "Doc.Fiscal ->"),
        Da("Dados PAF-ECF", &A::DadosPAF,
           [](ContextoCopia& ctx) { return VerificaDadosPAFECF(ctx, ctx.ajustes.SisCodEmpresa, 0); },
           "Dados PAF-ECF ->"),
        Da("Dados NFE-Saida", &A::MovNfeSAI,
           [](ContextoCopia& ctx) { return VerificaNfeSaida(ctx, ctx.ajustes.SisCodEmpresa); },
           "Dados NFE-Saida ->"),
        Da("Vinculando VENDA-REDZ", &A::VinculaReducao,
           [](ContextoCopia& ctx) { return VerificaCupomMFD(ctx, ctx.ajustes.SisCodEmpresa); },
           "Vinculando VENDA-REDZ ->"),
        Da("Est. Mensal", &A::EstMensal, replication::ReplicaEstoqueMensal, "Est. Mensal ->"),
    };
}

std::string NomeDaMovimentacao(const std::string& empresa) { return "Movimentação - " + empresa; }

std::string EmpresaNaoEncontrada(const std::string& empresa) {
    return NomeDaMovimentacao(empresa) + ": empresa não encontrada no banco de dados";
}

}  // namespace talvex::transfer
