// The single product copy: skip rules, the insert with its lookups, grid and stock places, the
// update column by column, exact values, and a failing batch that writes nothing.
#include <fstream>
#include <sstream>

#include "ProdutoFixture.h"

namespace talvex::transfer::testing {
namespace {

// Seeds only the official database: one product 00000001 with its measure, group, subgroup, brand,
// two colours, two grid rows and one stock place. The contingency database stays empty, so the
// first copy in each test takes the insert path and a second copy takes the update path.
class ProdutoTest : public ProdutoFixture {
protected:
    void SetUp() override {
        ProdutoFixture::SetUp();
        run(oficial, "INSERT INTO DBA.TBESTMEDIDA (CODIGO, DESCRICAO, ABREVIATURA, USUARIO) VALUES ('UN', 'Unidade', 'un', 'ana')");
        run(oficial, "INSERT INTO DBA.TBESTGRUPO (EMPRESA, CODIGO, DESCRICAO, USUARIO) VALUES ('001', 'G1', 'Grupo 1', 'ana')");
        run(oficial, "INSERT INTO DBA.TBESTSUBGRUPO (EMPRESA, GRUPO, CODIGO, DESCRICAO, USUARIO) VALUES "
                     "('001', 'G1', 'S1', 'Sub 1', 'ana')");
        run(oficial, "INSERT INTO DBA.TBESTMARCA (CODIGO, DESCRICAO, ORIGEM, USUARIO) VALUES ('M1', 'Marca 1', '0', 'ana')");
        run(oficial, "INSERT INTO DBA.TBESTCOR (CODIGO, DESCRICAO, USUARIO) VALUES ('AZ', 'Azul', 'ana'), ('VD', 'Verde', 'ana')");
        // POSSUI_GRADE is 'N' and FAMILIA is NULL. The grid tests below depend on the 'N', and
        // UpdateOverwritesColumnByColumn relies on the family starting empty.
        run(oficial, "INSERT INTO DBA.TBESTPRODUTO (EMPRESA, CODIGO_INT, DESCRICAO, DESCRICAO_FISCAL, GRUPO, SUBGRUPO, "
                     "MARCA, MEDIDA, MEDIDA_ENTRADA, POSSUI_GRADE, PESO_KG, CUSTO_PRODUTO, CUSTO_PRODUTO_CTB, FAMILIA, "
                     "STATUS, CARACTERISTICA) VALUES ('001', '00000001', 'Tomada 10A', 'TOMADA FISCAL', 'G1', 'S1', 'M1', "
                     "'UN', 'UN', 'N', 1.250, 10.5, 11.5, NULL, 'A', 'Branca')");
        // The barcode '789' of the AZ row is what AFailingInsertBatchWritesNothing makes collide.
        // The VD row has no barcode, so a unique barcode index does not stop it.
        run(oficial, "INSERT INTO DBA.TBESTGRADE (EMPRESA, PRODUTO, COR, TAMANHO, EXCLUIDO, ESTOQUE_ORIGEM, CODIGO_BARRA) "
                     "VALUES ('001', '00000001', 'AZ', 'P', 'N', 5, '789'), ('001', '00000001', 'VD', 'M', 'N', 7, NULL)");
        run(oficial, "INSERT INTO DBA.TBESTALMOX (EMPRESA, CODIGO, DESCRICAO) VALUES ('001', 1, 'Loja')");
        // This is the only stock place, for AZ/P in store 1 with stock 5 and ORDEM 1.
        // AFailingUpdateKeepsItsBatchInTheTrace builds its clash on that ORDEM.
        run(oficial, "INSERT INTO DBA.TBESTPRODUTO_ALMOX (EMPRESA, ALMOX, PRODUTO, COR, TAMANHO, ESTOQUE_ORIGEM, "
                     "LOCALIZACAO_FISICA, USUARIO, STATUS, ORDEM) VALUES ('001', 1, '00000001', 'AZ', 'P', 5, 'A1', 'ana', 'A', 1)");
    }
};

// The rows are written under company 005 in the contingency database, while the lookups keep their
// codes. ReplicarAlm is on, so the stock place keeps its 5;
// StockPlacesWithoutReplicarAlmGetNoStock shows 0.000 without it.
TEST_F(ProdutoTest, InsertsTheProductWithItsLookupsGridAndStockPlacesUnderTheDestinationCompany) {
    SisEmpresaDestino = "005";
    ajustes.ReplicarAlm = true;
    const ResultadoCopia r = copia("00000001");
    EXPECT_TRUE(r.ok()) << r.primeiroErro;
    EXPECT_EQ(r.copiados, 1);
    EXPECT_EQ(rows(contingencia, "SELECT EMPRESA, CODIGO_INT, DESCRICAO, DESCRICAO_FISCAL, GRUPO, PESO_KG FROM TBESTPRODUTO"),
              (Rows{{"005", "00000001", "Tomada 10A", "TOMADA FISCAL", "G1", "1.250"}}));
    EXPECT_EQ(rows(contingencia, "SELECT EMPRESA, CODIGO FROM TBESTGRUPO"), (Rows{{"005", "G1"}}));
    EXPECT_EQ(rows(contingencia, "SELECT EMPRESA, GRUPO, CODIGO FROM TBESTSUBGRUPO"), (Rows{{"005", "G1", "S1"}}));
    EXPECT_EQ(conta(contingencia, "TBESTMEDIDA"), 1);  // MEDIDA and MEDIDA_ENTRADA name the same code: one insert
    EXPECT_EQ(conta(contingencia, "TBESTMARCA"), 1);
    // The grid of a product whose POSSUI_GRADE is not "S" is copied all the same.
    EXPECT_EQ(rows(contingencia, "SELECT EMPRESA, PRODUTO, COR, TAMANHO, USUARIO, ESTOQUE_ORIGEM, CODIGO_BARRA "
                                 "FROM TBESTGRADE ORDER BY COR"),
              (Rows{{"005", "00000001", "AZ", "P", "ZUL", "5.000", "789"}, {"005", "00000001", "VD", "M", "ZUL", "7.000", "NULL"}}));
    // Colours arrive with the user REPLICA, while grid rows arrive with ZUL.
    EXPECT_EQ(rows(contingencia, "SELECT CODIGO, DESCRICAO, USUARIO FROM TBESTCOR ORDER BY 1"),
              (Rows{{"AZ", "Azul", "REPLICA"}, {"VD", "Verde", "REPLICA"}}));
    EXPECT_EQ(rows(contingencia, "SELECT EMPRESA, ALMOX, ESTOQUE_ORIGEM FROM TBESTPRODUTO_ALMOX"), (Rows{{"005", "1", "5.000"}}));
}

// reprocessando is the second argument of copia, the registers run. atualizar sets ProdAtualizar,
// novos sets RepProduto, and presente says whether the contingency database already has the
// product as 'Velho'.
struct PuloCase {
    const char* name;
    bool reprocessando, atualizar, novos, presente;
    const char* esperado;  // "inserido", "atualizado" or "intocado"
};
// This lets gtest print a case by its name instead of its bytes.
void PrintTo(const PuloCase& c, std::ostream* os) { *os << c.name; }
class Pulo : public ProdutoFixture, public ::testing::WithParamInterface<PuloCase> {};

// An inserted or an updated product both end with the description 'Novo'. An untouched one keeps
// 'Velho', or has no row at all, which one() reports as "<no row>". Only untouched cases count
// zero copies.
TEST_P(Pulo, TheRegistersRunSkipsByItsCheckBoxes) {
    const PuloCase& c = GetParam();
    run(oficial, "INSERT INTO DBA.TBESTPRODUTO (EMPRESA, CODIGO_INT, DESCRICAO, POSSUI_GRADE) VALUES ('001', '00000002', 'Novo', 'N')");
    if (c.presente)
        run(contingencia, "INSERT INTO DBA.TBESTPRODUTO (EMPRESA, CODIGO_INT, DESCRICAO) VALUES ('001', '00000002', 'Velho')");
    ajustes.ProdAtualizar = c.atualizar;
    ajustes.RepProduto = c.novos;
    const ResultadoCopia r = copia("00000002", c.reprocessando);
    EXPECT_TRUE(r.ok()) << r.primeiroErro;
    const std::string agora = one(contingencia, "SELECT DESCRICAO FROM TBESTPRODUTO WHERE CODIGO_INT = '00000002'");
    const std::string esperado = c.esperado;
    EXPECT_EQ(agora, esperado == "intocado" ? (c.presente ? "Velho" : "<no row>") : "Novo");
    EXPECT_EQ(r.copiados, esperado == "intocado" ? 0 : 1);
}

// On a rerun the boxes decide. For example, RerunUpdateNotNewMissing has ProdAtualizar on but
// RepProduto off and no product present, so nothing is written and copiados is 0. A copy by hand
// ignores the boxes: ByHandPresent updates even with ProdAtualizar off.
const PuloCase kPulos[] = {
    {"RerunNoUpdatePresent", true, false, false, true, "intocado"},
    {"RerunNoUpdateMissing", true, false, false, false, "inserido"},
    {"RerunUpdateNotNewMissing", true, true, false, false, "intocado"},
    {"RerunUpdateNotNewPresent", true, true, false, true, "atualizado"},
    {"RerunUpdateNewMissing", true, true, true, false, "inserido"},
    {"ByHandPresent", false, false, false, true, "atualizado"},
    {"ByHandMissing", false, true, false, false, "inserido"},
};
INSTANTIATE_TEST_SUITE_P(Produto, Pulo, ::testing::ValuesIn(kPulos), [](const auto& i) { return std::string(i.param.name); });

// An unknown code still counts as ok; it is tallied in ignorados and writes no row.
TEST_F(ProdutoTest, AProductMissingInTheOfficialDatabaseWritesNothing) {
    const ResultadoCopia r = copia("99999999");
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r.ignorados, 1);
    EXPECT_EQ(conta(contingencia, "TBESTPRODUTO"), 0);
}

// A lookup the contingency database has is not copied again; one the official database lacks too
// writes nothing, and the product still goes in (no foreign key decides otherwise here).
TEST_F(ProdutoTest, LookupsPresentOrMissingEverywhere) {
    // Brand M1 already exists in the contingency database with another description, and that
    // description must survive. Packaging 'XX' has no row in either database.
    run(contingencia, "INSERT INTO DBA.TBESTMARCA (CODIGO, DESCRICAO, USUARIO) VALUES ('M1', 'Marca velha', 'zé')");
    run(oficial, "UPDATE DBA.TBESTPRODUTO SET EMBALAGEM = 'XX'");
    copia("00000001");
    EXPECT_EQ(rows(contingencia, "SELECT DESCRICAO FROM TBESTMARCA"), (Rows{{"Marca velha"}}));
    EXPECT_EQ(conta(contingencia, "TBESTEMBALAGEM"), 0);
    EXPECT_EQ(one(contingencia, "SELECT EMBALAGEM FROM TBESTPRODUTO"), "XX");
}

TEST_F(ProdutoTest, StockPlacesWithoutReplicarAlmGetNoStock) {
    copia("00000001");
    EXPECT_EQ(rows(contingencia, "SELECT ESTOQUE_ORIGEM FROM TBESTPRODUTO_ALMOX"), (Rows{{"0.000"}}));
}

// igual sets DescricaoFiscalIgualDescricao and naoAtualiza sets NaoAtualizacaoDescFiscal. The
// expected texts are read after the insert and after an update that starts from 'VELHA'.
struct FiscalCase {
    const char* name;
    bool igual, naoAtualiza;
    const char* inserida;   // DESCRICAO_FISCAL of a new product
    const char* atualizada; // after the update of one that had "VELHA"
};
void PrintTo(const FiscalCase& c, std::ostream* os) { *os << c.name; }
class Fiscal : public ProdutoTest, public ::testing::WithParamInterface<FiscalCase> {};

TEST_P(Fiscal, FiscalDescriptionSettings) {
    const FiscalCase& c = GetParam();
    ajustes.DescricaoFiscalIgualDescricao = c.igual;
    ajustes.NaoAtualizacaoDescFiscal = c.naoAtualiza;
    copia("00000001");
    EXPECT_EQ(one(contingencia, "SELECT DESCRICAO_FISCAL FROM TBESTPRODUTO"), c.inserida);
    // Setting 'VELHA' makes a skipped update visible, because the official value differs.
    run(contingencia, "UPDATE DBA.TBESTPRODUTO SET DESCRICAO_FISCAL = 'VELHA'");
    copia("00000001");
    EXPECT_EQ(one(contingencia, "SELECT DESCRICAO_FISCAL FROM TBESTPRODUTO"), c.atualizada);
}

// In DescriptionWins both boxes are on, and the update still writes the description. The
// description setting outranks the no-update box.
const FiscalCase kFiscais[] = {
    {"Own", false, false, "TOMADA FISCAL", "TOMADA FISCAL"},
    {"Description", true, false, "Tomada 10A", "Tomada 10A"},
    {"NotUpdated", false, true, "TOMADA FISCAL", "VELHA"},
    {"DescriptionWins", true, true, "Tomada 10A", "Tomada 10A"},
};
INSTANTIATE_TEST_SUITE_P(Produto, Fiscal, ::testing::ValuesIn(kFiscais), [](const auto& i) { return std::string(i.param.name); });

TEST_F(ProdutoTest, UpdateOverwritesColumnByColumnWithItsEmptyAndNullRules) {
    copia("00000001");
    // The contingency row gets values that differ from the official ones, so a column the update
    // leaves alone shows its old value.
    run(contingencia, "UPDATE DBA.TBESTPRODUTO SET FAMILIA = 'F9', STATUS = 'I', CUSTO_PRODUTO = 1, CUSTO_PRODUTO_CTB = 2");
    run(oficial, "UPDATE DBA.TBESTPRODUTO SET DESCRICAO = '', DESCRICAO_FISCAL = '', PESO_KG = NULL, FAMILIA = '', "
                 "STATUS = '', CUSTO_PRODUTO = 20, CUSTO_PRODUTO_CTB = 30");
    const auto linha = [&] {
        return rows(contingencia, "SELECT DESCRICAO, DESCRICAO_FISCAL, PESO_KG, FAMILIA, STATUS, CUSTO_PRODUTO, "
                                  "CUSTO_PRODUTO_CTB FROM TBESTPRODUTO");
    };
    EXPECT_TRUE(copia("00000001").ok());
    // An empty description stays a text; an empty fiscal description is NULL; a null weight is 0;
    // an empty family or status leaves the column alone; costs only with their boxes.
    EXPECT_EQ(linha(), (Rows{{"", "NULL", "0.000", "F9", "I", "1.0000", "2.0000"}}));
    // AtualizaDadosCusto alone moves CUSTO_PRODUTO from 1 to 20 but leaves CUSTO_PRODUTO_CTB at 2.
    // The CTB cost needs DadosCustoCTB as well, and then it becomes 30.
    ajustes.AtualizaDadosCusto = true;
    copia("00000001");
    EXPECT_EQ(linha()[0][5], "20.0000");
    EXPECT_EQ(linha()[0][6], "2.0000");
    ajustes.DadosCustoCTB = true;
    copia("00000001");
    EXPECT_EQ(linha()[0][6], "30.0000");
}

TEST_F(ProdutoTest, UpdateAddsTheMissingGridRowsOfAGridProductAndTheMissingStockPlaces) {
    copia("00000001");
    run(contingencia, "DELETE FROM DBA.TBESTGRADE WHERE COR = 'VD'");
    // The changed stock of 99 on the remaining AZ row shows that rows already present are not
    // rewritten.
    run(contingencia, "UPDATE DBA.TBESTGRADE SET ESTOQUE_ORIGEM = 99");
    run(contingencia, "DELETE FROM DBA.TBESTPRODUTO_ALMOX");
    copia("00000001");  // POSSUI_GRADE is "N": no grid row added
    EXPECT_EQ(conta(contingencia, "TBESTGRADE"), 1);
    // The stock place is added back as active. With AtualizarEstoqueCMP off it gets no stock, so
    // 0.000.
    EXPECT_EQ(rows(contingencia, "SELECT STATUS, ESTOQUE_ORIGEM FROM TBESTPRODUTO_ALMOX"), (Rows{{"A", "0.000"}}));
    run(oficial, "UPDATE DBA.TBESTPRODUTO SET POSSUI_GRADE = 'S'");
    // With the box on, the re-added stock place carries the official 5.000. The re-added VD grid
    // row still gets 0.000 and EXCLUIDO 'N'.
    ajustes.AtualizarEstoqueCMP = true;
    run(contingencia, "DELETE FROM DBA.TBESTPRODUTO_ALMOX");
    EXPECT_TRUE(copia("00000001").ok());
    EXPECT_EQ(rows(contingencia, "SELECT COR, ESTOQUE_ORIGEM, EXCLUIDO FROM TBESTGRADE ORDER BY COR"),
              (Rows{{"AZ", "99.000", "N"}, {"VD", "0.000", "N"}}));  // present rows untouched, none twice
    EXPECT_EQ(rows(contingencia, "SELECT ESTOQUE_ORIGEM FROM TBESTPRODUTO_ALMOX"), (Rows{{"5.000"}}));
}

TEST_F(ProdutoTest, ValuesArriveExactlyOnBothPaths) {
    // The text mixes a quote, an accent, the word NULL in double quotes and backslashes, all of
    // which the copy must carry unchanged.
    const std::string texto = "D'Ávila: \"NULL\" C:\\temp\\new \\\\srv";
    // Builds an SQL literal by doubling each single quote and each backslash. For example, D'Á
    // becomes 'D''Á'.
    auto literal = [](const std::string& s) {
        std::string l = "'";
        for (char ch : s) {
            l += ch;
            if (ch == '\'' || ch == '\\') l += ch;
        }
        return l + "'";
    };
    // CODIGO_REFERENCIA holds the four-letter text NULL, not a null value.
    run(oficial, "UPDATE DBA.TBESTPRODUTO SET DESCRICAO = " + literal(texto) + ", CODIGO_REFERENCIA = 'NULL'");
    copia("00000001");
    EXPECT_EQ(rows(contingencia, "SELECT DESCRICAO, CODIGO_REFERENCIA FROM TBESTPRODUTO"), (Rows{{texto, "NULL"}}));
    run(contingencia, "UPDATE DBA.TBESTPRODUTO SET DESCRICAO = 'x', CODIGO_REFERENCIA = NULL");
    copia("00000001");
    EXPECT_EQ(one(contingencia, "SELECT DESCRICAO FROM TBESTPRODUTO"), texto);
    EXPECT_EQ(one(contingencia, "SELECT CODIGO_REFERENCIA FROM TBESTPRODUTO"), "NULL");
    // rows() shows a real null as "NULL" too. Counting with = 'NULL' proves the update wrote the
    // text, since a null would not match.
    EXPECT_EQ(one(contingencia, "SELECT COUNT(*) FROM TBESTPRODUTO WHERE CODIGO_REFERENCIA = 'NULL'"), "1");
}

TEST_F(ProdutoTest, OnlyTheCharacteristicIsCutToItsFirst200Characters) {
    // A 300-character characteristic must arrive with its first 200 characters.
    run(oficial, "UPDATE DBA.TBESTPRODUTO SET CARACTERISTICA = '" + std::string(300, 'c') + "'");
    EXPECT_TRUE(copia("00000001").ok());
    EXPECT_EQ(one(contingencia, "SELECT LENGTH(CARACTERISTICA) FROM TBESTPRODUTO"), "200");
    // The children are deleted before the product, and then CODIGO_FABRICACAO is narrowed to 3
    // characters. The next copy is an insert that has to fit 'ABCDEF' in it.
    run(contingencia, "DELETE FROM DBA.TBESTPRODUTO_ALMOX");
    run(contingencia, "DELETE FROM DBA.TBESTGRADE");
    run(contingencia, "DELETE FROM DBA.TBESTPRODUTO");
    run(contingencia, "ALTER TABLE DBA.TBESTPRODUTO DROP CODIGO_FABRICACAO");
    run(contingencia, "ALTER TABLE DBA.TBESTPRODUTO ADD CODIGO_FABRICACAO VARCHAR(3)");
    run(oficial, "UPDATE DBA.TBESTPRODUTO SET CODIGO_FABRICACAO = 'ABCDEF'");
    const ResultadoCopia r = copia("00000001");
    // The copy fails and names the column, which shows that no column other than the
    // characteristic is cut.
    EXPECT_FALSE(r.ok());
    EXPECT_NE(r.primeiroErro.find("CODIGO_FABRICACAO"), std::string::npos) << r.primeiroErro;
}

// A grid row the contingency database refuses: the lookups and the product are not left behind
// without it, and the next run inserts the whole product.
TEST_F(ProdutoTest, AFailingInsertBatchWritesNothing) {
    // A unique barcode index and a row of company 009 holding '789' make the AZ grid row of the
    // insert batch collide.
    run(contingencia, "CREATE UNIQUE INDEX GRADE_BARRA ON DBA.TBESTGRADE (CODIGO_BARRA)");
    run(contingencia, "INSERT INTO DBA.TBESTGRADE (EMPRESA, PRODUTO, COR, TAMANHO, CODIGO_BARRA) VALUES ('009', 'x', 'x', 'x', '789')");
    run(contingencia, "SET OPTION DBA.FIRE_TRIGGERS = 'ON'");
    const ResultadoCopia r = copia("00000001");
    EXPECT_EQ(r.falhas, 1);
    ASSERT_EQ(log().size(), 1u);
    // The log line starts with the form, the table and the product's key.
    EXPECT_EQ(log()[0].rfind("Produto - TBESTPRODUTO (EMPRESA = '001', CODIGO_INT = '00000001'): ", 0), 0u) << log()[0];
    // The grid row fails, and the lookups, the product and its stock place are gone with it.
    for (const char* t : {"TBESTPRODUTO", "TBESTGRUPO", "TBESTMARCA", "TBESTMEDIDA", "TBESTCOR", "TBESTPRODUTO_ALMOX"})
        EXPECT_EQ(conta(contingencia, t), 0) << t;
    run(contingencia, "DROP INDEX DBA.TBESTGRADE.GRADE_BARRA");
    EXPECT_TRUE(copia("00000001").ok());
    // Three rows are expected: the two copied grid rows plus the foreign row of company 009.
    EXPECT_EQ(conta(contingencia, "TBESTGRADE"), 3);
}

TEST_F(ProdutoTest, AFailingUpdateKeepsItsBatchInTheTrace) {
    copia("00000001");
    // The unique ORDEM index and a foreign stock place with ORDEM 1 make the stock place the
    // update adds back collide. That happens in the same batch as the new description.
    run(contingencia, "CREATE UNIQUE INDEX ALMOX_ORDEM ON DBA.TBESTPRODUTO_ALMOX (ORDEM)");
    run(contingencia, "DELETE FROM DBA.TBESTPRODUTO_ALMOX");
    run(contingencia, "INSERT INTO DBA.TBESTPRODUTO_ALMOX (EMPRESA, ALMOX, PRODUTO, COR, TAMANHO, ORDEM) VALUES ('001', 9, 'x', 'x', 'x', 1)");
    run(oficial, "UPDATE DBA.TBESTPRODUTO SET DESCRICAO = 'Nova'");
    const ResultadoCopia r = copia("00000001");
    EXPECT_EQ(r.falhas, 1);
    // The description update from the same batch is not kept.
    EXPECT_EQ(one(contingencia, "SELECT DESCRICAO FROM TBESTPRODUTO"), "Tomada 10A");  // nothing half-written
    const std::string t = traco("VexFCLogProduto.txt");
    // The trace keeps both the failed update and the insert of the stock place.
    EXPECT_NE(t.find("DESCRICAO = 'Nova'"), std::string::npos) << t;
    EXPECT_NE(t.find("INSERT INTO DBA.TBESTPRODUTO_ALMOX"), std::string::npos) << t;
}

// The texts of one insert batch and one update batch, as the expected files hold them.
std::string esperado(const std::string& nome) {
    // The file is read in binary, so line endings are compared byte for byte. A missing file gives
    // an empty text.
    std::ifstream in(std::filesystem::path(TALVEX_FIXTURES_DIR) / "produto" / nome, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The insert batch without the trigger setting (the query keeps the last text it ran), the update
// batch with it (its trace).
TEST_F(ProdutoTest, TheBatchTextsAreTheExpectedOnes) {
    // The first copy inserts with triggers left alone, and its text is the last one
    // QueryContingencia ran. The second copy updates with DesabilitarTrigger on, and is compared
    // through its trace file.
    DesabilitarTrigger = false;
    copia("00000001");
    EXPECT_EQ(QueryContingencia.SQL().Text(), esperado("insercao.txt"));
    DesabilitarTrigger = true;
    copia("00000001");
    EXPECT_EQ(traco("VexFCLogProduto.txt"), esperado("atualizacao.txt"));
}


}  // namespace
}  // namespace talvex::transfer::testing
