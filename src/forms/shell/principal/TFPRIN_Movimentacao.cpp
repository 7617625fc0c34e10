// The movement run of the tab "Movimentação:" (hidden at every show: the form model and the tests
// reach it): the ticked steps of the period for one company or every company, the run log file of
// the day, and the tab's period edits.
#include "forms/comum/CamposDePeriodo.h"
#include "forms/copiador/Copiador.h"
#include "forms/copiador/Falha.h"
#include "forms/copiador/Passos.h"
#include "forms/execucao/Movimentacao.h"
#include "forms/shell/principal/TFPRIN.h"
#include "framework/SqlLiterals.h"
#include "framework/UniUteis.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FloatText.h"
#include "platform/vcl/EventLoop.h"

namespace talvex {

namespace {
void Respira() {
    if (vcl::Application* a = vcl::Application::current()) a->processMessages();
}

// The destination company of a run over every company, put back however the run ends: the next run
// of one company must not write under the last company of this one.
class DestinoGuardado {
public:
    DestinoGuardado(TFPRIN& f, bool todas)
        : f_(f), todas_(todas), destino_(f.SisEmpresaDestino), codigoDestino_(SisCodEmpresaDestino) {}
    ~DestinoGuardado() {
        if (!todas_) return;
        f_.SisEmpresaDestino = destino_;
        SisCodEmpresaDestino = codigoDestino_;
    }
    DestinoGuardado(const DestinoGuardado&) = delete;
    DestinoGuardado& operator=(const DestinoGuardado&) = delete;

private:
    TFPRIN& f_;
    bool todas_;
    std::string destino_, codigoDestino_;
};
}  // namespace

std::filesystem::path TFPRIN::ArquivoLogMovimentacao(rtl::TDateTime momento) const {
    return Home().logs() / ("LogExecucao_bd_uni" + rtl::FormatDateTime("ddmmyyyy", momento) + ".txt");
}

void TFPRIN::BitBtnIniciaClick() {
    // The window breathes during a run: a second press must not start a run inside it.
    if (!BitBtnInicia.enabled()) return;
    const std::filesystem::path arquivoLog = ArquivoLogMovimentacao(rtl::Now());
    if (CheckBox60r.checked()) {
        GeraSintegra();
        return;
    }
    if (CheckBoxICMS.checked()) {
        ReprocessaICMS();
        return;
    }
    ResultadoReplicacao& r = UltimaMovimentacao;
    r = {};
    r.executou = true;
    MemoLog.lines().clear();
    MemoLogExecucao.lines().clear();
    MemoLog.lines().add(transfer::kExecucaoIniciada);
    BitBtnInicia.setEnabled(false);
    NovaExecucao();
    const bool todas = CheckBoxTodasasEmpresas.checked();
    {
        DestinoGuardado guardado(*this, todas);
        try {
            const int primeira = todas ? 1 : static_cast<int>(rtl::StrToInt(XTEditEmpresa.text()));
            const int ultima = todas ? TotalEmpresas : primeira;
            ProgressBarEmp.setMax(ultima);
            for (int n = primeira; n <= ultima; ++n)
                if (!MovimentaEmpresa(n, todas, r)) break;
        } catch (...) {
            r.falhou(copiador::TextoDoErro());
            MemoLogExecucao.lines().add(transfer::NomeDaMovimentacao(XTEditEmpresa.text()) + ": " + r.primeiroErro);
        }
    }
    // A copy whose switch back never reached the database (a commit that failed) leaves no OFF behind.
    if (DatabaseContingencia.Connected()) ReligaTriggersDesligados(QueryContingencia, SisBdSecundario);

    // The run log: the start line, the steps' lines, one line per failure, the end line.
    for (const std::string& l : MemoLogExecucao.lines().lines()) MemoLog.lines().add(l);
    MemoLogExecucao.lines().clear();
    MemoLog.lines().add(transfer::kExecucaoFinalizada);
    // The copies' results decide, never the run log; a scheduled run waits on no box.
    if (!r.ok() && !Automatico())
        Dialogos().messageBox("Ocorreu um erro Detalhes abaixo: \r" + MemoLog.lines().text(), "Validação",
                              vcl::MsgIcon::Warning);
    SalvaLogExecucao(arquivoLog);
    BitBtnInicia.setEnabled(true);
    for (vcl::ProgressBar* b : {&ProgressBarEmp, &ProgressBarUni}) {
        b->setMax(0);
        b->setPosition(0);
    }
    LabelInfo.setCaption(r.ok() ? copiador::kLegendaSucesso : copiador::kLegendaFalhas);
}

bool TFPRIN::MovimentaEmpresa(int n, bool todas, ResultadoReplicacao& r) {
    const std::string codigo = StrZero(n, 3, 0);
    if (!PoeEmpresa(codigo, todas, QueryTrabalho)) {
        ProgressBarEmp.setPosition(ProgressBarEmp.position() + 1);
        // With every company the range may have gaps; the one company asked for is said, and the run
        // copied nothing: no success after it.
        if (!todas) {
            const std::string texto = transfer::EmpresaNaoEncontrada(codigo);
            r.falhou(texto);
            MemoLogExecucao.lines().add(texto);
        }
        return true;
    }
    LabelInfoEmpresa.setCaption("EMPRESA (" + codigo + ") ->");

    copiador::AjustesCopia a = AjustesDaCopia();
    a.EntradasNF = CheckBoxEntradasNF.checked();
    a.EntradasNFCanc = CheckBoxEntradasNFCanc.checked();
    a.Vendas = CheckBoxVendas.checked();
    a.VendasCanc = CheckBoxVendasCanc.checked();
    a.Cupom = CheckBoxCupom.checked();
    a.Baixas = CheckBoxBaixas.checked();
    a.MovRegistradora = CheckBoxMovRegistradora.checked();
    a.MovCaixa = CheckBoxMovCaixa.checked();
    a.MovRec = CheckBoxMovRec.checked();
    a.DocFiscal = CheckBoxDocFiscal.checked();
    a.DadosPAF = CheckBoxDadosPAF.checked();
    a.MovNfeSAI = CheckBoxMovNfeSAI.checked();
    a.VinculaReducao = CheckBoxVinculaReducao.checked();
    a.EstMensal = CheckBoxEstMensal.checked();
    copiador::ContextoCopia ctx = ContextoDaCopia(std::move(a));
    const copiador::ResultadoPassos p = copiador::ExecutaPassos(ctx, transfer::PassosMovimentacao(),
                                                                transfer::NomeDaMovimentacao(codigo), {},
                                                                copiador::Painel::Movimentacao);
    for (const auto& [nome, resultado] : p.passos) r.conta(resultado);
    // A stop asked of the process ends the run here, said once by the steps: never a success.
    if (p.total.parada) {
        if (r.ok()) r.falhou(copiador::TextoDaParada());
        return false;
    }
    ProgressBarEmp.setPosition(ProgressBarEmp.position() + 1);
    Respira();
    return true;
}

// The boxes of the fiscal files, each when just ticked: the copy steps and "Todas as empresas?"
// unticked, the company and the period left to the operator.
void TFPRIN::CheckBox60rClick() {
    if (CheckBox60r.checked()) ArquivoFiscalMarcado();
}

void TFPRIN::CheckBoxICMSClick() {
    if (CheckBoxICMS.checked()) ArquivoFiscalMarcado();
}

void TFPRIN::ArquivoFiscalMarcado() {
    for (vcl::CheckBox* c : {&CheckBoxEntradasNF, &CheckBoxEntradasNFCanc, &CheckBoxVendas, &CheckBoxVendasCanc,
                             &CheckBoxCupom, &CheckBoxBaixas, &CheckBoxTodasasEmpresas})
        c->setChecked(false);
    CheckBoxTodasasEmpresasClick();
    for (vcl::Edit* e : {&XTEditEmpresa, &EditInicio, &EditFim}) e->setEnabled(true);
}

void TFPRIN::EditInicioEnter() { tools::DataPeriodoEnter(EditInicio); }
void TFPRIN::EditFimEnter() { tools::DataPeriodoEnter(EditFim); }
void TFPRIN::EditInicioExit() { tools::DataInicioPeriodoExit(EditInicio, EditFim, Dialogos()); }

void TFPRIN::EditFimExit() {
    if (!tools::DataPeriodoExit(EditFim, Dialogos(), vcl::MsgIcon::Warning)) return;
    if (DataValida(EditInicio.text(), &EditInicio, true) &&
        rtl::StrToDate(EditInicio.text()) > rtl::StrToDate(EditFim.text()))
        Dialogos().messageBox("A Data Inicial não pode ser maior do que a Data Final!!!", "Aviso",
                              vcl::MsgIcon::Warning);
}

void TFPRIN::LigaMovimentacao() {
    // Design state: the steps ticked at start, the fiscal files' boxes out of sight.
    for (vcl::CheckBox* c : {&CheckBoxCupom, &CheckBoxDocFiscal, &CheckBoxDadosPAF, &CheckBoxVinculaReducao})
        c->setChecked(true);
    CheckBox60r.hide();
    CheckBoxICMS.hide();
    BitBtnInicia.onClick = [this] { BitBtnIniciaClick(); };
    BitBtn5.onClick = [this] { BitBtnFecharClick(); };
    CheckBox60r.onClick = [this] { CheckBox60rClick(); };
    CheckBoxICMS.onClick = [this] { CheckBoxICMSClick(); };
    EditInicio.onEnter = [this] { EditInicioEnter(); };
    EditInicio.onExit = [this] { EditInicioExit(); };
    EditFim.onEnter = [this] { EditFimEnter(); };
    EditFim.onExit = [this] { EditFimExit(); };
}

}  // namespace talvex
