// The registers run of the tab "Cadastros": the ticked steps in their fixed order for one company
// or every company, the run log file at the end.
#include <filesystem>

#include "forms/copiador/Copiador.h"
#include "forms/copiador/Passos.h"
#include "forms/execucao/Registros.h"
#include "forms/precos/arquivo/PrecoArquivo.h"
#include "forms/shell/principal/TFPRIN.h"
#include "framework/SqlLiterals.h"
#include "framework/UniUteis.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FloatText.h"

namespace talvex {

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
    NovaExecucao();
    try {
        const bool todas = CheckBoxTodasasEmpresas.checked();
        const int primeira = todas ? 1 : static_cast<int>(rtl::StrToInt(XTEditEmpresa.text()));
        const int ultima = todas ? TotalEmpresas : primeira;
        for (int n = primeira; n <= ultima; ++n)
            if (!ReplicaEmpresa(n, todas, ultima, r)) break;
    } catch (...) {
        r.parou = true;
        r.falhou(copiador::TextoDoErro());
        MemoLogExecucao.lines().add("Replicação - " + XTEditEmpresa.text() + ": " + r.primeiroErro);
    }
    // A copy whose switch back never reached the database (a commit that failed) leaves no OFF behind.
    if (DatabaseContingencia.Connected()) ReligaTriggersDesligados(QueryContingencia, SisBdSecundario);
    SalvaLogExecucao(arquivoLog);
    if (Automatico()) return;
    if (r.ok())
        Dialogos().messageBox("Replicação concluida com sucesso!", "Informação", vcl::MsgIcon::Information);
    else if (!r.avisado)
        Dialogos().messageBox(std::string(copiador::kLegendaFalhas) + "\n" + r.primeiroErro, "Validação",
                              vcl::MsgIcon::Warning);
}

bool TFPRIN::PoeEmpresa(const std::string& codigo, bool todas, db::Query& q) {
    XTEditEmpresa.setText(codigo);
    SisEmpresa = SisCodEmpresa = codigo;
    if (todas) SisEmpresaDestino = SisCodEmpresaDestino = codigo;
    MudaRegistro(false);
    return EmpresaExiste(q, codigo);
}

bool TFPRIN::ReplicaEmpresa(int n, bool todas, int ultima, ResultadoReplicacao& r) {
    const std::string codigo = StrZero(n, 3, 0);
    if (!PoeEmpresa(codigo, todas, QueryPesquisa)) {
        // With every company the range may have gaps; a configured company that is missing is said,
        // and the run copied nothing: no success after it.
        if (!todas) {
            const std::string texto = "Empresa configurada no ini não encontrada no banco de dados!";
            r.falhou(texto);
            r.avisado = !Automatico();
            Avisa(texto);
        }
        return true;
    }
    PeriodoDaEmpresa(codigo);
    const long long falhasAntes = r.falhas;

    // The stock entries' period is the group's own (each company's in a scheduled run).
    if (CheckBoxRepMovEnt.checked()) {
        EditInicio.setText(EditDtInicioEnt.text());
        EditFim.setText(EditDtFinalEnt.text());
    }

    // A failing record is in the run log and the step goes on; a step that stopped ends the run,
    // and the run log names what did not run.
    copiador::ContextoCopia ctx = ContextoDaCopia(AjustesDaCopia(CheckBoxRepPrecos.checked()));
    const replication::GanchosCadastros ganchos{
        .precosArquivo =
            [this](copiador::ContextoCopia& c) {
                replication::ContextoPrecoArquivo p = ContextoPrecoArquivo(c);
                return replication::ReplicaPrecosArquivo(p);
            },
        .docVencidos = SQLMemQueryDocVencido.get()};
    const std::string seguintes =
        todas && n < ultima ? "empresas " + StrZero(n + 1, 3, 0) + " a " + StrZero(ultima, 3, 0) : "";
    const copiador::ResultadoPassos p =
        copiador::ExecutaPassos(ctx, replication::PassosCadastros(ganchos), "Replicação - " + codigo, seguintes);
    for (const auto& [nome, resultado] : p.passos) r.conta(resultado);
    // A stop asked of the process between two steps: never a success.
    if (p.total.parada && r.ok()) r.falhou(copiador::TextoDaParada());
    if (p.parou) {
        r.parou = true;
        return false;
    }
    if (r.falhas == falhasAntes) EmpresaConcluida(codigo);
    return true;
}

}  // namespace talvex
