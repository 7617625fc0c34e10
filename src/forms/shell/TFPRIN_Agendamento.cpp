// The scheduler of the automatic run: each tick decides by the schedule whether a run is due; a
// due run connects, presses "&Replicar" and, whatever happened, closes the databases and arms the
// timer again.
#include <algorithm>
#include <initializer_list>

#include "forms/shell/TFPRIN.h"
#include "forms/copiador/Falha.h"
#include "framework/UniUteis.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FloatText.h"

namespace talvex {

namespace {

bool Em(int v, std::initializer_list<int> l) { return std::find(l.begin(), l.end(), v) != l.end(); }

int Inteiro(const std::string& s) { return static_cast<int>(rtl::StrToInt(s)); }

std::string Dia(rtl::TDateTime t) { return rtl::DateToStr(t); }

// Whether the schedule has a run due at `agora`.
bool AgendamentoDevido(const std::string& tipo, const std::string& hora, const std::string& minuto,
                       const std::string& dataExecucao, rtl::TDateTime agora) {
    const rtl::TimeParts t = rtl::DecodeTime(agora);
    const int h = t.hour, m = t.minute;
    if (tipo == "M") {
        if (minuto == "60") return m == 1;
        if (minuto == "15") return Em(m, {1, 15, 30, 45});
        if (minuto == "20") return Em(m, {1, 20, 40});
        if (minuto == "10") return Em(m, {1, 10, 20, 30, 40, 50});
        return Em(m, {1, 30});
    }
    if (tipo == "1") {
        // The dialog offers the hours 1 to 24 and the clock gives 0 to 23: 24 is midnight.
        const int horaAgendada = Inteiro(hora) % 24;
        return h == horaAgendada && m == Inteiro(minuto) && dataExecucao != Dia(agora);
    }
    if (tipo == "H") {
        if (hora == "1") return m == 1;
        if (hora == "2") return m == 1 && Em(h, {6, 8, 10, 12, 14, 16, 18, 20, 22});
        if (hora == "3") return m == 1 && Em(h, {8, 11, 14, 17, 20, 23});
        if (hora == "4") return m == 1 && Em(h, {8, 12, 17, 22});
        if (hora == "5") return m == 1 && Em(h, {8, 13, 18, 23});
        if (hora == "6") return m == 1 && Em(h, {8, 14, 19, 23});
        return true;
    }
    return true;
}

}  // namespace

void TFPRIN::TimerExecucaoAutomaticaTimer() {
    if (enviandopropostas) return;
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
        // A schedule that is no number can never be met: said once, not at every tick.
        if (!AvisouAgendamento) MemoLogExecucao.lines().add("Agendamento - " + tipo + ": " + copiador::TextoDoErro());
        AvisouAgendamento = true;
        return;
    }
    MinutoUltimaExecucao = minuto;
    ExecutaAgendamento(agora);
}

void TFPRIN::ExecutaAgendamento(rtl::TDateTime agora) {
    const std::string hoje = Dia(rtl::Date());
    // Entries and write-offs typed after the previous run: the period starts on its day (the
    // copies skip what is there already, so a wider period copies nothing twice).
    const std::string desde = DataExecucao.empty() ? Dia(rtl::Date() - 1) : DataExecucao;
    EditInicio.setText(hoje);
    EditFim.setText(hoje);
    TimerExecucaoAutomatica.setEnabled(false);
    MemoLog.lines().clear();
    MemoLogExecucao.lines().clear();
    UltimaReplicacao = {};
    try {
        FazConecaoBD();
        for (vcl::CheckBox* c : {&CheckBoxRepProduto, &CheckBoxRepCliente, &CheckBoxCliAtualizar, &CheckBoxProdAtualizar,
                                 &CheckBoxAtualizarPrecos, &CheckBoxRepPrecos, &CheckBoxReplicaForProd, &CheckBoxRepMovEnt})
            c->setChecked(true);
        if (CheckBoxReplicarGrade.visible()) CheckBoxReplicarGrade.setChecked(true);
        EditDtInicioEnt.setText(desde);
        EditDtFinalEnt.setText(hoje);
        CheckBoxBaixaValor.setChecked(true);
        EditDtInicioBaixa.setText(desde);
        EditDtFinalBaixa.setText(hoje);
        if (OficialConectado()) {
            BitBtnRepCad.click();
        } else {
            // The connection said why in the run log; the next scheduled run tries again.
            UltimaReplicacao.parou = true;
            SalvaLogExecucao(ArquivoLogExecucao(agora));
        }
    } catch (...) {
        // The schedule stays alive: the closing steps below still run.
        UltimaReplicacao.parou = true;
        UltimaReplicacao.falhou(copiador::TextoDoErro());
        MemoLogExecucao.lines().add("Execução automática - " + Dia(agora) + ": " + UltimaReplicacao.primeiroErro);
        SalvaLogExecucao(ArquivoLogExecucao(agora));
    }
    FechaAgendamento(agora);
}

void TFPRIN::FechaAgendamento(rtl::TDateTime agora) {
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
