// The program unattended: `talvexfc --headless --once` in automatic mode on a continuous schedule
// runs one registers run for company 001 and ends; the contingency database then holds what the
// company registered and typed today in the official one, with triggers on.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "forms/shell/BancosTeste.h"
#include "forms/shell/Programa.h"
#include "forms/shell/principal/MainBlock.h"
#include "platform/embedded/EmbeddedTestSupport.h"
#include "support/DadosGerados.h"
#include "support/TempDir.h"

namespace talvex::testing {
namespace {

namespace fs = std::filesystem;

// Registered and typed today: two customers, a supplier, two products, a price item with its
// values row, a supplier link and an entry with its item.
constexpr const char* kHoje =
    "INSERT INTO DBA.TBUNICLIFORDADOS (CODIGO, NOME, DATA_CADASTRO) VALUES ('000001', 'Ana d''Ávila', TODAY(*)), "
    "('000002', 'Bruno: \\\\ NULL', TODAY(*)), ('000009', 'Fornecedor', TODAY(*))\n"
    "INSERT INTO DBA.TBUNICLIFOR (EMPRESA, CODIGO, DATA_ALTERACAO) VALUES ('001', '000001', NOW(*)), "
    "('001', '000002', NOW(*)), ('001', '000009', NOW(*))\n"
    "INSERT INTO DBA.TBESTPRODUTO (EMPRESA, CODIGO_INT, DESCRICAO, STATUS, DATA_CADASTRO) VALUES "
    "('001', '00000001', 'Tomada', 'A', TODAY(*)), ('001', '00000002', 'Cabo', 'A', TODAY(*))\n"
    "INSERT INTO DBA.TBESTTABELAPRECO (EMPRESA, CODIGO, DESCRICAO, STATUS, DATA_VALIDADE) VALUES "
    "('001', 1, 'Varejo', 'A', '2099/12/31')\n"
    "INSERT INTO DBA.TBESTITENSTABELAPRECOVALORES (ID_TABPRECOVALORES, PRECO_VENDA_INFORMADO, DATA_ULT_ATUALIZACAO) "
    "VALUES (1, 19.99, TODAY(*))\n"
    "INSERT INTO DBA.TBESTITENSTABELAPRECO (EMPRESA, CODIGO_TABELA, PRODUTO, COR, TAMANHO, ID_TABPRECOVALORES) VALUES "
    "('001', 1, '00000001', '00', '', 1)\n"
    "INSERT INTO DBA.TBESTFOR_PROD (EMPRESA, FORNECEDOR, PRODUTO, STATUS) VALUES ('001', '000009', '00000001', 'A')\n"
    "INSERT INTO DBA.TBESTNATUREZA (EMPRESA, CODIGO, DESCRICAO, GERA_ICMS, INTEGRADO_ESF) VALUES "
    "('001', 1, 'Compra', 'S', 'S')\n"
    "INSERT INTO DBA.TBESTENTRADA (EMPRESA, FORNECEDOR, SERIE, NUMERO_NF, DATA_EMISSAO, DATA_ENTRADA, COD_NAT_OPERACAO, "
    "VALOR_NF, USUARIO, DATA_DIGITACAO, STATUS) VALUES ('001', '000009', '1', '000000123', TODAY(*), TODAY(*), 1, 10, "
    "'ANA', NOW(*), 'A')\n"
    "INSERT INTO DBA.TBESTITENSENTRADA (EMPRESA, FORNECEDOR, SERIE, NUMERO_NF, PRODUTO, COR, TAMANHO, QUANTIDADE, "
    "VALOR_UNITARIO, IDENTIFICADOR, SEQ_ITEM, CFOP, USUARIO) VALUES ('001', '000009', '1', '000000123', '00000001', '', "
    "'', 2, 5, 1, 1, '1102', 'ANA')\n";

void Escreve(const fs::path& arquivo, const std::string& texto) { std::ofstream(arquivo, std::ios::binary) << texto; }

// A home whose official database registered and typed today, its settings files beginning with
// `marca`, run unattended once; what the program printed goes to `texto`.
Execucao UmaExecucaoAgendada(const fs::path& home, const std::string& marca, std::string& texto) {
    fs::create_directories(home / "data");
    CriaBanco(home / "data" / "OFICIAL.db", std::string(DadosEmpresas) + kHoje);
    CriaBanco(home / "data" / "CONTINGENCIA.db");
    Escreve(home / "Conexao.ini", marca + "Tipo=4\r\nNmBdOficial=OFICIAL\r\nLocal=S\r\nNmBdContigencia=CONTINGENCIA\r\n");
    Escreve(home / "Config.ini", marca + "[Inicial]\r\nExecucaoAutomatica=S\r\nHblAgn=SAG\r\nTipoAgendamento=S\r\n");
    if (!marca.empty()) Escreve(home / "odbc.ini", marca + "[ASA 11.0 Client Sample]\r\nDriver=talvex-embedded\r\n");
    const fs::path saida = home / "stdout.txt";
    const Execucao e = Executa(test::Programa("talvexfc"), home, {"--home", home.string(), "--headless", "--once"},
                               saida, saida, std::chrono::seconds(60));
    texto = readText(saida);
    return e;
}

TEST(TalvexfcAutomatico, OneScheduledRunCopiesTheCompanysDayAndEnds) {
    TALVEX_PRECISA_DE("talvexfc");
    const talvex::test::TempDir pasta{"talvexfc_automatico"};
    const fs::path& home = pasta.path();
    std::string texto;
    const Execucao e = UmaExecucaoAgendada(home, "", texto);
    ASSERT_TRUE(e.terminou) << texto;
    EXPECT_EQ(e.status, 0) << texto;

    auto oficial = db::openEmbedded(home / "data" / "OFICIAL.db", "DBA");
    auto contingencia = db::openEmbedded(home / "data" / "CONTINGENCIA.db", "DBA");
    for (const char* sql :
         {"SELECT CODIGO, NOME FROM DBA.TBUNICLIFORDADOS ORDER BY 1",
          "SELECT EMPRESA, CODIGO FROM DBA.TBUNICLIFOR ORDER BY 2",
          "SELECT CODIGO_INT, DESCRICAO FROM DBA.TBESTPRODUTO ORDER BY 1",
          "SELECT EMPRESA, CODIGO_TABELA, PRODUTO, ID_TABPRECOVALORES FROM DBA.TBESTITENSTABELAPRECO",
          "SELECT ID_TABPRECOVALORES, PRECO_VENDA_INFORMADO FROM DBA.TBESTITENSTABELAPRECOVALORES",
          "SELECT FORNECEDOR, PRODUTO FROM DBA.TBESTFOR_PROD",
          "SELECT NUMERO_NF, VALOR_NF FROM DBA.TBESTENTRADA",
          "SELECT NUMERO_NF, PRODUTO, QUANTIDADE FROM DBA.TBESTITENSENTRADA"})
        EXPECT_EQ(db::testing::rowsOf(*contingencia, sql), db::testing::rowsOf(*oficial, sql)) << sql << "\n" << texto;
    EXPECT_EQ(db::testing::scalar(*contingencia,
                                  "SELECT SETTING FROM SYSOPTIONS WHERE USER_NAME = 'DBA' AND \"OPTION\" = 'FIRE_TRIGGERS'"),
              "ON");
}

// Settings saved by an editor that puts a byte-order mark first (Notepad's UTF-8): the mode is read,
// the scheduled run copies the day, and every settings file keeps its mark and its one section.
TEST(TalvexfcAutomatico, SettingsSavedWithAByteOrderMarkStillRunUnattended) {
    TALVEX_PRECISA_DE("talvexfc");
    const talvex::test::TempDir pasta{"talvexfc_automatico_bom"};
    const fs::path& home = pasta.path();
    const std::string marca = "\xEF\xBB\xBF";
    std::string texto;
    const Execucao e = UmaExecucaoAgendada(home, marca, texto);
    ASSERT_TRUE(e.terminou) << texto;
    EXPECT_EQ(e.status, 0) << texto;
    auto oficial = db::openEmbedded(home / "data" / "OFICIAL.db", "DBA");
    auto contingencia = db::openEmbedded(home / "data" / "CONTINGENCIA.db", "DBA");
    const std::string clientes = "SELECT CODIGO, NOME FROM DBA.TBUNICLIFORDADOS ORDER BY 1";
    EXPECT_EQ(db::testing::rowsOf(*contingencia, clientes), db::testing::rowsOf(*oficial, clientes)) << texto;
    const std::string config = readText(home / "Config.ini");
    EXPECT_EQ(config.rfind(marca + "[Inicial]\r\nExecucaoAutomatica=S\r\nHblAgn=SAG\r\n", 0), 0u) << config;
    EXPECT_EQ(config.find("[Inicial]", marca.size() + 1), std::string::npos) << config;
    EXPECT_EQ(readText(home / "Conexao.ini").rfind(marca + "Tipo=4\r\nNmBdOficial=OFICIAL\r\n", 0), 0u);
    EXPECT_EQ(readText(home / "odbc.ini").rfind(marca + "[ASA 11.0 Client Sample]\r\nDriver=talvex-embedded\r\n", 0), 0u);
}

// A disk that fills during the run: the run cannot finish, and the program says so in its exit status
// and on standard error; the run log is written, the triggers are on, and the next run (with room
// again) copies what the first could not.
TEST(TalvexfcAutomatico, ARunOnADiskThatFillsEndsNonZeroWithTriggersOn) {
    TALVEX_PRECISA_DE("talvexfc", "talvexgen");
    const fs::path programa = test::Programa("talvexfc");
    const fs::path home = fs::temp_directory_path() / ("talvexfc_disco_" + std::to_string(::getpid()));
    fs::remove_all(home);
    fs::create_directories(home / "data");
    for (const auto& [banco, args] : {std::pair{"OFICIAL", "--rows 50 --companies 1"},
                                      std::pair{"CONTINGENCIA", "--rows 50 --companies 1 --tables TBGEREMPRESA,TBGERCIDADE"}}) {
        CriaBanco(home / "data" / (std::string(banco) + ".db"), "");
        runScriptText(*db::openEmbedded(home / "data" / (std::string(banco) + ".db"), "DBA"), test::geraDados(home, args));
    }
    Escreve(home / "Conexao.ini", "Tipo=4\r\nNmBdOficial=OFICIAL\r\nLocal=S\r\nNmBdContigencia=CONTINGENCIA\r\n");
    Escreve(home / "Config.ini", "[Inicial]\r\nExecucaoAutomatica=S\r\nHblAgn=SAG\r\nTipoAgendamento=S\r\n");

    const fs::path saida = home / "stdout.txt", erros = home / "stderr.txt";
    const Execucao e = Executa(programa, home, {"--home", home.string(), "--headless", "--once"}, saida, erros,
                               std::chrono::seconds(120), {}, 400000);
    const std::string textoErros = readText(erros);
    ASSERT_TRUE(e.terminou) << textoErros;
    EXPECT_EQ(e.status, SaidaExecucaoFalhou) << textoErros;
    EXPECT_NE(textoErros.find("talvexfc: a execução agendada falhou: "), std::string::npos) << textoErros;
    std::string log;
    for (const auto& f : fs::directory_iterator(home / "Logs")) log += readText(f.path());
    EXPECT_NE(log.find("disk I/O error"), std::string::npos) << log;
    auto contingencia = db::openEmbedded(home / "data" / "CONTINGENCIA.db", "DBA");
    const std::string gatilhos = "SELECT SETTING FROM SYSOPTIONS WHERE USER_NAME = 'DBA' AND \"OPTION\" = 'FIRE_TRIGGERS'";
    EXPECT_EQ(db::testing::scalar(*contingencia, gatilhos), "ON");
    contingencia.reset();

    const Execucao outra = Executa(programa, home, {"--home", home.string(), "--headless", "--once"}, saida, erros,
                                   std::chrono::seconds(120));
    EXPECT_EQ(outra.status, 0) << readText(erros);
    fs::remove_all(home);
}

}  // namespace
}  // namespace talvex::testing
