// The schedule as a rule of the clock, every row of it: each type and each hour or minute list,
// walked minute by minute over a whole day.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "forms/shell/agendamento/Agendamento.h"

namespace talvex {
namespace {

// "hh:mm" of every minute of 10/03/2024 at which a run is due.
std::vector<std::string> Devidos(const std::string& tipo, const std::string& hora, const std::string& minuto,
                                 const std::string& dataExecucao = "") {
    std::vector<std::string> r;
    const rtl::TDateTime dia = rtl::EncodeDate(2024, 3, 10);
    for (int h = 0; h < 24; ++h)
        for (int m = 0; m < 60; ++m) {
            // Any second of the minute.
            if (!AgendamentoDevido(tipo, hora, minuto, dataExecucao, dia + rtl::EncodeTime(h, m, 37, 0))) continue;
            char b[8];
            std::snprintf(b, sizeof b, "%02d:%02d", h, m);
            r.emplace_back(b);
        }
    return r;
}

// The minutes of each hour given.
std::vector<std::string> Horas(const std::vector<int>& horas, const std::vector<int>& minutos) {
    std::vector<std::string> r;
    for (int h : horas)
        for (int m : minutos) {
            char b[8];
            std::snprintf(b, sizeof b, "%02d:%02d", h, m);
            r.emplace_back(b);
        }
    return r;
}

std::vector<int> TodasAsHoras() {
    std::vector<int> h;
    for (int i = 0; i < 24; ++i) h.push_back(i);
    return h;
}

std::vector<int> TodosOsMinutos() {
    std::vector<int> m;
    for (int i = 0; i < 60; ++i) m.push_back(i);
    return m;
}

struct Linha {
    const char* nome;
    const char *tipo, *hora, *minuto;
    std::vector<std::string> esperado;
};

TEST(AgendamentoDevido, EveryRowOfTheScheduleOverAWholeDay) {
    const std::vector<Linha> linhas{
        {"M 60", "M", "0", "60", Horas(TodasAsHoras(), {1})},
        {"M 15", "M", "0", "15", Horas(TodasAsHoras(), {1, 15, 30, 45})},
        {"M 20", "M", "0", "20", Horas(TodasAsHoras(), {1, 20, 40})},
        {"M 10", "M", "0", "10", Horas(TodasAsHoras(), {1, 10, 20, 30, 40, 50})},
        {"M 30", "M", "0", "30", Horas(TodasAsHoras(), {1, 30})},
        {"M other", "M", "0", "0", Horas(TodasAsHoras(), {1, 30})},
        {"1 at 19:00", "1", "19", "0", {"19:00"}},
        {"1 at 07:45", "1", "7", "45", {"07:45"}},
        {"1 at 24 is midnight", "1", "24", "15", {"00:15"}},
        {"1 written default", "1", "00", "00", {"00:00"}},
        {"H 1", "H", "1", "0", Horas(TodasAsHoras(), {1})},
        {"H 2", "H", "2", "0", Horas({6, 8, 10, 12, 14, 16, 18, 20, 22}, {1})},
        {"H 3", "H", "3", "0", Horas({8, 11, 14, 17, 20, 23}, {1})},
        {"H 4", "H", "4", "0", Horas({8, 12, 17, 22}, {1})},
        {"H 5", "H", "5", "0", Horas({8, 13, 18, 23}, {1})},
        {"H 6", "H", "6", "0", Horas({8, 14, 19, 23}, {1})},
        {"H other", "H", "7", "0", Horas(TodasAsHoras(), TodosOsMinutos())},
        {"continuous", "S", "0", "0", Horas(TodasAsHoras(), TodosOsMinutos())},
    };
    for (const Linha& l : linhas) EXPECT_EQ(Devidos(l.tipo, l.hora, l.minuto), l.esperado) << l.nome;
}

// Once a day: not again on the day of the last run, whatever the hour.
TEST(AgendamentoDevido, OnceADayNotAgainOnTheDayOfTheLastRun) {
    EXPECT_TRUE(Devidos("1", "19", "0", "10/03/2024").empty());
    EXPECT_EQ(Devidos("1", "19", "0", "09/03/2024"), std::vector<std::string>{"19:00"});
    EXPECT_THROW(Devidos("1", "xx", "0"), std::exception);
}

}  // namespace
}  // namespace talvex
