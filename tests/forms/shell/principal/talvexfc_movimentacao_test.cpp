// End to end on a home with a generated month: the program's scheduled run unattended, then the
// movement run of the month (talvexdemo, as the window hides its tab, on the window's schema probes);
// both database files whole, the month's orders, receivables and write-offs in the contingency
// database, the NF-e records with what the probed columns hold, the window's run log of its own
// beside the window's file of the day, and a second movement run that changes nothing; a company the
// official database lacks is a failure.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "forms/shell/BancosTeste.h"
#include "forms/shell/Programa.h"
#include "platform/db/embedded/Functions.h"
#include "platform/embedded/EmbeddedTestSupport.h"
#include "platform/rtl/DateTime.h"
#include "support/DadosGerados.h"
#include "support/TempDir.h"

namespace talvex::testing {
namespace {

namespace fs = std::filesystem;

// What PRAGMA integrity_check answers for a database file, with the engine's collation.
std::string Integridade(const fs::path& arquivo) {
    sqlite3* db = nullptr;
    std::string r;
    if (sqlite3_open_v2(arquivo.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        db::embedded::registerFunctions(db, nullptr);
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK) {
            while (sqlite3_step(st) == SQLITE_ROW) r += reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            sqlite3_finalize(st);
        }
    }
    if (r.empty()) r = sqlite3_errmsg(db);
    sqlite3_close(db);
    return r;
}

TEST(TalvexfcMovimentacao, AScheduledRunThenTheMonthsMovementRunTwice) {
    TALVEX_PRECISA_DE("talvexfc", "talvexdemo", "talvexgen");
    const fs::path programa = test::Programa("talvexfc"), demo = test::Programa("talvexdemo");
    const test::TempDir pasta{"talvexfc_movimentacao"};
    const fs::path& home = pasta.path();
    fs::create_directories(home / "data");
    for (const auto& [banco, args] : {std::pair{"OFICIAL", "--rows 40 --companies 1"},
                                      std::pair{"CONTINGENCIA", "--rows 40 --companies 1 --tables TBGEREMPRESA,TBGERCIDADE"}})
    {
        CriaBanco(home / "data" / (std::string(banco) + ".db"), "");
        runScriptText(*db::openEmbedded(home / "data" / (std::string(banco) + ".db"), "DBA"), test::geraDados(home, args));
    }
    std::ofstream(home / "Conexao.ini", std::ios::binary)
        << "Tipo=4\r\nNmBdOficial=OFICIAL\r\nLocal=S\r\nNmBdContigencia=CONTINGENCIA\r\n";
    std::ofstream(home / "Config.ini", std::ios::binary)
        << "[Inicial]\r\nExecucaoAutomatica=S\r\nHblAgn=SAG\r\nTipoAgendamento=S\r\n";

    const fs::path saida = home / "stdout.txt";
    const Execucao agendada = Executa(programa, home, {"--home", home.string(), "--headless", "--once"}, saida, saida,
                                      std::chrono::seconds(120));
    ASSERT_TRUE(agendada.terminou) << readText(saida);
    ASSERT_EQ(agendada.status, 0) << readText(saida);

    const rtl::TDateTime hoje = rtl::Date();
    const std::string inicio = rtl::DateToStr(hoje - 31), fim = rtl::DateToStr(hoje);
    const std::string dia = rtl::FormatDateTime("ddmmyyyy", hoje);
    // The window's run log of the day, which the demo's never replaces.
    const fs::path logJanela = home / "Logs" / ("LogExecucao_bd_uni" + dia + ".txt");
    fs::create_directories(logJanela.parent_path());
    const std::string daJanela = "Execucao Iniciada...\r\nMovimentação - 001: da janela\r\nExecucao Finalizada...\r\n";
    std::ofstream(logJanela, std::ios::binary) << daJanela;
    const std::vector<std::string> args = {"--home", home.string(), "--movimento", inicio, fim};
    const Execucao movimento = Executa(demo, home, args, saida, saida, std::chrono::seconds(300));
    const std::string texto = readText(saida);
    ASSERT_TRUE(movimento.terminou) << texto;
    EXPECT_EQ(movimento.status, 0) << texto;
    for (const char* banco : {"OFICIAL", "CONTINGENCIA"})
        EXPECT_EQ(Integridade(home / "data" / (std::string(banco) + ".db")), "ok") << banco;
    EXPECT_EQ(readText(logJanela), daJanela);
    const fs::path logDemo = home / "Logs" / ("LogDemo_bd_uni" + dia + ".txt");
    const std::string doDemo = readText(logDemo);
    EXPECT_EQ(doDemo.rfind("Execucao Iniciada...\r\n", 0), 0u) << doDemo;
    EXPECT_TRUE(doDemo.ends_with("Execucao Finalizada...\r\n")) << doDemo;
    {
        // The records the period's NF-e step brought, each with the columns the probes found on both
        // databases, as the official database holds them.
        auto o = db::openEmbedded(home / "data" / "OFICIAL.db", "DBA");
        auto c = db::openEmbedded(home / "data" / "CONTINGENCIA.db", "DBA");
        const std::string nfe = "SELECT EMPRESA, PEDIDO, ULTIMA_CONSULTA, QTD_CONSULTAS, ID_NIVEL FROM DBA.TBVENNFECORVANE";
        const db::testing::Rows copiados = db::testing::rowsOf(*c, nfe + " ORDER BY 1, 2");
        ASSERT_FALSE(copiados.empty());
        for (const auto& linha : copiados)
            EXPECT_EQ(db::testing::rowsOf(*o, nfe + " WHERE EMPRESA = '" + linha[0] + "' AND PEDIDO = '" + linha[1] + "'"),
                      db::testing::Rows{linha});
        EXPECT_EQ(db::testing::scalar(*c, "SELECT COUNT(*) FROM DBA.TBVENNFECORVANE WHERE ULTIMA_CONSULTA IS NULL"), "0");
    }

    const char* const tabelas[] = {"TBVENPEDIDO",    "TBVENITENSPEDIDO", "TBRECORIGEM",     "TBRECDOCUMENTO",
                                   "TBRECBAIXA",     "TBVENMOVIMENTO",   "TBVENFECHAMENTO", "TBCXALANCTO",
                                   "TBESTENTRADA",   "TBESTITENSENTRADA", "TBVENECF_REDUCAO", "TBVENPEDIDO_DOC_FISCAL",
                                   "TBESTestoquemensal"};
    auto tudo = [&] {
        auto c = db::openEmbedded(home / "data" / "CONTINGENCIA.db", "DBA");
        db::testing::Rows t;
        for (const char* tabela : tabelas)
            for (auto& r : db::testing::rowsOf(*c, std::string("SELECT * FROM DBA.") + tabela + " ORDER BY 1, 2, 3, 4"))
                t.push_back(std::move(r));
        return t;
    };
    {
        auto c = db::openEmbedded(home / "data" / "CONTINGENCIA.db", "DBA");
        for (const char* tabela : {"TBVENPEDIDO", "TBRECDOCUMENTO", "TBRECBAIXA"})
            EXPECT_GT(std::stoll(db::testing::scalar(*c, std::string("SELECT COUNT(*) FROM DBA.") + tabela)), 0) << tabela;
        EXPECT_EQ(db::testing::scalar(
                      *c, "SELECT SETTING FROM SYSOPTIONS WHERE USER_NAME = 'DBA' AND \"OPTION\" = 'FIRE_TRIGGERS'"),
                  "ON");
    }
    const db::testing::Rows antes = tudo();
    const Execucao outra = Executa(demo, home, args, saida, saida, std::chrono::seconds(300));
    EXPECT_EQ(outra.status, 0) << readText(saida);
    EXPECT_EQ(tudo(), antes);

    std::vector<std::string> semEmpresa = args;
    semEmpresa.insert(semEmpresa.end(), {"--empresa", "009"});
    const Execucao ausente = Executa(demo, home, semEmpresa, saida, saida, std::chrono::seconds(60));
    EXPECT_EQ(ausente.status, 1) << readText(saida);
    EXPECT_EQ(readText(logDemo), "Execucao Iniciada...\r\nMovimentação - 009: empresa não encontrada no banco de "
                                 "dados\r\nExecucao Finalizada...\r\n");
    EXPECT_EQ(tudo(), antes);
    EXPECT_EQ(readText(logJanela), daJanela);
}

}  // namespace
}  // namespace talvex::testing
