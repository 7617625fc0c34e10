// Supplier-product links: which links the selection takes, the product and supplier copied first
// or not, the values of a new link, the update with and without the tax rules, the pair mode, and
// a failing link.
#include "forms/cadastros/ForProd.h"
#include "AlteradosFixture.h"
#include "support/Scripts.h"

namespace talvex::replication {
namespace {

using testing::kData;
using transfer::testing::Rows;

// Fixture for the supplier-product link step. The official database gets two suppliers registered
// on different dates and three products. It gets five company-001 links, of which only
// 000001/0000000A and 000002/0000000D pass the selection, plus one link for company 002. Product
// and client replication are switched on so the link step leaves product and supplier rows to
// their own steps. The calculation code and the link tax rules are enabled, and PADRAO is the
// default calculation code.
class ForProdTest : public testing::AlteradosFixture {
protected:
    void SetUp() override {
        AlteradosFixture::SetUp();
        // The two registration dates differ so that the date filters in
        // TheDatesNarrowToSuppliersAndProductsRegisteredSince can keep supplier 000002 and product
        // 0000000D apart from the older rows.
        run(oficial, "INSERT INTO DBA.TBUNICLIFORDADOS (CODIGO, NOME, DATA_CADASTRO) VALUES "
                     "('000001', 'Fornecedor 1', '2020/01/01'), ('000002', 'Fornecedor 2', '2024/03/10')");
        // The selection reaches TBUNICLIFORDADOS only through TBUNICLIFOR on company and code, so
        // each supplier needs its company-001 row here.
        run(oficial, "INSERT INTO DBA.TBUNICLIFOR (EMPRESA, CODIGO) VALUES ('001', '000001'), ('001', '000002')");
        // A active, B excluded, D registered recently; X is named by a link but not registered.
        run(oficial, "INSERT INTO DBA.TBESTPRODUTO (EMPRESA, CODIGO_INT, DESCRICAO, STATUS, DATA_CADASTRO) VALUES "
                     "('001', '0000000A', 'Tomada', 'A', '2020/01/01'), ('001', '0000000B', 'Inativo', 'E', '2020/01/01'), "
                     "('001', '0000000D', 'Novo', 'A', '2024/03/10')");
        // The taken link carries purchase data and approval that a new link never takes over.
        link("000001", "0000000A", "'A'", "CODIGO_CALC = 'C1', HOMOLOGADO = 'S', VALOR_ULT_COMPRA = 99.5, "
             "DATA_ULT_COMPRA = '2024/01/02', QTD_COMPRA_SEGUIDA = 7, CST_ICMS = '060', PERC_RED_BC_ICMS = 12.3456, "
             "ALIQUOTA_ICMS = NULL, OBSERVACAO_COMPLEMENTAR = 'd''água: \\n', UTILIZA_VALORES_APURACAO_ICMS = '', "
             "UTILIZA_VALORES_APURACAO_ICMS_ST = 'S', CSOSN = '', COD_ENQ = 'NULL', ALIQ_ICMS_DIFERENCIAL = 4.5");
        // This is the second link the selection keeps; its NULL calculation code is what tests the
        // PADRAO default on insert.
        link("000002", "0000000D", "'A'", "CODIGO_CALC = NULL");
        link("000001", "0000000B", "'A'", "CODIGO_CALC = NULL");  // excluded product
        link("000002", "0000000A", "'I'", "CODIGO_CALC = NULL");  // inactive link
        // The selection left-joins TBESTPRODUTO, so this link gets a NULL product status, and NULL
        // <> 'E' is not true, which drops it.
        link("000001", "0000000X", "'A'", "CODIGO_CALC = NULL");  // product not registered
        // The selection filters on EMPRESA = '001', so this company-002 row is never read.
        run(oficial, "INSERT INTO DBA.TBESTFOR_PROD (EMPRESA, FORNECEDOR, PRODUTO, STATUS) VALUES ('002', '000001', '0000000A', 'A')");
        ajustes.RepProduto = true;
        ajustes.RepCliente = true;
        ajustes.ExisteCodigoCalc = true;
        ajustes.UtilizaRegraicmsForProd = true;
        ajustes.CalculoPadrao = "PADRAO";
    }
    // Inserts the key columns with user ANA, then applies the caller's free SET list in a separate
    // UPDATE, so each link can carry any mix of columns. The status argument is written as given,
    // so callers pass it already quoted.
    void link(const char* fornecedor, const char* produto, const char* status, const std::string& resto) {
        run(oficial, std::string("INSERT INTO DBA.TBESTFOR_PROD (EMPRESA, FORNECEDOR, PRODUTO, USUARIO, STATUS) VALUES "
                                 "('001', '") + fornecedor + "', '" + produto + "', 'ANA', " + status + ")");
        run(oficial, std::string("UPDATE DBA.TBESTFOR_PROD SET ") + resto + " WHERE EMPRESA = '001' AND FORNECEDOR = '" +
                         fornecedor + "' AND PRODUTO = '" + produto + "'");
    }
    // Both arguments empty runs the whole step; a product and supplier pair runs pair mode for
    // that single link.
    copiador::ResultadoCopia replica(const std::string& produto = "", const std::string& fornecedor = "") {
        return ReplicaForProd(ctx, produto, fornecedor);
    }
    // Ordered by supplier then product so that comparisons against Rows literals do not depend on
    // read order.
    Rows links() { return rows(contingencia, "SELECT FORNECEDOR, PRODUTO FROM TBESTFOR_PROD ORDER BY 1, 2"); }
};

TEST_F(ForProdTest, ActiveLinksOfRegisteredProductsArriveAsNewLinks) {
    const copiador::ResultadoCopia r = replica();
    EXPECT_TRUE(r.ok()) << r.primeiroErro;
    // Five company-001 links minus the excluded product, the inactive link and the unregistered
    // product leaves 2. In the row check below, the source's purchase data, HOMOLOGADO S and
    // quantity 7 come out as defaults. ALIQUOTA_ICMS NULL becomes 0.0000, while an empty CSOSN and
    // the literal text 'NULL' in COD_ENQ both become NULL.
    EXPECT_EQ(r.lidos, 2);
    EXPECT_EQ(links(), (Rows{{"000001", "0000000A"}, {"000002", "0000000D"}}));
    // Purchase data, approval and status are a new link's own; the rules arrive as written.
    EXPECT_EQ(rows(contingencia, "SELECT USUARIO, DATA_ULT_COMPRA, VALOR_ULT_COMPRA, FRETE_ULT_COMPRA, PRAZO_ULT_COMPRA, "
                                 "DATA_ENTRADA, HOMOLOGADO, QTD_COMPRA_SEGUIDA, STATUS, CODIGO_CALC, CST_ICMS, "
                                 "PERC_RED_BC_ICMS, ALIQUOTA_ICMS, OBSERVACAO_COMPLEMENTAR, UTILIZA_VALORES_APURACAO_ICMS, "
                                 "UTILIZA_VALORES_APURACAO_ICMS_ST, CSOSN, COD_ENQ, ALIQ_ICMS_DIFERENCIAL "
                                 "FROM TBESTFOR_PROD WHERE FORNECEDOR = '000001'"),
              (Rows{{"ANA", "NULL", "0.0000", "0.0000", "NULL", "NULL", "N", "0", "A", "C1", "060", "12.3456", "0.0000",
                     "d'água: \n", "", "S", "NULL", "NULL", "4.5000"}}));
    // A source without a calculation code takes the default one.
    EXPECT_EQ(one(contingencia, "SELECT CODIGO_CALC FROM TBESTFOR_PROD WHERE FORNECEDOR = '000002'"), "PADRAO");
    EXPECT_EQ(LabelInfoCad.caption(), "Replicado com SUCESSO");
    // The bar's maximum is back to 0 once the step has finished.
    EXPECT_EQ(ProgressBarRepCad.max(), 0);
    // The three left joins keep a link whose product or supplier has no row, and the WHERE clause
    // then filters on link status A and product status not E.
    EXPECT_EQ(QueryForProd.SQL().Text(),
              "SELECT UTILIZA_VALORES_APURACAO_ICMS_ST as UTIL_VLR_APUST,TBESTFOR_PROD.*  FROM dba.TBESTFOR_PROD \r\n"
              "LEFT OUTER JOIN dba.TBESTPRODUTO ON TBESTPRODUTO.EMPRESA = TBESTFOR_PROD.EMPRESA AND "
              "TBESTPRODUTO.CODIGO_INT = TBESTFOR_PROD.PRODUTO \r\n"
              "LEFT OUTER JOIN dba.TBUNICLIFOR ON TBUNICLIFOR.EMPRESA = TBESTFOR_PROD.EMPRESA AND "
              "TBUNICLIFOR.CODIGO = TBESTFOR_PROD.FORNECEDOR \r\n"
              "LEFT OUTER JOIN dba.TBUNICLIFORDADOS ON TBUNICLIFORDADOS.CODIGO = TBUNICLIFOR.CODIGO \r\n"
              "WHERE TBESTFOR_PROD.EMPRESA = '001' \r\n and TBESTFOR_PROD.status = 'A' AND TBESTPRODUTO.STATUS <> 'E' \r\n");
    // A run with no failing link writes no log line.
    EXPECT_TRUE(log().empty());
    // The product and supplier of a link have their own steps here: neither was copied.
    EXPECT_EQ(one(contingencia, "SELECT COUNT(*) FROM TBESTPRODUTO"), "0");
    EXPECT_EQ(one(contingencia, "SELECT COUNT(*) FROM TBUNICLIFORDADOS"), "0");

    // Nothing changes on a second run; with the update asked, present links are rewritten.
    EXPECT_EQ(replica().ignorados, 2);
    // The first rerun finds both links present and ignores them; with AtualizaForProd set, the
    // same two links count as copied.
    ajustes.AtualizaForProd = true;
    EXPECT_EQ(replica().copiados, 2);
    EXPECT_EQ(links(), (Rows{{"000001", "0000000A"}, {"000002", "0000000D"}}));
}

// Each case sets the supplier date, the product date or both. The expected rows show that each
// date keeps only links whose supplier or product was registered since, and that both together
// keep their intersection.
TEST_F(ForProdTest, TheDatesNarrowToSuppliersAndProductsRegisteredSince) {
    struct Caso {
        bool cliente, produto;
        Rows esperado;
    };
    // This extra link pairs the old supplier with the new product, so the product-only case can be
    // told apart from the supplier-only one.
    link("000001", "0000000D", "'A'", "CODIGO_CALC = NULL");
    for (const Caso& caso : {Caso{true, false, {{"000002", "0000000D"}}},
                             Caso{false, true, {{"000001", "0000000D"}, {"000002", "0000000D"}}},
                             Caso{true, true, {{"000002", "0000000D"}}}}) {
        // Emptying the contingency links before each case makes each result reflect only that
        // case's selection rather than earlier inserts.
        run(contingencia, "DELETE FROM TBESTFOR_PROD");
        ajustes.DataVerCli = caso.cliente ? std::optional(kData) : std::nullopt;
        ajustes.DataVerProd = caso.produto ? std::optional(kData) : std::nullopt;
        EXPECT_TRUE(replica().ok());
        EXPECT_EQ(links(), caso.esperado) << caso.cliente << caso.produto;
    }
}

// With product and client replication off, pair mode itself copies the link's product and supplier
// into the contingency database before writing the link.
TEST_F(ForProdTest, ProductAndSupplierAreCopiedFirstUnlessTheirStepsDoIt) {
    ajustes.RepProduto = false;
    ajustes.RepCliente = false;
    const copiador::ResultadoCopia r = replica("0000000A", "000001");
    EXPECT_TRUE(r.ok()) << r.primeiroErro;
    EXPECT_EQ(links(), (Rows{{"000001", "0000000A"}}));
    EXPECT_EQ(rows(contingencia, "SELECT CODIGO_INT FROM TBESTPRODUTO"), (Rows{{"0000000A"}}));
    EXPECT_EQ(rows(contingencia, "SELECT CODIGO FROM TBUNICLIFORDADOS"), (Rows{{"000001"}}));
    // Pair mode shows no progress.
    EXPECT_EQ(LabelInfoCad.caption(), "");
}

// 000001 has no official link to 0000000D in this fixture, so nothing is read and pair mode leaves
// the caption empty.
TEST_F(ForProdTest, APairWithoutAnOfficialLinkWritesNothing) {
    const copiador::ResultadoCopia r = replica("0000000D", "000001");
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r.lidos, 0);
    EXPECT_TRUE(links().empty());
    EXPECT_EQ(LabelInfoCad.caption(), "");
}

// With the tax rules off, the insert lists only the fixed columns plus codigo_calc, so CST_ICMS
// and PERC_RED_BC_ICMS stay NULL.
TEST_F(ForProdTest, WithoutTheTaxRulesOnlyStatusAndCalculationCodeAreWritten) {
    ajustes.UtilizaRegraicmsForProd = false;
    EXPECT_TRUE(replica("0000000A", "000001").ok());
    EXPECT_EQ(rows(contingencia, "SELECT CODIGO_CALC, CST_ICMS, PERC_RED_BC_ICMS FROM TBESTFOR_PROD"),
              (Rows{{"C1", "NULL", "NULL"}}));
    // The trace file holds the batch just run, with triggers switched off before the statement and
    // on again after it.
    EXPECT_EQ(traco("VexFCForProd.txt"),
              "BEGIN   SET OPTION DBA.FIRE_TRIGGERS = 'OFF' END \r\nBEGIN \r\nINSERT INTO dba.TBESTFOR_PROD\r\n"
              "(EMPRESA,PRODUTO,FORNECEDOR,USUARIO,DATA_ULT_COMPRA,VALOR_ULT_COMPRA,FRETE_ULT_COMPRA,PRAZO_ULT_COMPRA,"
              "DATA_ENTRADA,HOMOLOGADO,QTD_COMPRA_SEGUIDA,STATUS\r\n,codigo_calc\r\n)\r\nVALUES\r\n"
              "('001','0000000A','000001','ANA',NULL,0,0,NULL,NULL,'N',0,'A','C1')\r\nEND \r\n"
              "BEGIN   SET OPTION DBA.FIRE_TRIGGERS = 'ON' END \r\n");

    // The update: an empty source code is NULL here, not the default.
    run(oficial, "UPDATE DBA.TBESTFOR_PROD SET STATUS = 'I', CODIGO_CALC = '', CST_ICMS = '090'");
    // The contingency CST_ICMS is changed so the update can be seen leaving it alone when the tax
    // rules are off.
    run(contingencia, "UPDATE TBESTFOR_PROD SET CST_ICMS = '010'");
    ajustes.AtualizaForProd = true;
    // The update writes only codigo_calc and STATUS. Unlike the insert, the source's empty
    // calculation code becomes NULL rather than PADRAO, and HOMOLOGADO keeps its N.
    EXPECT_TRUE(replica("0000000A", "000001").ok());
    EXPECT_EQ(rows(contingencia, "SELECT STATUS, CODIGO_CALC, CST_ICMS, HOMOLOGADO FROM TBESTFOR_PROD"),
              (Rows{{"I", "NULL", "010", "N"}}));
    // The trace now holds the update batch, replacing the earlier insert batch.
    EXPECT_EQ(traco("VexFCForProd.txt"),
              "BEGIN\r\n BEGIN SET OPTION DBA.FIRE_TRIGGERS = 'OFF' END \r\n   BEGIN  \r\n"
              "     UPDATE dba.TBESTFOR_PROD SET \r\n       codigo_calc = NULL,\r\n       STATUS = 'I'\r\n"
              "     WHERE EMPRESA = '001' AND FORNECEDOR = '000001' AND PRODUTO = '0000000A'\r\n   END \r\n"
              " BEGIN   SET OPTION DBA.FIRE_TRIGGERS = 'ON' END \r\nEND\r\n");
}

// With the tax rules on, the update copies CST_ICMS, COMPOE_TOTAL_NF, GERA_OBS_LANC_FISCAIS and a
// NULL CODIGO_CALC. It keeps the contingency GERA_OUTRAS_OBRIG_TRIB, USUARIO and VALOR_ULT_COMPRA,
// and PERC_RED_BC_ICMS stays at the 12.3456 the first copy wrote.
TEST_F(ForProdTest, TheFullUpdateRewritesTheRulesButNotPurchaseDataOrOtherObligations) {
    EXPECT_TRUE(replica("0000000A", "000001").ok());
    run(oficial, "UPDATE DBA.TBESTFOR_PROD SET CST_ICMS = '090', GERA_OUTRAS_OBRIG_TRIB = 'S', COMPOE_TOTAL_NF = NULL, "
                 "GERA_OBS_LANC_FISCAIS = '', USUARIO = 'BIA', CODIGO_CALC = NULL");
    // These contingency values are the ones the update must not overwrite.
    run(contingencia, "UPDATE TBESTFOR_PROD SET GERA_OUTRAS_OBRIG_TRIB = 'N', VALOR_ULT_COMPRA = 10");
    ajustes.AtualizaForProd = true;
    const copiador::ResultadoCopia r = replica("0000000A", "000001");
    EXPECT_TRUE(r.ok()) << r.primeiroErro;
    EXPECT_EQ(rows(contingencia, "SELECT CST_ICMS, GERA_OUTRAS_OBRIG_TRIB, COMPOE_TOTAL_NF, GERA_OBS_LANC_FISCAIS, "
                                 "USUARIO, CODIGO_CALC, VALOR_ULT_COMPRA, PERC_RED_BC_ICMS FROM TBESTFOR_PROD"),
              (Rows{{"090", "N", "NULL", "", "ANA", "NULL", "10.0000", "12.3456"}}));
}

TEST_F(ForProdTest, AFailingLinkEndsTheStepWithOneLogLine) {
    // The contingency database keeps shorter user names: the second link's does not fit, the first
    // is written and the step ends there.
    std::string tabela = test::readText(std::filesystem::path(TALVEX_FIXTURES_DIR) / "schema" / "business.sql");
    // The schema script is cut from the TBESTFOR_PROD CREATE statement up to the next batch
    // separator line.
    tabela = tabela.substr(tabela.find("CREATE TABLE \"DBA\".\"TBESTFOR_PROD\""));
    tabela = tabela.substr(0, tabela.find("\ngo"));
    // The length 21 is the character count of "USUARIO" VARCHAR(20) with its quotes, so exactly
    // that text is replaced by a 5-character column.
    tabela.replace(tabela.find("\"USUARIO\" VARCHAR(20)"), 21, "\"USUARIO\" VARCHAR(5)");
    run(contingencia, "DROP TABLE DBA.TBESTFOR_PROD");
    run(contingencia, tabela);
    // ANABELA has 7 characters and does not fit in 5, while ANA does, so 000001/0000000A, which
    // comes first in this run, is written before the failing link.
    run(oficial, "UPDATE DBA.TBESTFOR_PROD SET USUARIO = 'ANABELA' WHERE PRODUTO = '0000000D'");
    const copiador::ResultadoCopia r = replica();
    EXPECT_FALSE(r.ok());
    // A failing link stops the step and sets interrompida, rather than skipping the link and going
    // on.
    EXPECT_TRUE(r.interrompida);
    EXPECT_EQ(links(), (Rows{{"000001", "0000000A"}}));
    ASSERT_EQ(log().size(), 1u);
    EXPECT_NE(log()[0].find("For/Prod"), std::string::npos) << log()[0];
    EXPECT_NE(log()[0].find("0000000D"), std::string::npos) << log()[0];
    EXPECT_EQ(LabelInfoCad.caption(), "Replicado com FALHAS (ver log de execução)");
    // The failing batch stays in the trace.
    EXPECT_NE(traco("VexFCForProd.txt").find("'0000000D'"), std::string::npos);
}

// Dropping the contingency product table makes pair mode's own product copy fail. The link is then
// not written, and only the product copy's log line appears.
TEST_F(ForProdTest, ALinkWhoseProductCannotBeCopiedIsNotWrittenAndLoggedOnce) {
    ajustes.RepProduto = false;
    run(contingencia, "DROP TABLE DBA.TBESTPRODUTO");
    const copiador::ResultadoCopia r = replica("0000000A", "000001");
    EXPECT_FALSE(r.ok());
    EXPECT_TRUE(links().empty());
    EXPECT_EQ(log().size(), 1u);  // the product copy's own line
}

}  // namespace
}  // namespace talvex::replication
