/*
 * Builds the register run's table of steps, in run order. Each step has a name, a test on the
 * run's settings that decides whether it runs (a `portao` for Baixa Manual) and the copy it
 * performs. The lambdas adapt copies that need two passes, extra arguments, their own period or
 * something from the window's GanchosCadastros. Steps marked encerraNaFalha false leave their
 * failure in the run log and let the run go on.
 */
#include "forms/execucao/Registros.h"

#include <memory>
#include <stdexcept>

#include "forms/cadastros/Alterados.h"
#include "forms/cadastros/ForProd.h"
#include "forms/cadastros/gerais/CadastrosGerais.h"
#include "forms/cadastros/gerais/ReplicaCadastrosGerais.h"
#include "forms/estoque/Estoque.h"
#include "forms/estoque/entradas/Entrada.h"
#include "forms/financeiro/baixas/BaixaManual.h"
#include "forms/financeiro/baixas/DocVencidos.h"
#include "forms/precos/Precos.h"

namespace talvex::replication {

using namespace copiador;

std::vector<Passo> PassosCadastros(const GanchosCadastros& g) {
    // Shared by the product and CFOP steps, so the products' CFOP rows are copied whenever
    // products are.
    const auto produtos = [](const AjustesCopia& a) { return a.ProdAtualizar || a.RepProduto; };
    return {
        // Both passes for every company; their failures never end the run.
        {.nome = "Cadastros gerais",
         .marcado = [](const AjustesCopia& a) { return a.RepGerais; },
         .copia =
             [](ContextoCopia& ctx) {
                 // The two passes, with true and then false, add their totals into one result.
                 ResultadoCopia r = ReplicaCadastrosGerais(ctx, true).total;
                 r += ReplicaCadastrosGerais(ctx, false).total;
                 return r;
             },
         .encerraNaFalha = false},
        {.nome = "Cliente",
         .marcado = [](const AjustesCopia& a) { return a.CliAtualizar || a.RepCliente; },
         .copia = ReplicaClientes},
        {.nome = "Regra do Cliente", .marcado = [](const AjustesCopia& a) { return a.RepRegraCli; }, .copia = ReplicaRegraClientes},
        {.nome = "Produto", .marcado = produtos, .copia = ReplicaProdutos},
        // The products' CFOP rows: their failures are in the run log and never end the run.
        {.nome = "CFOP POR PRODUTO",
         .marcado = produtos,
         .copia =
             [](ContextoCopia& ctx) {
                 ResultadoCopia r = GeraCadastros(ctx, "tbestproduto_cfop", "", "", false, "");
                 // The update of existing rows (CFOP_EST, CFOP_FORA) is skipped only when an
                 // automatic run is set to ignore general-register updates; the generation always
                 // runs.
                 if (!(ctx.ajustes.IgnorarAtualizacaoCadGerais && ctx.ajustes.Automatico))
                     r += AtualizaCadastros(ctx, "tbestproduto_cfop", {"CFOP_EST", "CFOP_FORA"}, "", &ctx.ProgressBarSec);
                 return r;
             },
         .legenda = "CFOP POR PRODUTO",
         .encerraNaFalha = false},
        {.nome = "Preços",
         .marcado = [](const AjustesCopia& a) { return a.RepPrecos; },
         .copia =
             [precosArquivo = g.precosArquivo](ContextoCopia& ctx) {
                 if (!ctx.ajustes.GerarArquivo) return ReplicaPrecos(ctx, false);
                 // Asking for price files without the hook fails this step by exception.
                 if (!precosArquivo) throw std::runtime_error("Gerar em Arquivo? sem a troca de arquivos de preço");
                 return precosArquivo(ctx);
             }},
        {.nome = "Grade", .marcado = [](const AjustesCopia& a) { return a.ReplicarGrade; }, .copia = ReplicaGrade},
        {.nome = "Alm", .marcado = [](const AjustesCopia& a) { return a.ReplicarAlm; }, .copia = ReplicaAlmox},
        {.nome = "For/Prod",
         .marcado = [](const AjustesCopia& a) { return a.ReplicaForProd; },
         .copia = [](ContextoCopia& ctx) { return ReplicaForProd(ctx, "", ""); }},
        // The entries of the group's own period, kept as cancelled.
        {.nome = "Mov Ent",
         .marcado = [](const AjustesCopia& a) { return a.RepMovEnt; },
         .copia =
             [](ContextoCopia& ctx) {
                 // A copy of the settings with the entry period moved into Inicio/Fim, given its
                 // own context, so the run's period stays unchanged for the steps after.
                 AjustesCopia a = ctx.ajustes;
                 a.Inicio = a.DtInicioEnt;
                 a.Fim = a.DtFinalEnt;
                 ContextoCopia periodo = ctx.com(std::move(a));
                 // Called with no reprocessing, RepUni true and RepComoCancelado true, so the
                 // entries go in as cancelled and no stock movements are written.
                 return transfer::VerificaEntrada(periodo, periodo.ajustes.SisCodEmpresa, false, true, true);
             },
         .legenda = "Replicando mov. ent..."},
        // "&Baixar" of the tab "Baixa Manual" when its start date is set.
        {.nome = "Baixa Manual",
         .portao = [](const AjustesCopia& a) { return !a.DtInicioBaixa.empty(); },
         .copia =
             [docVencidos = g.docVencidos](ContextoCopia& ctx) {
                 // Without the window's table, the step makes its own, which lives until the step
                 // returns.
                 std::unique_ptr<db::MemTable> propria;
                 if (!docVencidos) propria = tools::NovaTabelaDocVencidos();
                 return tools::BaixaManual(ctx, docVencidos ? *docVencidos : *propria);
             }},
    };
}

}  // namespace talvex::replication
