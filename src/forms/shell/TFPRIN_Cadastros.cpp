// The registers run of the tab "Cadastros": the ticked steps in their fixed order for one company
// or every company, the run log file at the end.
#include <filesystem>

#include "forms/shell/TFPRIN.h"
#include "forms/transfer/Falha.h"
#include "framework/SqlLiterals.h"
#include "framework/UniUteis.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FloatText.h"

namespace talvex {

namespace {

// A step that ended before its last record ends the run: later steps would miss what it left out.
struct RunParou : std::runtime_error {
    using std::runtime_error::runtime_error;
};

}  // namespace

bool TFPRIN::AlgumaReplicacaoMarcada() const {
    for (const vcl::CheckBox* c : {&CheckBoxRepCliente, &CheckBoxCliAtualizar, &CheckBoxProdAtualizar,
                                   &CheckBoxRepProduto, &CheckBoxReplicarGrade, &CheckBoxReplicarAlm,
                                   &CheckBoxRepGerais, &CheckBoxRepMovEnt, &CheckBoxReplicaForProd,
                                   &CheckBoxRepPrecos, &CheckBoxRepRegraCli})
        if (c->checked()) return true;
    return false;
}

void TFPRIN::BitBtnRepCadClick() {
    // The window breathes during a run: a second press must not start a run inside it.
    if (!BitBtnRepCad.enabled()) return;
    BitBtnRepCad.setEnabled(false);
    struct Religa {
        vcl::Button& b;
        ~Religa() { b.setEnabled(true); }
    } religa{BitBtnRepCad};
    ResultadoReplicacao& r = UltimaReplicacao;
    r = {};
    MemoLog.lines().clear();
    MemoLogExecucao.lines().clear();
    const std::filesystem::path arquivoLog = ArquivoLogExecucao(rtl::Now());
    if (CheckBoxGerarArquivo.checked()) {
        CheckBoxRepPrecos.setChecked(true);
        CheckBoxAtualizarPrecos.setChecked(true);
    }
    if (!AlgumaReplicacaoMarcada()) {
        Dialogos().messageBox("Nenhuma opção de replicação marcada!", "Validação", vcl::MsgIcon::Information);
        return;
    }
    r.executou = true;
    try {
        const bool todas = CheckBoxTodasasEmpresas.checked();
        const int primeira = todas ? 1 : static_cast<int>(rtl::StrToInt(XTEditEmpresa.text()));
        const int ultima = todas ? TotalEmpresas : primeira;
        for (int n = primeira; n <= ultima; ++n) ReplicaEmpresa(n, todas, r);
    } catch (const RunParou&) {
        // The step's own run-log line says what failed.
        r.parou = true;
    } catch (...) {
        r.parou = true;
        r.falhou(transfer::TextoDoErro());
        MemoLogExecucao.lines().add("Replicação - " + XTEditEmpresa.text() + ": " + r.primeiroErro);
    }
    // A copy whose switch back never reached the database (a commit that failed) leaves no OFF behind.
    if (DatabaseContingencia.Connected()) ReligaTriggersDesligados(QueryContingencia, SisBdSecundario);
    SalvaLogExecucao(arquivoLog);
    if (Automatico()) return;
    if (r.ok())
        Dialogos().messageBox("Replicação concluida com sucesso!", "Informação", vcl::MsgIcon::Information);
    else if (!r.avisado)
        Dialogos().messageBox(std::string(replication::kLegendaFalhas) + "\n" + r.primeiroErro, "Validação",
                              vcl::MsgIcon::Warning);
}

void TFPRIN::ReplicaEmpresa(int n, bool todas, ResultadoReplicacao& r) {
    const std::string codigo = StrZero(n, 3, 0);
    XTEditEmpresa.setText(codigo);
    SisEmpresa = SisCodEmpresa = codigo;
    if (todas) SisEmpresaDestino = SisCodEmpresaDestino = codigo;

    db::Query& q = QueryPesquisa;
    q.Reset();
    q.SQL().Add("SELECT CODIGO FROM DBA.TBGEREMPRESA ");
    q.SQL().Add("WHERE CODIGO = " + LiteralTexto(codigo));
    MudaRegistro(false);
    q.Open();
    const bool existe = !q.Eof();
    q.Close();
    if (!existe) {
        // With every company the range may have gaps; a configured company that is missing is said,
        // and the run copied nothing: no success after it.
        if (!todas) {
            const std::string texto = "Empresa configurada no ini não encontrada no banco de dados!";
            r.falhou(texto);
            r.avisado = !Automatico();
            Avisa(texto);
        }
        return;
    }
    PeriodoDaEmpresa(codigo);
    const long long falhasAntes = r.falhas;

    // A failing record is in the run log and the step goes on; a step that stopped ends the run.
    auto passo = [&r](const transfer::ResultadoCopia& p) {
        r.conta(p);
        if (p.interrompida) throw RunParou(p.primeiroErro);
    };
    if (CheckBoxRepGerais.checked()) {
        r.conta(ReplicaCadastrosGerais(true).total);
        r.conta(ReplicaCadastrosGerais(false).total);
    }
    if (CheckBoxCliAtualizar.checked() || CheckBoxRepCliente.checked()) passo(ReplicaClientes());
    if (CheckBoxRepRegraCli.checked()) passo(ReplicaRegraClientes());
    if (CheckBoxProdAtualizar.checked() || CheckBoxRepProduto.checked()) {
        passo(ReplicaProdutos());
        ReplicaCfopPorProduto(r);
    }
    if (CheckBoxRepPrecos.checked()) passo(CheckBoxGerarArquivo.checked() ? ReplicaPrecosArquivo() : ReplicaPrecos(false));
    if (CheckBoxReplicarGrade.checked()) passo(ReplicaGrade());
    if (CheckBoxReplicarAlm.checked()) passo(ReplicaAlmox());
    if (CheckBoxReplicaForProd.checked()) passo(ReplicaForProd("", ""));
    if (CheckBoxRepMovEnt.checked()) {
        LabelInfoCad.setCaption("Replicando mov. ent...");
        EditInicio.setText(EditDtInicioEnt.text());
        EditFim.setText(EditDtFinalEnt.text());
        struct Limpa {
            TFPRIN& f;
            ~Limpa() {
                f.LabelInfoCad.setCaption("");
                f.ProgressBarRepCad.setPosition(0);
            }
        } limpa{*this};
        passo(VerificaEntrada(SisCodEmpresa, false, true, true));
    }
    // The write-off press reports its own failure in the run log and goes on to the caller.
    if (!EditDtInicioBaixa.text().empty()) {
        try {
            BitBtnVerBaixas.click();
        } catch (...) {
            r.falhou(transfer::TextoDoErro());
            throw RunParou(r.primeiroErro);
        }
    }
    if (r.falhas == falhasAntes) EmpresaConcluida(codigo);
}

// The products' CFOP rows: their failures are in the run log and never end the run.
void TFPRIN::ReplicaCfopPorProduto(ResultadoReplicacao& r) {
    LabelInfoCad.setCaption("CFOP POR PRODUTO");
    try {
        r.conta(GeraCadastros("tbestproduto_cfop", "", "", false, ""));
        if (!(Configuracao.IgnorarAtualizacaoCadGerais && Automatico()))
            r.conta(AtualizaCadastros("tbestproduto_cfop", {"CFOP_EST", "CFOP_FORA"}, "", &ProgressBarSec));
    } catch (...) {
        r.falhou(transfer::TextoDoErro());
        MemoLogExecucao.lines().add("CFOP POR PRODUTO - tbestproduto_cfop: " + transfer::TextoDoErro());
    }
    LabelInfoCad.setCaption("");
}

}  // namespace talvex
