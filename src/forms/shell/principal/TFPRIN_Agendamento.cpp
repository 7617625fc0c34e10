// The scheduler of the automatic run: each tick decides by the schedule whether a run is due; a
// due run connects, presses "&Replicar" and, whatever happened, closes the databases and arms the
// timer again.
#include "forms/copiador/Falha.h"
#include "forms/shell/agendamento/Agendamento.h"
#include "forms/shell/principal/TFPRIN.h"
#include "framework/UniUteis.h"
#include "platform/processo/Parada.h"
#include "platform/rtl/DateTime.h"

namespace talvex {

namespace {

std::string Dia(rtl::TDateTime t) { return rtl::DateToStr(t); }

}  // namespace

void TFPRIN::TimerExecucaoAutomaticaTimer() {
    if (enviandopropostas) return;
    // The program is stopping: no run starts now.
    if (processo::ParadaPedida()) return;
    // A run or a copy is going (the tick came in its breath, or a registers run is under way): a
    // run started inside it would close its databases under it. The next tick decides again.
    if (!BitBtnRepCad.enabled()) return;
    if (const vcl::Application* app = vcl::Application::current(); app && app->breathing()) return;
    const rtl::TDateTime agora = rtl::Now();
    // At most one run in a scheduled minute, however quickly the run ends.
    const rtl::DateParts d = rtl::DecodeDate(agora);
    const rtl::TimeParts t = rtl::DecodeTime(agora);
    const long long minuto = ((static_cast<long long>(d.year) * 12 + d.month) * 31 + d.day) * 1440 + t.hour * 60 + t.minute;
    const std::string& tipo = Configuracao.TipoAgendamento;
    if ((tipo == "M" || tipo == "H" || tipo == "1") && minuto == MinutoUltimaExecucao) return;
    try {
        if (!AgendamentoDevido(tipo, Configuracao.HoraExecucao, Configuracao.MinutoExecucao, DataExecucao, agora))
            return;
    } catch (...) {
        // Refused at start; a schedule that is no number can never be met: said once, not at every tick.
        if (!AvisouAgendamento) MemoLogExecucao.lines().add("Agendamento - " + tipo + ": " + copiador::TextoDoErro());
        AvisouAgendamento = true;
        return;
    }
    MinutoUltimaExecucao = minuto;
    ExecutaAgendamento(agora);
}

void TFPRIN::ExecutaAgendamento(rtl::TDateTime agora) {
    const std::string hoje = Dia(rtl::Date());
    EditInicio.setText(hoje);
    EditFim.setText(hoje);
    TimerExecucaoAutomatica.setEnabled(false);
    MemoLog.lines().clear();
    MemoLogExecucao.lines().clear();
    UltimaReplicacao = {};
    EmExecucaoAgendada = true;
    DiaDaExecucao = rtl::Date();
    // Nobody waits on a box of this run: each is a run-log line.
    ComDialogosDoLog([&] {
        try {
            FazConecaoBD();
            for (vcl::CheckBox* c : {&CheckBoxRepProduto, &CheckBoxRepCliente, &CheckBoxCliAtualizar, &CheckBoxProdAtualizar,
                                     &CheckBoxAtualizarPrecos, &CheckBoxRepPrecos, &CheckBoxReplicaForProd, &CheckBoxRepMovEnt})
                c->setChecked(true);
            if (CheckBoxReplicarGrade.visible()) CheckBoxReplicarGrade.setChecked(true);
            CheckBoxBaixaValor.setChecked(true);
            EditDtFinalEnt.setText(hoje);
            EditDtFinalBaixa.setText(hoje);
            // The periods of the configured company (each company's again as the run reaches it).
            PeriodoDaEmpresa(XTEditEmpresa.text());
            if (OficialConectado() && DatabaseContingencia.Connected()) {
                BitBtnRepCad.click();
            } else {
                // Nothing is copied without both databases; the connection said why, naming the
                // database, and the next scheduled run tries again.
                UltimaReplicacao.parou = true;
                if (MemoLogExecucao.lines().empty())
                    MemoLogExecucao.lines().add("Execução automática - " + Dia(agora) + ": banco de " +
                                                (OficialConectado() ? "contingência" : "dados oficial") +
                                                " não conectado");
                SalvaLogExecucao(ArquivoLogExecucao(agora));
            }
        } catch (...) {
            // The schedule stays alive: the closing steps below still run.
            UltimaReplicacao.parou = true;
            UltimaReplicacao.falhou(copiador::TextoDoErro());
            MemoLogExecucao.lines().add("Execução automática - " + Dia(agora) + ": " + UltimaReplicacao.primeiroErro);
            SalvaLogExecucao(ArquivoLogExecucao(agora));
        }
    });
    EmExecucaoAgendada = false;
    FechaAgendamento(agora);
}

void TFPRIN::FechaAgendamento(rtl::TDateTime agora) {
    ExecucaoAgendadaFalhou = !UltimaReplicacao.ok();
    try {
        FechaBancos();
    } catch (...) {
        MemoLogExecucao.lines().add("Execução automática - fechar bancos: " + copiador::TextoDoErro());
    }
    const rtl::DateParts d = rtl::DecodeDate(agora);
    DataExecucao = StrZero(d.day, 2, 0) + "/" + StrZero(d.month, 2, 0) + "/" + StrZero(d.year, 4, 0);
    const std::string hoje = Dia(rtl::Date());
    EditInicio.setText(hoje);
    EditFim.setText(hoje);
    for (vcl::DateEdit* e : {&cxDateEditDataVerCli, &cxDateEditDataVerProd, &cxDateEditDataVerPreco}) e->setText(hoje);
    for (vcl::CheckBox* c : {&CheckBoxRepGerais, &CheckBoxNBMNCM, &CheckBoxAtualizaNCM}) c->setChecked(false);
    for (vcl::CheckBox* c : {&CheckBoxRepProduto, &CheckBoxRepCliente, &CheckBoxCliAtualizar, &CheckBoxProdAtualizar,
                             &CheckBoxAtualizarPrecos, &CheckBoxRepPrecos})
        c->setChecked(true);
    if (CheckBoxReplicarGrade.visible()) CheckBoxReplicarGrade.setChecked(true);
    CheckBoxReplicaForProd.setChecked(false);
    CheckBoxRepMovEnt.setChecked(true);
    EditDtInicioEnt.setText(hoje);
    EditDtFinalEnt.setText(hoje);
    CheckBoxBaixaValor.setChecked(true);
    EditDtInicioBaixa.setText(hoje);
    EditDtFinalBaixa.setText(hoje);
    if (Configuracao.TipoAgendamento == "S") TimerExecucaoAutomatica.setInterval(15000);
    TimerExecucaoAutomatica.setEnabled(true);
    ++ExecucoesAgendadas;
    if (aoTerminarExecucao) aoTerminarExecucao();
}

}  // namespace talvex
