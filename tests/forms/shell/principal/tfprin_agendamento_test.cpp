// The scheduler of the automatic run on the manual clock: when each schedule type runs, one run per
// scheduled minute, hour 24, the proposal dialog, manual mode, a failed connection that leaves the
// schedule alive, and the periods of the runs after the first.
#include <string>
#include <vector>

#include "forms/shell/ShellFixture.h"
#include "platform/vcl/Clock.h"

namespace talvex::testing {
namespace {

class AgendadorTest : public ShellFixture {
protected:
    // Started in automatic mode with this schedule on 10/03/2024 at 08:00; every run that ends is
    // recorded as "dd hh:mm:ss".
    TFPRIN& Automatico(const std::string& tipo, const std::string& hora = "00", const std::string& minuto = "00") {
        Hoje(2024, 3, 10);
        Config("[Inicial]\nExecucaoAutomatica=S\nHblAgn=SAG\nTipoAgendamento=" + tipo + "\nHoraExecucaoAutomatica=" +
               hora + "\nMinutoExecucaoAutomatica=" + minuto);
        TFPRIN& f = Abre();
        f.aoTerminarExecucao = [this, &f] {
            const vcl::DateTimeParts p = clock_.nowParts();
            char b[16];
            std::snprintf(b, sizeof b, "%02d %02d:%02d:%02d", p.day, p.hour, p.minute, p.second);
            execucoes.emplace_back(b);
        };
        // The entry period each run is pressed with.
        f.BitBtnRepCad.onClick = [&f, this, antes = f.BitBtnRepCad.onClick] {
            periodos.push_back(f.EditDtInicioEnt.text() + "-" + f.EditDtFinalEnt.text());
            antes();
        };
        return f;
    }
    void Ate(int dia, int hora, int minuto, int segundo = 0) {
        loop_.advanceUntil(vcl::makeLocalTime(2024, 3, dia, hora, minuto, segundo));
    }
    std::vector<std::string> execucoes, periodos;
};

TEST_F(AgendadorTest, OnceADayAtItsHourAndMinute) {
    TFPRIN& f = Automatico("1", "19", "0");
    ASSERT_TRUE(f.Automatico());
    ASSERT_TRUE(f.TimerExecucaoAutomatica.enabled());
    Ate(10, 23, 59);
    EXPECT_EQ(execucoes, (std::vector<std::string>{"10 19:00:00"}));
    Ate(11, 20, 0);
    EXPECT_EQ(execucoes, (std::vector<std::string>{"10 19:00:00", "11 19:00:00"}));
    EXPECT_EQ(f.DataExecucao, "11/03/2024");
    // The run's closing steps: databases closed, timer on again.
    EXPECT_FALSE(f.OficialConectado());
    EXPECT_TRUE(f.TimerExecucaoAutomatica.enabled());
    // Unattended: no box, not even the success one.
    EXPECT_TRUE(f.UltimaReplicacao.ok()) << f.UltimaReplicacao.primeiroErro;
    EXPECT_TRUE(dialogs_.messages().empty());
}

struct Horario {
    const char* nome;
    const char* tipo;
    const char* hora;
    const char* minuto;
    int ateHora, ateMinuto;
    std::vector<std::string> esperado;
};
[[maybe_unused]] void PrintTo(const Horario& h, std::ostream* os) { *os << h.nome; }
class Horarios : public AgendadorTest, public ::testing::WithParamInterface<Horario> {};

TEST_P(Horarios, RunAtTheirMinutesOncePerMinute) {
    const Horario& h = GetParam();
    Automatico(h.tipo, h.hora, h.minuto);
    Ate(10, h.ateHora, h.ateMinuto);
    EXPECT_EQ(execucoes, h.esperado);
}

const Horario kHorarios[] = {
    {"Every15Minutes", "M", "0", "15", 9, 5, {"10 08:01:00", "10 08:15:00", "10 08:30:00", "10 08:45:00", "10 09:01:00"}},
    {"Every4Hours", "H", "4", "0", 23, 59, {"10 08:01:00", "10 12:01:00", "10 17:01:00", "10 22:01:00"}},
};
INSTANTIATE_TEST_SUITE_P(Agendador, Horarios, ::testing::ValuesIn(kHorarios),
                         [](const auto& i) { return std::string(i.param.nome); });

// "S", written by hand.
TEST_F(AgendadorTest, ContinuousRunsAtTheFirstTickThenEvery15Seconds) {
    TFPRIN& f = Automatico("S");
    Ate(10, 8, 0, 40);
    EXPECT_EQ(execucoes, (std::vector<std::string>{"10 08:00:01", "10 08:00:16", "10 08:00:31"}));
    EXPECT_EQ(f.TimerExecucaoAutomatica.interval(), 15000);
}

TEST_F(AgendadorTest, Hour24IsMidnight) {
    Automatico("1", "24", "0");
    Ate(11, 0, 5);
    EXPECT_EQ(execucoes, (std::vector<std::string>{"11 00:00:00"}));
}

TEST_F(AgendadorTest, TheProposalDialogOpenAtTheMinuteSkipsThatDay) {
    TFPRIN& f = Automatico("1", "19", "0");
    Ate(10, 18, 59, 30);
    f.enviandopropostas = true;
    Ate(10, 19, 1);
    f.enviandopropostas = false;
    Ate(10, 23, 0);
    EXPECT_TRUE(execucoes.empty());
}

TEST_F(AgendadorTest, WithoutTheSchedulePermitTheModeIsManual) {
    Hoje(2024, 3, 10);
    Config("[Inicial]\nExecucaoAutomatica=S\nTipoAgendamento=S");
    TFPRIN& f = Abre();
    EXPECT_FALSE(f.Automatico());
    loop_.advance(vcl::Millis{60000});
    EXPECT_FALSE(f.TimerExecucaoAutomatica.enabled());
    EXPECT_EQ(f.ExecucoesAgendadas, 0);
}

TEST_F(AgendadorTest, AFailedConnectionIsLoggedAndTheNextRunGoesOn) {
    Conexao("Tipo=4\nNmBdOficial=FALTA/X\nLocal=S\nNmBdContigencia=CONTINGENCIA\nLocalContigencia=S");
    TFPRIN& f = Automatico("S");
    Ate(10, 8, 0, 2);
    ASSERT_EQ(execucoes.size(), 1u);
    EXPECT_TRUE(f.UltimaReplicacao.parou);
    EXPECT_FALSE(f.MemoLogExecucao.lines().empty());
    EXPECT_TRUE(f.TimerExecucaoAutomatica.enabled());
    Conexao("Tipo=4\nNmBdOficial=OFICIAL\nLocal=S\nNmBdContigencia=CONTINGENCIA\nLocalContigencia=S");
    Ate(10, 8, 0, 20);
    ASSERT_EQ(execucoes.size(), 2u);
    EXPECT_TRUE(f.UltimaReplicacao.executou);
    EXPECT_FALSE(f.UltimaReplicacao.parou) << f.UltimaReplicacao.primeiroErro;
}

// Entries and write-offs typed after a run are copied by the next one: its periods start on the
// day of the previous run (the first run: yesterday).
TEST_F(AgendadorTest, EachRunsPeriodsStartOnThePreviousRunsDay) {
    Automatico("1", "19", "0");
    Ate(12, 20, 0);
    EXPECT_EQ(periodos, (std::vector<std::string>{"09/03/2024-10/03/2024", "10/03/2024-11/03/2024",
                                                  "11/03/2024-12/03/2024"}));
}

}  // namespace
}  // namespace talvex::testing
