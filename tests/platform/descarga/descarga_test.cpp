// The unload utility: a script's query written as a dBASE III table, fields by the query's columns,
// the earlier table replaced only by a whole new one.
#include <gtest/gtest.h>

#include "platform/db/Database.h"
#include "platform/db/embedded/EmbeddedConnection.h"
#include "platform/dbase/TabelaDbf.h"
#include "platform/descarga/Descarga.h"
#include "support/Scripts.h"
#include "support/TempDir.h"

namespace talvex::descarga {
namespace {

using dbase::Campo;
using dbase::TipoCampo;

TEST(Descarga, TheScriptsQueryFileAndFormat) {
    const Script s = LeScript("SELECT A,\r\n B FROM T WHERE C = 'x;y'; \r\nOUTPUT TO \"/tmp/a b/SAIDA.DBF\" FORMAT DBASEIII \r\n");
    EXPECT_EQ(s.consulta, "SELECT A,\n B FROM T WHERE C = 'x;y'");
    EXPECT_EQ(s.arquivo, "/tmp/a b/SAIDA.DBF");
    EXPECT_EQ(s.formato, "DBASEIII");
    EXPECT_EQ(LeScript("select 1 as A;\noutput to \"X.DBF\" format dbaseiii").arquivo, "X.DBF");
    for (const char* ruim : {"SELECT 1", "OUTPUT TO \"X.DBF\" FORMAT DBASEIII", "SELECT 1;\nOUTPUT TO X.DBF FORMAT DBASEIII",
                             "SELECT 1;\nOUTPUT TO \"X.DBF\" FORMAT ASCII", "SELECT 1;\nOUTPUT TO \"X.DBF\" FORMAT DBASEIII\nSELECT 2"})
        EXPECT_THROW(LeScript(ruim), ErroDescarga) << ruim;
}

class DescargaBanco : public ::testing::Test {
protected:
    void SetUp() override {
        db::SetDatabaseEnvironment({dir.path(), dir / "odbc.ini"});
        auto c = db::openEmbedded(dir / "B.db", "DBA");
        c->execute("CREATE TABLE DBA.T (CODIGO CHAR(6) NOT NULL, NOME VARCHAR(60), VALOR NUMERIC(15,4), "
                   "QTD INTEGER, NASC DATE, LONGO LONG VARCHAR, PRIMARY KEY (CODIGO))");
        c->execute("INSERT INTO DBA.T VALUES ('000001', 'José D''Ávila', 1234.5678, 7, '1980/02/29', 'curto'), "
                   "('000002', NULL, NULL, NULL, NULL, 'um texto mais longo')");
        banco.AliasName = "Descarga";
        banco.DatabaseName = "B";
        banco.Open();
    }
    void TearDown() override {
        banco.Close();
        db::SetDatabaseEnvironment({});
    }
    test::TempDir dir;
    db::Database banco{"DatabaseDescarga"};
};

TEST_F(DescargaBanco, FieldsFollowTheQuerysColumnsAndRowsReadBack) {
    const Script s = LeScript("SELECT CODIGO, CAST(NOME AS VARCHAR(30)) AS NOME, CAST(VALOR AS NUMERIC(12,2)) AS "
                              "VALOR, CAST(QTD AS BIGINT) AS QTD, CAST(NASC AS DATETIME) AS NASC, LONGO, "
                              "CASE WHEN QTD IS NULL THEN 'N' ELSE 'S' END AS TEM FROM DBA.T ORDER BY CODIGO;\n"
                              "OUTPUT TO \"" + (dir / "SAIDA.DBF").string() + "\" FORMAT DBASEIII");
    EXPECT_EQ(Descarrega(banco, s), 2);
    dbase::LeituraDbf l(dir / "SAIDA.DBF");
    const std::vector<Campo> esperados{{"CODIGO", TipoCampo::Caractere, 6, 0}, {"NOME", TipoCampo::Caractere, 30, 0},
                                       {"VALOR", TipoCampo::Numero, 14, 2},    {"QTD", TipoCampo::Numero, 20, 0},
                                       {"NASC", TipoCampo::Data, 8, 0},        {"LONGO", TipoCampo::Caractere, 19, 0},
                                       {"TEM", TipoCampo::Caractere, 1, 0}};
    ASSERT_EQ(l.campos().size(), esperados.size());
    for (std::size_t i = 0; i < esperados.size(); ++i) {
        EXPECT_EQ(l.campos()[i].nome, esperados[i].nome);
        EXPECT_EQ(l.campos()[i].tipo, esperados[i].tipo) << esperados[i].nome;
        EXPECT_EQ(l.campos()[i].tamanho, esperados[i].tamanho) << esperados[i].nome;
        EXPECT_EQ(l.campos()[i].decimais, esperados[i].decimais) << esperados[i].nome;
    }
    ASSERT_EQ(l.linhas(), 2);
    using V = std::optional<std::string>;
    const std::vector<std::vector<V>> linhas{
        {"000001", "José D'Ávila", "1234.57", "7", "1980-02-29", "curto", "S"},
        {"000002", std::nullopt, std::nullopt, std::nullopt, std::nullopt, "um texto mais longo", "N"}};
    for (int r = 0; r < 2; ++r)
        for (std::size_t i = 0; i < esperados.size(); ++i)
            EXPECT_EQ(l.valor(r, esperados[i].nome), linhas[static_cast<std::size_t>(r)][i]) << r << " " << i;
}

// A query that fails, or a value the table cannot hold, leaves the earlier table whole and nothing
// beside it.
TEST_F(DescargaBanco, AFailingUnloadLeavesTheEarlierFile) {
    const std::string saida = "\nOUTPUT TO \"" + (dir / "SAIDA.DBF").string() + "\" FORMAT DBASEIII";
    Descarrega(banco, LeScript("SELECT CODIGO FROM DBA.T" + saida));
    const std::string antes = test::readText(dir / "SAIDA.DBF");
    EXPECT_ANY_THROW(Descarrega(banco, LeScript("SELECT CODIGO, SEM_COLUNA FROM DBA.T" + saida)));
    EXPECT_ANY_THROW(Descarrega(banco, LeScript("SELECT CODIGO, '日本' AS X FROM DBA.T" + saida)));
    EXPECT_THROW(Descarrega(banco, LeScript("SELECT CODIGO AS NOME_LONGO_DEMAIS FROM DBA.T" + saida)), ErroDescarga);
    EXPECT_EQ(test::readText(dir / "SAIDA.DBF"), antes);
    int arquivos = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        arquivos += !e.path().filename().string().starts_with("B.db");  // the database and its journal
    EXPECT_EQ(arquivos, 1);
}

}  // namespace
}  // namespace talvex::descarga
