// Tables made by texts of the dialect and the catalogue the system probes.
#include <sqlite3.h>

#include "EmbeddedTestSupport.h"

namespace talvex::db::testing {
namespace {

class Ddl : public EmbeddedTest {};

TEST_F(Ddl, CreateTableWithDefaultsKeysAndAutoincrement) {
    run("CREATE TABLE \"DBA\".\"TBPEDIDOMFD\" (\"ID\" INTEGER NOT NULL DEFAULT AUTOINCREMENT, \"EMPRESA\" CHAR(3) NOT NULL, "
        "\"STATUS\" CHAR(1) NULL DEFAULT 'A', \"VALOR\" NUMERIC(15,2) NULL DEFAULT 0, \"DATA\" TIMESTAMP NULL DEFAULT CURRENT TIMESTAMP, "
        "PRIMARY KEY (\"ID\"))");
    run("INSERT INTO DBA.TBPEDIDOMFD (EMPRESA) VALUES ('001')");
    EXPECT_EQ(one("BEGIN INSERT INTO DBA.TBPEDIDOMFD (EMPRESA) VALUES ('002') SELECT @@IDENTITY END"), "2");
    EXPECT_EQ(rows("SELECT ID, EMPRESA, STATUS, VALOR, CASE WHEN DATA IS NULL THEN 'null' ELSE 'set' END FROM TBPEDIDOMFD ORDER BY ID"),
              (Rows{{"1", "001", "A", "0.00", "set"}, {"2", "002", "A", "0.00", "set"}}));
}

TEST_F(Ddl, AutoincrementInsideCompositeKey) {
    run("CREATE TABLE ITENS (EMPRESA CHAR(3) NOT NULL, SEQ INTEGER NOT NULL DEFAULT AUTOINCREMENT, PRIMARY KEY (EMPRESA, SEQ))");
    run("INSERT INTO ITENS (EMPRESA) VALUES ('001') INSERT INTO ITENS (EMPRESA) VALUES ('001') INSERT INTO ITENS (EMPRESA, SEQ) VALUES ('002', 10)");
    EXPECT_EQ(rows("SELECT EMPRESA, SEQ FROM ITENS ORDER BY SEQ"), (Rows{{"001", "1"}, {"001", "2"}, {"002", "10"}}));
}

// An autoincrement column that is not the key takes one more than the largest value from an index of
// its own, also in a file written before the index existed, and a dropped column takes it along.
TEST_F(Ddl, AutoincrementBesideTheKeyIsIndexed) {
    run("CREATE TABLE REGRA (ID INTEGER NOT NULL DEFAULT AUTOINCREMENT, EMPRESA CHAR(3) NOT NULL, V INTEGER)");
    run("INSERT INTO REGRA (EMPRESA) VALUES ('001') INSERT INTO REGRA (ID, EMPRESA) VALUES (40, '001') "
        "INSERT INTO REGRA (EMPRESA) VALUES ('002')");
    EXPECT_EQ(rows("SELECT ID, EMPRESA FROM REGRA ORDER BY ID"), (Rows{{"1", "001"}, {"40", "001"}, {"41", "002"}}));
    const std::string plano = "EXPLAIN QUERY PLAN SELECT MAX(ID) FROM REGRA";
    auto plain = [&](const std::string& sql) {
        sqlite3* db = nullptr;
        sqlite3_open((dir_ / "test.db").string().c_str(), &db);
        std::string out;
        sqlite3_exec(db, sql.c_str(), [](void* o, int n, char** v, char**) {
            for (int i = 0; i < n; ++i) *static_cast<std::string*>(o) += (v[i] ? v[i] : "") + std::string("|");
            return 0;
        }, &out, nullptr);
        sqlite3_close(db);
        return out;
    };
    EXPECT_NE(plain(plano).find("USING COVERING INDEX _sa_aix_REGRA_ID"), std::string::npos) << plain(plano);
    conn_.reset();
    plain("DROP INDEX _sa_aix_REGRA_ID");
    EXPECT_EQ(plain(plano).find("INDEX"), std::string::npos);
    reconnect();
    EXPECT_NE(plain(plano).find("USING COVERING INDEX _sa_aix_REGRA_ID"), std::string::npos) << plain(plano);
    run("ALTER TABLE REGRA DROP ID");
    EXPECT_EQ(rows("SELECT EMPRESA FROM REGRA ORDER BY 1"), (Rows{{"001"}, {"001"}, {"002"}}));
}

TEST_F(Ddl, GuardedCreateRunsOnce) {
    const std::string batch =
        "BEGIN IF NOT EXISTS(SELECT NULL FROM SYSTABLE WHERE TABLE_NAME = 'TBPEDIDOITEMMFD') BEGIN  CREATE TABLE \"DBA\".\"TBPEDIDOITEMMFD\" ("
        "\"EMPRESA\" CHAR(3) NOT NULL, \"PEDIDO\" CHAR(8) NOT NULL, \"ITEM\" INTEGER NOT NULL, PRIMARY KEY (\"EMPRESA\", \"PEDIDO\", \"ITEM\")) END END ";
    run(batch);
    run("INSERT INTO DBA.TBPEDIDOITEMMFD VALUES ('001', '0000001', 1)");
    run(batch);
    EXPECT_EQ(one("SELECT COUNT(*) FROM TBPEDIDOITEMMFD"), "1");
}

TEST_F(Ddl, CreateThenUseInSameBatch) {
    run("BEGIN CREATE TABLE NOVA (A INTEGER) INSERT INTO NOVA VALUES (1) INSERT INTO NOVA SELECT A + 1 FROM NOVA END");
    EXPECT_EQ(rows("SELECT A FROM NOVA ORDER BY A"), (Rows{{"1"}, {"2"}}));
}

TEST_F(Ddl, ForeignKeyEnforced) {
    run("CREATE TABLE PAI (K CHAR(2) NOT NULL PRIMARY KEY)");
    run("CREATE TABLE FILHO (K CHAR(2) NOT NULL PRIMARY KEY, P CHAR(2) NULL, FOREIGN KEY (P) REFERENCES PAI (K))");
    std::string e = errorOf("INSERT INTO FILHO VALUES ('01', 'xx')");
    EXPECT_NE(e.find("Foreign key"), std::string::npos) << e;
    run("INSERT INTO PAI VALUES ('xx') INSERT INTO FILHO VALUES ('01', 'XX')");
    EXPECT_EQ(one("SELECT COUNT(*) FROM FILHO"), "1");
}

TEST_F(Ddl, AlterIndexViewAndDrop) {
    run("CREATE TABLE A1 (K INTEGER NOT NULL PRIMARY KEY, N VARCHAR(10))");
    run("ALTER TABLE A1 ADD EXTRA NUMERIC(10,2) DEFAULT 1.5");
    run("CREATE INDEX IX_A1_N ON DBA.A1 (N)");
    run("INSERT INTO A1 (K, N) VALUES (1, 'x')");
    run("CREATE VIEW V_A1 AS SELECT K, EXTRA FROM A1 WHERE N = 'X'");
    EXPECT_EQ(rows("SELECT K, EXTRA FROM V_A1"), (Rows{{"1", "1.50"}}));
    run("DROP VIEW V_A1 DROP TABLE DBA.A1");
    EXPECT_EQ(one("SELECT COUNT(*) FROM SYSTABLE WHERE TABLE_NAME = 'A1'"), "0");
}

TEST_F(Ddl, TableMadeByAnotherConnectionIsSeen) {
    EXPECT_FALSE(errorOf("SELECT * FROM OUTRA").empty());
    {
        EmbeddedConnection other(dir_ / "test.db", "DBA");
        other.execute("CREATE TABLE OUTRA (A INTEGER) INSERT INTO OUTRA VALUES (5)");
    }
    EXPECT_EQ(one("SELECT A FROM OUTRA"), "5");
    EXPECT_EQ(rows("SELECT NULL FROM SYSTABLE WHERE TABLE_NAME = 'outra'").size(), 1u);
}

class Catalogue : public EmbeddedTest {
protected:
    void SetUp() override {
        EmbeddedTest::SetUp();
        loadSchema();
    }
};

TEST_F(Catalogue, TableProbesIgnoreCase) {
    EXPECT_EQ(rows("SELECT NULL FROM  SYSTABLE WHERE TABLE_NAME = 'TBGEREMPRESA'").size(), 1u);
    EXPECT_EQ(rows("SELECT NULL FROM  SYSTABLE WHERE TABLE_NAME = 'TbGerEmpresa'").size(), 1u);
    // An older database lacks the table: the probe finds no row.
    run("DROP TABLE DBA.TBVENPEDIDO_DOC_FISCAL");
    EXPECT_EQ(rows("SELECT TABLE_ID FROM SYSTABLE WHERE TABLE_NAME = 'TBVENPEDIDO_DOC_FISCAL' ").size(), 0u);
    EXPECT_EQ(one("SELECT CREATOR FROM SYS.SYSTABLE WHERE TABLE_NAME = 'TBGERSENHA'"), "1");
}

TEST_F(Catalogue, ColumnProbe) {
    auto probe = [&](const std::string& col, const std::string& table) {
        return rows("SELECT * FROM SYSCOLUMN \nWHERE COLUMN_NAME = '" + col + "' AND TABLE_ID = ( \n"
                    "SELECT TABLE_ID FROM SYSTABLE WHERE TABLE_NAME = '" + table + "') ").size();
    };
    EXPECT_EQ(probe("RAZAO_SOCIAL", "TBGEREMPRESA"), 1u);
    EXPECT_EQ(probe("ULTIMA_CONSULTA", "TBGEREMPRESA"), 0u);
    EXPECT_EQ(probe("razao_social", "tbgerempresa"), 1u);
}

TEST_F(Catalogue, PrimaryKeyColumnsInOrder) {
    EXPECT_EQ(rows("SELECT COLUMN_NAME FROM SYSCOLUMN\nWHERE TABLE_ID = (SELECT TABLE_ID FROM SYSTABLE WHERE TABLE_NAME = 'TbRecDocumento')\n"
                   "AND PKEY = 'Y' \nORDER BY COLUMN_ID"),
              (Rows{{"EMPRESA"}, {"CLIENTE"}, {"SERIE"}, {"NR_DOCUMENTO"}, {"PARCELA"}}));
    EXPECT_EQ(rows("SELECT COLUMN_NAME FROM SYSCOLUMN\nWHERE TABLE_ID = (SELECT TABLE_ID FROM SYSTABLE WHERE TABLE_NAME = 'TBGERSENHA')\n"
                   " AND SYSCOLUMN.COLUMN_NAME = 'NOME' \nORDER BY COLUMN_ID"),
              (Rows{{"NOME"}}));
}

TEST_F(Catalogue, DomainsWidthsAndScales) {
    EXPECT_EQ(rows("SELECT C.COLUMN_NAME, D.DOMAIN_NAME, C.WIDTH, C.SCALE, C.NULLS FROM SYSCOLUMN C JOIN SYSDOMAIN D ON D.DOMAIN_ID = C.DOMAIN_ID "
                   "JOIN SYSTABLE T ON T.TABLE_ID = C.TABLE_ID WHERE T.TABLE_NAME = 'TBCXALANCTO' ORDER BY C.COLUMN_ID"),
              (Rows{{"EMPRESA", "char", "3", "0", "N"},
                    {"CAIXA", "char", "3", "0", "N"},
                    {"DATA", "date", "4", "0", "N"},
                    {"CODIGO", "char", "5", "0", "N"},
                    {"HISTORICO", "varchar", "60", "0", "Y"},
                    {"VALOR_DH", "numeric", "15", "2", "Y"},
                    {"VALOR_CH", "numeric", "15", "2", "Y"},
                    {"COMPLEMENTO1", "varchar", "60", "0", "Y"},
                    {"COMPLEMENTO2", "varchar", "60", "0", "Y"},
                    {"DOCUMENTO", "varchar", "20", "0", "Y"},
                    {"ORIGEM", "char", "3", "0", "Y"},
                    {"USUARIO", "varchar", "20", "0", "Y"},
                    {"AMORTIZACAO", "numeric", "15", "2", "Y"},
                    {"EMPRESA_CCUSTO", "char", "3", "0", "Y"},
                    {"CODIGO_CCUSTO", "integer", "4", "0", "Y"},
                    {"EMPRESA_APL", "char", "3", "0", "Y"},
                    {"CODIGO_APL", "integer", "4", "0", "Y"},
                    {"ID_MOV_CCUSTO", "integer", "4", "0", "Y"},
                    {"ID_TRANSFERENCIA", "integer", "4", "0", "Y"},
                    {"ID_INTEGRACAO_CTB", "integer", "4", "0", "Y"},
                    {"CONTA_CTB", "integer", "4", "0", "Y"},
                    {"DATA_DIGITACAO", "timestamp", "8", "0", "Y"}}));
}

TEST_F(Catalogue, ObjectsListTablesAndProcedures) {
    EXPECT_EQ(rows("SELECT TYPE FROM dba.SYSOBJECTS WHERE NAME IN ('TBGEREMPRESA', 'CANCELA_ENTRADA') ORDER BY TYPE"),
              (Rows{{"P"}, {"U"}}));
}

TEST_F(Catalogue, LicenceScriptVersionAndCompanyProbe) {
    run("INSERT INTO DBA.TBGERLICENCA (ID_LICENCA, SCRIPT) VALUES (1, '005700')");
    EXPECT_EQ(one("SELECT SCRIPT FROM DBA.TBGERLICENCA "), "005700");
    run("INSERT INTO DBA.TBGERCIDADE (CODIGO, NOME, ESTADO) VALUES (4106902, 'Curitiba', 'PR')");
    run("INSERT INTO DBA.TBGEREMPRESA (CODIGO, RAZAO_SOCIAL, ENDERECO, BAIRRO, NR_ENDERECO, UF, CODIGO_CIDADE, CGC, INSC_ESTADUAL) "
        "VALUES ('001', 'Loja Um', 'Rua A', 'Centro', '10', 'PR', 4106902, '00.000.000/0001-00', 'ISENTO')");
    EXPECT_EQ(rows("SELECT RAZAO_SOCIAL,ENDERECO,BAIRRO,TBGEREMPRESA.UF,NR_ENDERECO,TBGERCIDADE.NOME AS CIDADE,CGC,INSC_ESTADUAL \n"
                   "FROM DBA.TBGEREMPRESA JOIN DBA.TBGERCIDADE ON TBGEREMPRESA.CODIGO_CIDADE = TBGERCIDADE.CODIGO \n"
                   "WHERE TBGEREMPRESA.CODIGO = '001'"),
              (Rows{{"Loja Um", "Rua A", "Centro", "PR", "10", "Curitiba", "00.000.000/0001-00", "ISENTO"}}));
    EXPECT_EQ(one("SELECT MAX(CODIGO) FROM DBA.TBGEREMPRESA"), "001");
}

}  // namespace
}  // namespace talvex::db::testing
