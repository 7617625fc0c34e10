// The program run headless by a script: its exit status says whether the start found a usable
// database and valid settings, and, unattended, whether its run succeeded.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "forms/shell/AppHome.h"
#include "forms/shell/BancosTeste.h"
#include "forms/shell/Programa.h"
#include "forms/shell/principal/MainBlock.h"
#include "support/ProgramasCompilados.h"
#include "support/TempDir.h"

namespace talvex::testing {
namespace {

namespace fs = std::filesystem;

// One start case: how its home is prepared, the exit status expected and the texts each output
// must hold. nome also names the generated test, so it must be unique and made only of letters,
// digits and underscores.
struct Inicio {
    const char* nome;
    // Called after home/data exists and before the program runs; it writes the databases and ini
    // files the case needs, or nothing at all.
    std::function<void(const fs::path& home)> prepara;
    // Compared exactly with the exit status of the process that finished.
    int status;
    // Matched as a substring, so a prefix of the message is enough; with nullptr the error output
    // must be wholly empty.
    const char* erro;  // in the error output; nullptr: nothing there
    // Also a substring match; nullptr skips the check of standard output.
    const char* mensagem = nullptr;  // in the standard output (the boxes of the start)
};
// gtest prints a failing parameter through PrintTo, so only the case name shows instead of the raw
// bytes of a struct holding a std::function.
[[maybe_unused]] void PrintTo(const Inicio& i, std::ostream* os) { *os << i.nome; }

// Binary mode keeps the "\r\n" endings as written, and each call replaces the file, so a case can
// overwrite what Bancos wrote.
void Escreve(const fs::path& arquivo, const std::string& texto) { std::ofstream(arquivo, std::ios::binary) << texto; }

// The home of a good start: both database files under data and a Conexao.ini naming them without
// extension; each failing case starts from it and breaks one thing.
void Bancos(const fs::path& home) {
    CriaBanco(home / "data" / "OFICIAL.db");
    CriaBanco(home / "data" / "CONTINGENCIA.db");
    Escreve(home / "Conexao.ini", "Tipo=4\r\nNmBdOficial=OFICIAL\r\nLocal=S\r\nNmBdContigencia=CONTINGENCIA\r\n");
}

// The refusal shared by the failing starts; cases with a mensagem also require the cause in the
// start's own box on standard output.
constexpr const char* kInterrompido =
    "talvexfc: início interrompido: nenhum banco de dados utilizável ou configuração inválida";

const Inicio kInicios[] = {
    {"BothDatabases", Bancos, 0, nullptr},
    {"NoContingencyDatabase",
     [](const fs::path& h) {
         Bancos(h);
         // Conexao.ini still names CONTINGENCIA, so the start meets a database that is named but
         // absent.
         fs::remove(h / "data" / "CONTINGENCIA.db");
     },
     SaidaInicioInterrompido, kInterrompido},
    {"NoConnectionFile", [](const fs::path&) {}, SaidaInicioInterrompido, kInterrompido},
    {"InvalidCompany",
     [](const fs::path& h) {
         Bancos(h);
         // Everything else is valid, so the bad Empresa alone must stop the start.
         Escreve(h / "Config.ini", "[ConfigGeral]\r\nEmpresa=x\r\n");
     },
     SaidaInicioInterrompido, kInterrompido},
    // A database that does not open: said in the connection's own words, and never an exit 0.
    {"OfficialDatabaseNamedButNone",
     [](const fs::path& h) {
         Bancos(h);
         // The expected text stops at "o arquivo ", leaving unchecked the path that follows, which
         // changes with the temporary home.
         Escreve(h / "Conexao.ini", "Tipo=4\r\nNmBdOficial=NENHUM\r\nLocal=S\r\nNmBdContigencia=CONTINGENCIA\r\n");
     },
     SaidaInicioInterrompido, kInterrompido, "O Seguinte erro ocorreu: Banco de dados NENHUM não encontrado: o arquivo "},
    {"OfficialDatabaseIsText",
     [](const fs::path& h) {
         Bancos(h);
         // A file that exists but holds text, not a database.
         Escreve(h / "data" / "OFICIAL.db", "isto não é um banco de dados\n");
     },
     SaidaInicioInterrompido, kInterrompido, "não é um banco de dados: restaure uma cópia do banco de dados"},
    {"OfficialDatabaseIsEmpty",
     [](const fs::path& h) {
         Bancos(h);
         // A zero-length file, told apart from the text case by "está vazio".
         Escreve(h / "data" / "OFICIAL.db", "");
     },
     SaidaInicioInterrompido, kInterrompido, "está vazio e não é um banco de dados: restaure uma cópia do banco de dados"},
    {"ContingencyDatabaseIsText",
     [](const fs::path& h) {
         Bancos(h);
         // The same two faults on the contingency side must stop the start as well.
         Escreve(h / "data" / "CONTINGENCIA.db", "isto não é um banco de dados\n");
     },
     SaidaInicioInterrompido, kInterrompido, "não é um banco de dados: restaure uma cópia do banco de dados"},
    {"ContingencyDatabaseIsEmpty",
     [](const fs::path& h) {
         Bancos(h);
         Escreve(h / "data" / "CONTINGENCIA.db", "");
     },
     SaidaInicioInterrompido, kInterrompido, "está vazio e não é um banco de dados: restaure uma cópia do banco de dados"},
    {"DatabaseNameIsAPath",
     [](const fs::path& h) {
         Bancos(h);
         // The official name carries a "../" component and Local=S is left out; no mensagem is
         // checked for this case.
         Escreve(h / "Conexao.ini", "Tipo=4\r\nNmBdOficial=../OFICIAL\r\nNmBdContigencia=CONTINGENCIA\r\n");
     },
     SaidaInicioInterrompido, kInterrompido},
    // Unattended: a schedule hour that is none is refused at start, naming the key, instead of a
    // program that waits for ever.
    {"InvalidScheduleHour",
     [](const fs::path& h) {
         Bancos(h);
         // "xx" is not a number at all; the error must quote the value and name the section and
         // key.
         Escreve(h / "Config.ini", "[Inicial]\r\nExecucaoAutomatica=S\r\nHblAgn=SAG\r\nTipoAgendamento=1\r\n"
                                   "HoraExecucaoAutomatica=xx\r\n");
     },
     SaidaInicioInterrompido, "talvexfc: Config.ini: [Inicial] HoraExecucaoAutomatica inválida: \"xx\""},
    {"ScheduleHourPastTheDay",
     [](const fs::path& h) {
         Bancos(h);
         // 25 is a number but past the day, since hour 24 already stands for midnight.
         Escreve(h / "Config.ini", "[Inicial]\r\nExecucaoAutomatica=S\r\nHblAgn=SAG\r\nTipoAgendamento=H\r\n"
                                   "HoraExecucaoAutomatica=25\r\n");
     },
     SaidaInicioInterrompido, "talvexfc: Config.ini: [Inicial] HoraExecucaoAutomatica inválida: \"25\""},
    // Unattended, --once: a run that failed ends the program with its own status.
    {"AFailedScheduledRun",
     [](const fs::path& h) {
         // The official database holds a TBESTPRODUTO_CFOP row while the contingency one has that
         // table dropped, so the scheduled run has a row with nowhere to go.
         CriaBanco(h / "data" / "OFICIAL.db",
                   std::string(DadosEmpresas) +
                       "INSERT INTO DBA.TBESTPRODUTO_CFOP (EMPRESA, PRODUTO, CFOP_EST) VALUES ('001', '00000001', '5102')\n");
         CriaBanco(h / "data" / "CONTINGENCIA.db", std::string(DadosEmpresas) + "DROP TABLE DBA.TBESTPRODUTO_CFOP\n");
         Escreve(h / "Conexao.ini", "Tipo=4\r\nNmBdOficial=OFICIAL\r\nLocal=S\r\nNmBdContigencia=CONTINGENCIA\r\n");
         // Type S with --once runs a single time, and the program then exits with that run's
         // status.
         Escreve(h / "Config.ini", "[Inicial]\r\nExecucaoAutomatica=S\r\nHblAgn=SAG\r\nTipoAgendamento=S\r\n");
     },
     SaidaExecucaoFalhou, "talvexfc: a execução agendada falhou: "},
};

class TalvexfcHeadlessTest : public ::testing::TestWithParam<Inicio> {};

TEST_P(TalvexfcHeadlessTest, TheExitStatusSaysWhetherTheStartWentOn) {
    TALVEX_PRECISA_DE("talvexfc");
    const fs::path programa = test::Programa("talvexfc");
    const talvex::test::TempDir pasta{std::string("talvexfc_headless_") + GetParam().nome};
    const fs::path& home = pasta.path();
    // data must exist before prepara, because Bancos and the file writes create no folders.
    fs::create_directories(home / "data");
    GetParam().prepara(home);

    const fs::path saida = home / "stdout.txt", erros = home / "stderr.txt";
    // --once keeps unattended cases from waiting for ever; if the process outlives 10 seconds,
    // e.terminou is false.
    const Execucao e = Executa(programa, home, {"--home", home.string(), "--headless", "--once"}, saida, erros,
                               std::chrono::seconds(10));
    const std::string textoErros = readText(erros);
    // Stops here, because status and outputs mean nothing for a process that never ended.
    ASSERT_TRUE(e.terminou) << textoErros;
    EXPECT_EQ(e.status, GetParam().status) << readText(saida) << textoErros;
    if (GetParam().erro)
        EXPECT_NE(textoErros.find(GetParam().erro), std::string::npos) << textoErros;
    else
        EXPECT_EQ(textoErros, "");
    if (GetParam().mensagem) {
        EXPECT_NE(readText(saida).find(GetParam().mensagem), std::string::npos) << readText(saida);
    }
}

// The lambda turns each case's nome into its test name.
INSTANTIATE_TEST_SUITE_P(Inicios, TalvexfcHeadlessTest, ::testing::ValuesIn(kInicios),
                         [](const auto& i) { return std::string(i.param.nome); });

}  // namespace
}  // namespace talvex::testing
