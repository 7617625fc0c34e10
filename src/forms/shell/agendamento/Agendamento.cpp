/*
 * Decides from the clock's hour and minute whether the automatic run is due under the schedule
 * type, hour, minute and last-run day read from Config.ini. Most cases are true only during one
 * whole minute per slot, often minute 1, so a run falls on a matching minute rather than on an
 * exact instant.
 */
#include "forms/shell/agendamento/Agendamento.h"

#include <algorithm>
#include <initializer_list>

#include "platform/rtl/FloatText.h"

namespace talvex {

namespace {

bool Em(int v, std::initializer_list<int> l) { return std::find(l.begin(), l.end(), v) != l.end(); }

int Inteiro(const std::string& s) { return static_cast<int>(rtl::StrToInt(s)); }

}  // namespace

bool AgendamentoDevido(const std::string& tipo, const std::string& hora, const std::string& minuto,
                       const std::string& dataExecucao, rtl::TDateTime agora) {
    const rtl::TimeParts t = rtl::DecodeTime(agora);
    const int h = t.hour, m = t.minute;
    if (tipo == "M") {
        // The step "60" means once an hour, at minute 1. A step the dialog does not offer falls
        // through to the "30" list of minutes 1 and 30.
        if (minuto == "60") return m == 1;
        if (minuto == "15") return Em(m, {1, 15, 30, 45});
        if (minuto == "20") return Em(m, {1, 20, 40});
        if (minuto == "10") return Em(m, {1, 10, 20, 30, 40, 50});
        return Em(m, {1, 30});
    }
    if (tipo == "1") {
        // The dialog offers the hours 1 to 24 and the clock gives 0 to 23: 24 is midnight.
        const int horaAgendada = Inteiro(hora) % 24;
        // Comparing with today's date text keeps a daily run to once per day, even though the
        // matching minute lasts a full minute.
        return h == horaAgendada && m == Inteiro(minuto) && dataExecucao != rtl::DateToStr(agora);
    }
    if (tipo == "H") {
        if (hora == "1") return m == 1;
        if (hora == "2") return m == 1 && Em(h, {6, 8, 10, 12, 14, 16, 18, 20, 22});
        if (hora == "3") return m == 1 && Em(h, {8, 11, 14, 17, 20, 23});
        if (hora == "4") return m == 1 && Em(h, {8, 12, 17, 22});
        if (hora == "5") return m == 1 && Em(h, {8, 13, 18, 23});
        if (hora == "6") return m == 1 && Em(h, {8, 14, 19, 23});
        // An hour step outside "1" to "6" is due at every check, as continuous mode is.
        return true;
    }
    return true;
}

}  // namespace talvex
