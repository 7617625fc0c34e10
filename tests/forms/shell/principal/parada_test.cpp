// A stop asked of the programs (a service manager's SIGTERM, Ctrl+C's SIGINT): the movement run of
// talvexdemo ends between two records with a status of its own, one run-log line saying where, the
// triggers on, and a rerun brings the contingency database to what an uninterrupted run gives; the
// unattended talvexfc waiting for its schedule ends at once with the same status.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "forms/shell/BancosTeste.h"
#include "forms/shell/Programa.h"
#include "forms/shell/principal/MainBlock.h"
#include "platform/embedded/EmbeddedTestSupport.h"
#include "platform/rtl/DateTime.h"
#include "support/DadosGerados.h"
#include "support/ProgramasCompilados.h"
#include "support/TempDir.h"

namespace talvex::testing {
namespace {

namespace fs = std::filesystem;

void Escreve(const fs::path& arquivo, const std::string& texto) { std::ofstream(arquivo, std::ios::binary) << texto; }

constexpr const char* kGatilhos = "SELECT SETTING FROM SYSOPTIONS WHERE USER_NAME = 'DBA' AND \"OPTION\" = 'FIRE_TRIGGERS'";

// Every row of every table of a contingency database, table by table.
db::testing::Rows Tudo(const fs::path& banco) {
    auto c = db::openEmbedded(banco, "DBA");
    db::testing::Rows tudo;
    for (const auto& t : db::testing::rowsOf(*c, "SELECT TABLE_NAME FROM SYSTABLE ORDER BY TABLE_NAME")) {
        tudo.push_back({"-- " + t[0]});
        db::testing::Rows linhas = db::testing::rowsOf(*c, "SELECT * FROM DBA." + t[0]);
        std::sort(linhas.begin(), linhas.end());
        for (auto& r : linhas) tudo.push_back(std::move(r));
    }
    return tudo;
}

TEST(Parada, AStoppedMovementRunSaysWhereAndARerunCompletesIt) {
    TALVEX_PRECISA_DE("talvexfc", "talvexdemo", "talvexgen");
    const fs::path programa = test::Programa("talvexfc"), demo = test::Programa("talvexdemo");
    const test::TempDir pasta{"parada_movimento"};
    const fs::path home = pasta.path() / "parada", inteira = pasta.path() / "inteira";
    fs::create_directories(home / "data");
    for (const auto& [banco, args] :
         {std::pair{"OFICIAL", "--rows 40 --companies 1 --orders 3000"},
          std::pair{"CONTINGENCIA", "--rows 40 --companies 1 --orders 3000 --tables TBGEREMPRESA,TBGERCIDADE"}}) {
        CriaBanco(home / "data" / (std::string(banco) + ".db"), "");
        runScriptText(*db::openEmbedded(home / "data" / (std::string(banco) + ".db"), "DBA"), test::geraDados(home, args));
    }
    Escreve(home / "Conexao.ini", "Tipo=4\r\nNmBdOficial=OFICIAL\r\nLocal=S\r\nNmBdContigencia=CONTINGENCIA\r\n");
    Escreve(home / "Config.ini", "[Inicial]\r\nExecucaoAutomatica=S\r\nHblAgn=SAG\r\nTipoAgendamento=S\r\n");
    const fs::path saida = pasta.path() / "stdout.txt";
    // The registers first, as a store's contingency database has them.
    const Execucao cadastros = Executa(programa, home, {"--home", home.string(), "--headless", "--once"}, saida, saida,
                                       std::chrono::seconds(120));
    ASSERT_EQ(cadastros.status, 0) << readText(saida);
    // The same home, run without a stop: what the stopped run and its rerun must come to.
    fs::copy(home, inteira, fs::copy_options::recursive);

    const rtl::TDateTime hoje = rtl::Date();
    const std::string inicio = rtl::DateToStr(hoje - 31), fim = rtl::DateToStr(hoje);
    const auto args = [&](const fs::path& h) {
        return std::vector<std::string>{"--home", h.string(), "--movimento", inicio, fim};
    };
    const Execucao referencia = Executa(demo, inteira, args(inteira), saida, saida, std::chrono::seconds(300));
    ASSERT_EQ(referencia.status, 0) << readText(saida);

    // Stopped while the sales of the period are copied: the first two steps have said their results.
    const Execucao parada = Executa(demo, home, args(home), saida, saida, std::chrono::seconds(300), {}, 0,
                                    {.quando = [&] { return readText(saida).find("   Entradas Canc.: ") != std::string::npos; }});
    const std::string texto = readText(saida);
    ASSERT_TRUE(parada.interrompido) << texto;
    ASSERT_TRUE(parada.terminou) << texto;
    EXPECT_EQ(parada.status, SaidaParada) << texto;
    EXPECT_NE(texto.find("\nExecução interrompida (SIGTERM)\n"), std::string::npos) << texto;
    const std::string log = readText(home / "Logs" / ("LogDemo_bd_uni" + rtl::FormatDateTime("ddmmyyyy", hoje) + ".txt"));
    const std::string linha = "Movimentação - 001: Execução interrompida (SIGTERM) em ";
    ASSERT_NE(log.find(linha), std::string::npos) << log;
    EXPECT_EQ(log.find(linha, log.find(linha) + 1), std::string::npos) << "one line\n" << log;
    EXPECT_NE(log.find("; não executados: ", log.find(linha)), std::string::npos) << log;
    EXPECT_EQ(db::testing::scalar(*db::openEmbedded(home / "data" / "CONTINGENCIA.db", "DBA"), kGatilhos), "ON");

    const Execucao denovo = Executa(demo, home, args(home), saida, saida, std::chrono::seconds(300));
    EXPECT_EQ(denovo.status, 0) << readText(saida);
    EXPECT_EQ(Tudo(home / "data" / "CONTINGENCIA.db"), Tudo(inteira / "data" / "CONTINGENCIA.db"));
}

// Unattended and waiting for a schedule that is not due: the stop ends the program at once, with
// the same status, nothing left running.
TEST(Parada, TheUnattendedProgramWaitingForItsScheduleEndsAtOnce) {
    TALVEX_PRECISA_DE("talvexfc");
    const fs::path programa = test::Programa("talvexfc");
    const test::TempDir pasta{"parada_agendamento"};
    const fs::path& home = pasta.path();
    fs::create_directories(home / "data");
    CriaBanco(home / "data" / "OFICIAL.db");
    CriaBanco(home / "data" / "CONTINGENCIA.db");
    Escreve(home / "Conexao.ini", "Tipo=4\r\nNmBdOficial=OFICIAL\r\nLocal=S\r\nNmBdContigencia=CONTINGENCIA\r\n");
    // Once a day at 24:00, an hour the clock never shows.
    Escreve(home / "Config.ini", "[Inicial]\r\nExecucaoAutomatica=S\r\nHblAgn=SAG\r\nTipoAgendamento=1\r\n"
                                 "HoraExecucaoAutomatica=24\r\nMinutoExecucaoAutomatica=0\r\n");
    const fs::path saida = home / "stdout.txt", erros = home / "stderr.txt";
    const auto comeco = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point enviado{};
    const Execucao e = Executa(programa, home, {"--home", home.string(), "--headless"}, saida, erros,
                               std::chrono::seconds(30), {}, 0, {.quando = [&] {
                                   // Started: its folders made and its first second of waiting gone.
                                   if (!fs::exists(home / "Logs") ||
                                       std::chrono::steady_clock::now() - comeco < std::chrono::milliseconds(1500))
                                       return false;
                                   enviado = std::chrono::steady_clock::now();
                                   return true;
                               }});
    ASSERT_TRUE(e.interrompido);
    ASSERT_TRUE(e.terminou) << readText(erros);
    EXPECT_EQ(e.status, SaidaParada) << readText(saida) << readText(erros);
    EXPECT_LT(std::chrono::steady_clock::now() - enviado, std::chrono::seconds(3));
    EXPECT_NE(readText(erros).find("talvexfc: Execução interrompida (SIGTERM): encerrado"), std::string::npos)
        << readText(erros);
}

}  // namespace
}  // namespace talvex::testing
