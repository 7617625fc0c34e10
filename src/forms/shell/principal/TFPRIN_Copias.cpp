// The copies as the main window offers them: the run's settings taken from the window as they are
// when it starts, its components, and the handlers of the one-record copies.
#include "forms/cadastros/CadastroInformado.h"
#include "forms/cadastros/Cliente.h"
#include "forms/cadastros/Comissionado.h"
#include "forms/cadastros/Produto.h"
#include "forms/cadastros/gerais/CadastrosGerais.h"
#include "forms/copiador/Copiador.h"
#include "forms/precos/Precos.h"
#include "forms/settings/AjustesDaConfiguracao.h"
#include "forms/shell/principal/TFPRIN.h"
#include "framework/UniUteis.h"
#include "platform/rtl/FloatText.h"

namespace talvex {

// Each field is read at the moment of the call: globals, the window's boxes, dates and edits, and
// Config.ini keys, so a run works with the window as it stood when it started. When
// precosAutomaticos is false, TabelaPreco and AtualizaTodasAsTabelas keep whatever the earlier
// steps set.
copiador::AjustesCopia TFPRIN::AjustesDaCopia(bool precosAutomaticos) {
    copiador::AjustesCopia a;
    a.SisCodEmpresa = SisEmpresa;
    a.SisCodEmpresaDestino = SisEmpresaDestino;
    a.EmpresaOrigem = XTEditEmpresa.text();
    a.SisUsuarioBD = SisUsuarioBD;
    a.DirSql = DirSql;
    a.Automatico = Automatico();

    // The probes go in first and AplicaConfiguracao next, so where both fill the same field the
    // configuration wins, and the assignments below win over both.
    AplicaSondas(Esquema, a);
    a.enviandopropostas = enviandopropostas;

    AplicaConfiguracao(Configuracao, a);
    a.UsaLInha = UsaLInha;
    // Without a Config.ini, the write-off timestamps and the price table fields keep the values
    // set above or their defaults.
    if (ConfigIni) {
        a.DtHoraUltimaBaixa = LeChave(*ConfigIni, chaves::DtHoraUltimaBaixa);
        a.DtHoraUltimaBaixaCheque = LeChave(*ConfigIni, chaves::DtHoraUltimaBaixaCheque);
        // A run not by hand reads its tables from the file each time (and completes the file).
        if (precosAutomaticos) {
            a.TabelaPreco = LeChave(*ConfigIni, chaves::TabelaPreco);
            a.AtualizaTodasAsTabelas = LeChave(*ConfigIni, chaves::AtualizaTodasAsTabelasReplicacao);
        }
    }

    // The boxes and date edits are read as they are now, so ticking one after the run has started
    // does not change that run.
    a.RepGerais = CheckBoxRepGerais.checked();
    a.InfoContabil = CheckBoxInfoContabil.checked();
    a.NBMNCM = CheckBoxNBMNCM.checked();
    a.AtualizaNCM = CheckBoxAtualizaNCM.checked();
    a.AtualizaCadGerais = CheckBoxAtualizaCadGerais.checked();
    a.CliAtualizar = CheckBoxCliAtualizar.checked();
    a.RepCliente = CheckBoxRepCliente.checked();
    a.RepRegraCli = CheckBoxRepRegraCli.checked();
    a.DataVerCli = cxDateEditDataVerCli.date();
    a.ProdAtualizar = CheckBoxProdAtualizar.checked();
    a.RepProduto = CheckBoxRepProduto.checked();
    a.AtualizaDadosCusto = CheckBoxAtualizaDadosCusto.checked();
    a.DadosCustoCTB = CheckBoxDadosCustoCTB.checked();
    a.ReplicarAlm = CheckBoxReplicarAlm.checked();
    a.ReplicarGrade = CheckBoxReplicarGrade.checked();
    a.DataVerProd = cxDateEditDataVerProd.date();
    a.RepPrecos = CheckBoxRepPrecos.checked();
    a.AtualizarPrecos = CheckBoxAtualizarPrecos.checked();
    a.GerarArquivo = CheckBoxGerarArquivo.checked();
    a.DataVerPreco = cxDateEditDataVerPreco.date();
    a.ReplicaForProd = CheckBoxReplicaForProd.checked();
    a.AtualizaForProd = CheckBoxAtualizaForProd.checked();
    a.RepMovEnt = CheckBoxRepMovEnt.checked();
    a.DtInicioEnt = EditDtInicioEnt.text();
    a.DtFinalEnt = EditDtFinalEnt.text();
    a.Inicio = EditInicio.text();
    a.Fim = EditFim.text();
    a.Tabela = Edittab.text();
    a.DtInicioBaixa = EditDtInicioBaixa.text();
    a.DtFinalBaixa = EditDtFinalBaixa.text();
    a.BaixaValor = CheckBoxBaixaValor.checked();
    a.DtInicioBaixaPagar = EditDtInicioBaixaPagar.text();
    a.DtFinalBaixaPagar = EditDtFinalBaixaPagar.text();
    // The log folder comes from the program's home, not from a control.
    a.DirLogs = Home().logs().string();
    a.DtInicioFiscal = EditDtInicioFiscal.text();
    a.DtFinalFiscal = EditDtFinalFiscal.text();
    a.ESFMovEnt = CheckBoxESFMovEnt.checked();
    a.ESFMovSaida = CheckBoxESFMovSaida.checked();
    a.ESFMovTranspEnt = CheckBoxESFMovTranspEnt.checked();
    a.ESFTranspSAI = CheckBoxESFTranspSAI.checked();
    a.ESFMovFatEnt = CheckBoxESFMovFatEnt.checked();
    a.ESFMovFatSai = CheckBoxESFMovFatSai.checked();
    return a;
}

// The settings are taken by value and moved into the context, next to the window's databases,
// queries and progress controls. The copy reconnects through MudaRegistro and keeps the window
// answering through the second callback.
copiador::ContextoCopia TFPRIN::ContextoDaCopia(copiador::AjustesCopia ajustes) {
    // An execution is reused when one exists. The handlers below call NovaExecucao first to get a
    // new one, while the callbacks of ContextoPedidoCupom share whatever execution is current.
    if (!execucao_) NovaExecucao();
    return {copiador::Bancos{DatabaseBDQuorvel, DatabaseContingencia, QueryPesquisa, QueryTrabalho, QueryTrabalhoProduto,
                             QueryCor, QueryCliente, QueryForProd, QueryPrecoOF, QueryContingencia, QueryContingencia2,
                             QueryForProdCont, QueryPrecoFC},
            copiador::Tela{LabelInfoCad, ProgressBarRepCad, ProgressBarSec, LabelInfo, ProgressBarUni, LabelInfoCadP,
                           ProgressBarRepCadP, LabelInfoDocs, ProgressBarInfoDocs, LabelInfoDocsPagar,
                           ProgressBarInfoDocsPagar, MemoLog, MemoLogExecucao, dialogos_},
            std::move(ajustes),
            [this](bool c) { MudaRegistro(c); },
            [] {
                // With no application object, the callback does nothing.
                if (vcl::Application* a = vcl::Application::current()) a->processMessages();
            },
            ConfigIni.get(),
            execucao_};
}

// Replaces the shared execution, so the next ContextoDaCopia hands out a newly made one rather
// than the previous click's.
void TFPRIN::NovaExecucao() { execucao_ = std::make_shared<copiador::Execucao>(); }

void TFPRIN::BitBtn10Click() {
    // Both price boxes are ticked before the settings are read, so this run always replicates and
    // updates prices; the ticks stay on the window afterwards.
    CheckBoxAtualizarPrecos.setChecked(true);
    CheckBoxRepPrecos.setChecked(true);
    NovaExecucao();
    copiador::ContextoCopia ctx = ContextoDaCopia(AjustesDaCopia());
    const copiador::ResultadoCopia r = replication::ReplicaPrecos(ctx, true);
    // The price progress bar is reset whether the run succeeded or not.
    ProgressBarRepCadP.setMax(0);
    ProgressBarRepCadP.setPosition(0);
    if (!r.ok()) {
        // The failure is in the run log; the operator sees it and no completion follows.
        LabelInfoCadP.setCaption(copiador::kLegendaFalhas);
        Dialogos().messageBox(r.primeiroErro, "Erro", vcl::MsgIcon::Error);
        return;
    }
    LabelInfoCadP.setCaption("Aguardando Replicação...");
    Dialogos().messageBox("Processo de replicação concluido!", "Informação", vcl::MsgIcon::Information);
}

void TFPRIN::Button1Click() {
    const std::string resposta = Dialogos().inputBox("TalvexFC", "Informe o codigo do cliente/fornecedor", "");
    // The answer goes through StrToInt and StrZero to a six-place code before any execution is
    // made, so an answer that is no number stops the click here.
    const std::string codigo = StrZero(static_cast<double>(rtl::StrToInt(resposta)), 6, 0);
    NovaExecucao();
    copiador::ContextoCopia ctx = ContextoDaCopia(AjustesDaCopia());
    // The copy showed its own failure: no success follows it.
    if (!transfer::VerificaCliente(ctx, ctx.ajustes.SisCodEmpresa, codigo, false, false, false).ok()) return;
    Dialogos().messageBox("Cliente/fornecedor replicado com sucesso!", "Informação", vcl::MsgIcon::Information);
}

void TFPRIN::ButtonProdEspClick() {
    const std::string resposta = Dialogos().inputBox("TalvexFC", "Informe o codigo do Produto", "");
    // An answer that is no number is the conversion error of the application's error box.
    const std::string codigo = StrZero(static_cast<double>(rtl::StrToInt(resposta)), 8, 0);
    NovaExecucao();
    copiador::ContextoCopia ctx = ContextoDaCopia(AjustesDaCopia());
    // Unlike the client copy, a failed product copy is turned into an exception below, so its
    // error reaches the application's error handling instead of the click simply returning.
    const copiador::ResultadoCopia r = transfer::VerificaProduto(ctx, ctx.ajustes.SisCodEmpresa, codigo, false, true);
    if (!r.ok()) throw std::runtime_error(r.primeiroErro);
    Dialogos().messageBox("Produto replicado com sucesso!", "Informação", vcl::MsgIcon::Information);
}

// The menu handlers below differ only in the routine they hand a new context to.
void TFPRIN::MenuItemNaturezaClick() {
    NovaExecucao();
    copiador::ContextoCopia ctx = ContextoDaCopia(AjustesDaCopia());
    replication::MenuItemNaturezaClick(ctx);
}

void TFPRIN::Localdecobrana1Click() {
    NovaExecucao();
    copiador::ContextoCopia ctx = ContextoDaCopia(AjustesDaCopia());
    replication::Localdecobrana1Click(ctx);
}

void TFPRIN::CadastraComissionadoNovo1Click() {
    NovaExecucao();
    copiador::ContextoCopia ctx = ContextoDaCopia(AjustesDaCopia());
    // The company comes from the edit as typed now, not from SisEmpresa, which FormShow copied
    // from it only once.
    transfer::CadastraComissionadoNovo1Click(ctx, XTEditEmpresa.text());
}

void TFPRIN::CadastraProduto1Click() {
    NovaExecucao();
    copiador::ContextoCopia ctx = ContextoDaCopia(AjustesDaCopia());
    transfer::CadastraProduto1Click(ctx, XTEditEmpresa.text());
}

void TFPRIN::Cdigo1Click() {
    NovaExecucao();
    copiador::ContextoCopia ctx = ContextoDaCopia(AjustesDaCopia());
    transfer::Cdigo1Click(ctx, XTEditEmpresa.text());
}

}  // namespace talvex
