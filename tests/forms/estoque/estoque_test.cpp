// Stock copies: stock places refreshed or inserted by the balance and negative-stock settings, the
// grid and colour of a coloured place, only active places; monthly stock over a year's end; the
// grid with its stock places and price items; and a failing batch in each.
#include <functional>
#include <optional>

#include "forms/cadastros/AlteradosFixture.h"
#include "forms/cadastros/gerais/ReplicaCadastrosGerais.h"
#include "forms/estoque/Estoque.h"
#include "forms/precos/Precos.h"
#include "platform/ini/IniFile.h"
#include "platform/rtl/DateTime.h"

namespace talvex::replication {
namespace {

using copiador::ResultadoCopia;
using transfer::testing::Rows;

// Each test adjusts the databases and the ajustes, calls one copy step with ctx, then checks the
// ResultadoCopia counters, the contingency rows, the label caption, the run log, the trace files
// and the ini. SetUp seeds company '001' in the official database with two active products,
// colours '00' and '01', three grid rows and four stock places, one of them inactive. The
// contingency database starts with colour '00' only. The IniFile is opened on Config.ini in the
// fixture directory, and its address is stored in configIni so the tests can read back the date
// the stock-place copy writes.
class EstoqueTest : public testing::AlteradosFixture {
protected:
    void SetUp() override {
        AlteradosFixture::SetUp();
        run(oficial, "INSERT INTO DBA.TBESTPRODUTO (EMPRESA, CODIGO_INT, DESCRICAO, STATUS) VALUES "
                     "('001', '0000000A', 'Tomada', 'A'), ('001', '0000000B', 'XX Cabo', 'A')");
        run(oficial, "INSERT INTO DBA.TBESTCOR (CODIGO, DESCRICAO) VALUES ('00', 'Sem cor'), ('01', 'Azul d''água')");
        // Only colour '00' exists here, so a copy that needs colour '01' has to bring it.
        run(contingencia, "INSERT INTO DBA.TBESTCOR (CODIGO, DESCRICAO) VALUES ('00', 'Sem cor')");
        // A's second grid row uses colour '01', and B's row is marked EXCLUIDO 'S'; the grid tests
        // rely on both.
        run(oficial, "INSERT INTO DBA.TBESTGRADE (EMPRESA, PRODUTO, COR, TAMANHO, EXCLUIDO, ESTOQUE_ORIGEM, CODIGO_BARRA, "
                     "CODIGO_REFERENCIA) VALUES ('001', '0000000A', '00', 'U', 'N', 7, '789', 'R:1'), "
                     "('001', '0000000A', '01', 'M', 'N', 4, NULL, 'R''2'), ('001', '0000000B', '01', 'G', 'S', 3, '', NULL)");
        almox(oficial, "1, '0000000A', '00', 'U', 10, 7, 'A1', 'A', 'N'");
        almox(oficial, "1, '0000000A', '01', 'M', 5, 4, 'A2', 'A', 'N'");
        // This is the only inactive place. In the first test, B's place is deleted, which leaves
        // three official rows of A, and only two of them are active: hence lidos 2.
        almox(oficial, "2, '0000000A', '00', 'U', 1, 1, NULL, 'I', 'N'");
        almox(oficial, "1, '0000000B', '01', 'G', 3, 3, 'B:1', 'A', 'N'");
        ini.emplace(dir / "Config.ini");
        // This must come after emplace, because dereferencing an empty optional is undefined. The
        // optional member keeps the IniFile at one address for the whole fixture.
        configIni = &*ini;
    }
    // The caller's values must follow the column order ALMOX, PRODUTO, COR, TAMANHO,
    // ESTOQUE_BALANCO, ESTOQUE_ORIGEM, LOCALIZACAO_FISICA, STATUS, PERMITE_ESTOQUE_NEGATIVO. They
    // are spliced into the SQL as given.
    void almox(db::Database& d, const std::string& valores) {
        run(d, "INSERT INTO DBA.TBESTPRODUTO_ALMOX (EMPRESA, ALMOX, PRODUTO, COR, TAMANHO, ESTOQUE_BALANCO, ESTOQUE_ORIGEM, "
               "LOCALIZACAO_FISICA, STATUS, PERMITE_ESTOQUE_NEGATIVO) VALUES ('001', " + valores + ")");
    }
    // The rows are ordered by place, product, colour and size so the expected Rows can be written
    // in a fixed order. Quantities come back as text with three decimals, such as "99.000".
    Rows lugares() {
        return rows(contingencia, "SELECT ALMOX, PRODUTO, COR, TAMANHO, ESTOQUE_BALANCO, ESTOQUE_ORIGEM, "
                                  "PERMITE_ESTOQUE_NEGATIVO FROM TBESTPRODUTO_ALMOX ORDER BY 1, 2, 3, 4");
    }

    std::optional<ini::IniFile> ini;
};

TEST_F(EstoqueTest, StockPlacesFollowTheBalanceAndNegativeStockSettings) {
    // cmp feeds AtualizarEstoqueCMP and pen feeds AtualizarPEN. esperado holds the contingency
    // places after the copy.
    struct Caso {
        bool cmp, pen;
        Rows esperado;
    };
    // 1/A/00/U is there already; 1/A/01/M is not and no product copy brings it (the official
    // database has no product A), so it is inserted.
    run(oficial, "DELETE FROM DBA.TBESTPRODUTO WHERE CODIGO_INT = '0000000A'");
    run(oficial, "DELETE FROM DBA.TBESTPRODUTO_ALMOX WHERE PRODUTO = '0000000B'");
    // With cmp on, the present 1/A/00/U keeps its balance 99 and the inserted 1/A/01/M gets 0,
    // origins follow the official 7 and 4, and flags stay 'N'. With pen on, balances follow the
    // official 10 and 5 and both flags become 'S'.
    for (const Caso& caso : {Caso{true, false, {{"1", "0000000A", "00", "U", "99.000", "7.000", "N"},
                                                {"1", "0000000A", "01", "M", "0.000", "4.000", "N"}}},
                             Caso{false, true, {{"1", "0000000A", "00", "U", "10.000", "7.000", "S"},
                                                {"1", "0000000A", "01", "M", "5.000", "4.000", "S"}}}}) {
        // Every case starts from the same state: only 1/A/00/U, with balance 99, origin 1 and flag
        // 'N', and no grid row.
        run(contingencia, "DELETE FROM TBESTPRODUTO_ALMOX");
        run(contingencia, "DELETE FROM TBESTGRADE");
        almox(contingencia, "1, '0000000A', '00', 'U', 99, 1, 'X', 'A', 'N'");
        ajustes.AtualizarEstoqueCMP = caso.cmp;
        ajustes.AtualizarPEN = caso.pen;
        const ResultadoCopia r = ReplicaAlmox(ctx);
        ASSERT_TRUE(r.ok()) << r.primeiroErro;
        // Active rows only.
        EXPECT_EQ(r.lidos, 2);
        EXPECT_EQ(lugares(), caso.esperado) << caso.cmp;
        EXPECT_EQ(LabelInfoCad.caption(), "Replicado com SUCESSO");
    }
    // A coloured place the grid lacks brings its grid row and colour; colour "00" never does.
    EXPECT_EQ(rows(contingencia, "SELECT PRODUTO, COR, TAMANHO, USUARIO FROM TBESTGRADE"), Rows{});
    // This third run keeps the second case's settings, with both of A's places now already present
    // in the contingency database.
    ASSERT_TRUE(ReplicaAlmox(ctx).ok());
    EXPECT_EQ(rows(contingencia, "SELECT PRODUTO, COR, TAMANHO, USUARIO FROM TBESTGRADE"),
              (Rows{{"0000000A", "01", "M", "ZUL"}}));
    // The contingency's own colour '00' keeps its NULL user. Only the copied '01' carries REPLICA,
    // and the seed's doubled quote arrives as one apostrophe.
    EXPECT_EQ(rows(contingencia, "SELECT CODIGO, DESCRICAO, USUARIO FROM TBESTCOR ORDER BY 1"),
              (Rows{{"00", "Sem cor", "NULL"}, {"01", "Azul d'água", "REPLICA"}}));
    // The run date is compared with today's date in the same format that rtl::DateToStr gives.
    EXPECT_EQ(ini->ReadString("Inicial", "DataExecucaoCmp", ""), rtl::DateToStr(rtl::Date()));
}

// The product copy brings every stock place of its product: the row it came for keeps the official
// flag, a later row of that product is refreshed as present, an inactive one is not touched.
TEST_F(EstoqueTest, APlaceThatArrivesWithItsProductKeepsTheOfficialNegativeStockFlag) {
    ajustes.AtualizarPEN = true;
    // No contingency place is seeded, so every place, including the inactive place 2, reaches the
    // contingency database through the copy.
    const ResultadoCopia r = ReplicaAlmox(ctx);
    ASSERT_TRUE(r.ok()) << r.primeiroErro;
    EXPECT_EQ(lugares(), (Rows{{"1", "0000000A", "00", "U", "10.000", "7.000", "N"},
                               {"1", "0000000A", "01", "M", "5.000", "4.000", "S"},
                               {"1", "0000000B", "01", "G", "3.000", "3.000", "N"},
                               {"2", "0000000A", "00", "U", "0.000", "0.000", "N"}}));
}

TEST_F(EstoqueTest, AFailingStockPlaceEndsTheStepTraced) {
    almox(contingencia, "1, '0000000A', '00', 'U', 99, 1, 'X', 'A', 'N'");
    almox(contingencia, "3, '0000000A', '00', 'U', 0, 0, 'A1', 'A', 'N'");
    // Place 3 already holds location 'A1'. Refreshing place 1 with the official 'A1' therefore
    // breaks this unique index.
    run(contingencia, "CREATE UNIQUE INDEX UQ_LOCAL ON DBA.TBESTPRODUTO_ALMOX (LOCALIZACAO_FISICA)");
    const ResultadoCopia r = ReplicaAlmox(ctx);
    EXPECT_FALSE(r.ok());
    EXPECT_TRUE(r.interrompida);
    EXPECT_EQ(LabelInfoCad.caption(), kLegendaFalhas);
    // rfind with position 0 tests the prefix: the step tag, then the failing row's key with text
    // quoted and ALMOX unquoted.
    ASSERT_EQ(log().size(), 1u);
    EXPECT_EQ(log()[0].rfind("Alm - TBESTPRODUTO_ALMOX (EMPRESA = '001', ALMOX = 1, PRODUTO = '0000000A', COR = '00', "
                             "TAMANHO = 'U'): ", 0), 0u) << log()[0];
    // The trace holds the failed batch exactly, lines ending in CRLF: triggers off, the UPDATE
    // carrying the official values, then triggers back on.
    EXPECT_EQ(traco("VexFCLogAlm.txt"),
              "BEGIN\r\n"
              "   BEGIN SET OPTION DBA.FIRE_TRIGGERS = 'OFF' END \r\n"
              "   BEGIN  \r\n"
              "      UPDATE dba.TBESTPRODUTO_ALMOX SET ORDEM = NULL,LOCALIZACAO_FISICA = 'A1',STATUS = 'A',"
              "PERMITE_ESTOQUE_NEGATIVO = 'N',ESTOQUE_ORIGEM = 7,ESTOQUE_BALANCO = 10\r\n"
              "      WHERE EMPRESA = '001' AND ALMOX = 1 AND PRODUTO = '0000000A' AND COR = '00' AND TAMANHO = 'U'\r\n"
              "   END \r\n"
              "   BEGIN   SET OPTION DBA.FIRE_TRIGGERS = 'ON' END \r\n"
              "END\r\n");
    // The day of the run is kept even so.
    EXPECT_EQ(ini->ReadString("Inicial", "DataExecucaoCmp", ""), rtl::DateToStr(rtl::Date()));
}

TEST_F(EstoqueTest, MonthlyStockOfAPeriodAcrossTheTurnOfAYear) {
    // There are five months across the year's end, each with balance 8, origin 6, cost 1.2345 and
    // user 'ANA'.
    for (const char* anoMes : {"2023, 10", "2023, 11", "2023, 12", "2024, 1", "2024, 2"})
        run(oficial, std::string("INSERT INTO DBA.TBESTestoquemensal (EMPRESA, ANO, MES, ALMOX, PRODUTO, COR, TAMANHO, ") +
                         "ESTOQUE_BALANCO, ESTOQUE_ORIGEM, CUSTO_PRODUTO, USUARIO) VALUES ('001', " + anoMes +
                         ", 1, '0000000A', '00', 'U', 8, 6, 1.2345, 'ANA')");
    run(contingencia, "INSERT INTO DBA.TBESTestoquemensal (EMPRESA, ANO, MES, ALMOX, PRODUTO, COR, TAMANHO, ESTOQUE_ORIGEM) "
                      "VALUES ('001', 2023, 12, 1, '0000000A', '00', 'U', 99)");
    // The period picks November, December and January. December already exists in the contingency
    // database, so it is skipped and keeps its 99 and NULLs; the other two months are copied.
    ajustes.Inicio = "01/11/2023";
    ajustes.Fim = "31/01/2024";
    const ResultadoCopia r = ReplicaEstoqueMensal(ctx);
    ASSERT_TRUE(r.ok()) << r.primeiroErro;
    EXPECT_EQ(r.copiados, 2);
    EXPECT_EQ(r.ignorados, 1);
    // Copied rows get balance 0, while origin, cost and user follow the official 6, 1.2345 and
    // 'ANA'.
    EXPECT_EQ(rows(contingencia, "SELECT ANO, MES, ESTOQUE_BALANCO, ESTOQUE_ORIGEM, CUSTO_PRODUTO, USUARIO "
                                 "FROM TBESTestoquemensal ORDER BY 1, 2"),
              (Rows{{"2023", "11", "0.000", "6.000", "1.2345", "ANA"},
                    {"2023", "12", "NULL", "99.000", "NULL", "NULL"},
                    {"2024", "1", "0.000", "6.000", "1.2345", "ANA"}}));
    EXPECT_EQ(LabelInfo.caption(), "Replicado com SUCESSO");

    // A failing insert ends the step, traced.
    run(contingencia, "DELETE FROM TBESTestoquemensal");
    run(contingencia, "CREATE UNIQUE INDEX UQ_USU ON DBA.TBESTestoquemensal (USUARIO)");
    const ResultadoCopia falha = ReplicaEstoqueMensal(ctx);
    EXPECT_FALSE(falha.ok());
    // With December gone, the first insert succeeds and the second breaks the unique index on
    // USUARIO. The count of 1 shows the first insert stays.
    EXPECT_EQ(one(contingencia, "SELECT COUNT(*) FROM TBESTestoquemensal"), "1");
    // The trace keeps the failed insert's values, spread over CRLF lines as the step writes them.
    EXPECT_NE(traco("VexFCLocEstMes.txt").find("1,'0000000A','00','U',0,6,\r\n0,0,1.2345,0,'ANA',\r\n"),
              std::string::npos)
        << traco("VexFCLocEstMes.txt");
    EXPECT_EQ(LabelInfo.caption(), kLegendaFalhas);
}

TEST_F(EstoqueTest, AMissingGridRowComesWithItsProductStockPlacesAndPriceItems) {
    // This is the price-value row that B's price item below points to through ID_TABPRECOVALORES
    // 5.
    run(oficial, "INSERT INTO DBA.TBESTITENSTABELAPRECOVALORES (ID_TABPRECOVALORES) VALUES (5)");
    run(oficial, "INSERT INTO DBA.TBESTITENSTABELAPRECO (EMPRESA, CODIGO_TABELA, PRODUTO, COR, TAMANHO, STATUS, "
                 "ID_TABPRECOVALORES) VALUES ('001', '001', '0000000B', '01', 'G', 'A', 5)");
    // Mode "2": only the prefixed product's grid, filtered through the product.
    ajustes.UsaSiglaProdutoRep = "2";
    // 'XX' appears only in B's description, "XX Cabo", and lidos 1 confirms that B's grid row
    // alone is read.
    ajustes.SiglaProdutoREP = "XX";
    ajustes.QtdSiglaProdutoRep = 2;
    const ResultadoCopia r = ReplicaGrade(ctx);
    ASSERT_TRUE(r.ok()) << r.primeiroErro;
    EXPECT_EQ(r.lidos, 1);
    iguais("SELECT EMPRESA, PRODUTO, COR, TAMANHO, EXCLUIDO, ESTOQUE_ORIGEM, CODIGO_BARRA, CODIGO_REFERENCIA "
           "FROM TBESTGRADE WHERE PRODUTO = '0000000B'");
    EXPECT_EQ(rows(contingencia, "SELECT CODIGO_INT FROM TBESTPRODUTO"), (Rows{{"0000000B"}}));
    EXPECT_EQ(rows(contingencia, "SELECT ALMOX, PRODUTO FROM TBESTPRODUTO_ALMOX"), (Rows{{"1", "0000000B"}}));
    EXPECT_EQ(rows(contingencia, "SELECT CODIGO_TABELA, PRODUTO, COR, TAMANHO FROM TBESTITENSTABELAPRECO"),
              (Rows{{"1", "0000000B", "01", "G"}}));

    // Present rows have their flag and codes refreshed, the reference code too.
    ajustes.UsaSiglaProdutoRep = "N";
    run(oficial, "UPDATE DBA.TBESTGRADE SET EXCLUIDO = 'N', CODIGO_BARRA = '790', CODIGO_REFERENCIA = 'novo' "
                 "WHERE PRODUTO = '0000000B'");
    ASSERT_TRUE(ReplicaGrade(ctx).ok());
    iguais("SELECT EMPRESA, PRODUTO, COR, TAMANHO, EXCLUIDO, CODIGO_BARRA, CODIGO_FABRICACAO, CODIGO_REFERENCIA "
           "FROM TBESTGRADE ORDER BY 2, 3, 4");
}

TEST_F(EstoqueTest, AFailingGridRowLeavesNothingOfIt) {
    // An unrelated product's place already holds 'B:1', the location of B's official place, so the
    // grid copy's insert of that place breaks the unique index.
    run(contingencia, "INSERT INTO DBA.TBESTPRODUTO_ALMOX (EMPRESA, ALMOX, PRODUTO, COR, TAMANHO, LOCALIZACAO_FISICA) "
                      "VALUES ('001', 9, '0000000Z', '', '', 'B:1')");
    run(contingencia, "CREATE UNIQUE INDEX UQ_LOCAL ON DBA.TBESTPRODUTO_ALMOX (LOCALIZACAO_FISICA)");
    // Only B's grid row, whose product the official database lacks: the product copy brings
    // nothing, the stock place is the grid copy's.
    run(oficial, "DELETE FROM DBA.TBESTGRADE WHERE PRODUTO = '0000000A'");
    run(oficial, "DELETE FROM DBA.TBESTPRODUTO WHERE CODIGO_INT = '0000000B'");
    const ResultadoCopia r = ReplicaGrade(ctx);
    EXPECT_FALSE(r.ok());
    // Neither B's grid row nor its colour '01' remains after the failed place insert.
    EXPECT_EQ(one(contingencia, "SELECT COUNT(*) FROM TBESTGRADE"), "0");
    EXPECT_EQ(one(contingencia, "SELECT COUNT(*) FROM TBESTCOR WHERE CODIGO = '01'"), "0");
    EXPECT_NE(traco("VexFCLocAlm.txt").find("'B:1'"), std::string::npos);
    EXPECT_EQ(LabelInfoCad.caption(), kLegendaFalhas);
}

// A step whose selection cannot run is one failure and one run-log line.
TEST_F(EstoqueTest, ASelectionThatCannotRunIsOneFailure) {
    // Each case gives a label for the trace, the step to run, and the prefix its single log line
    // must start with.
    const struct {
        const char* caso;
        std::function<ResultadoCopia(copiador::ContextoCopia&)> copia;
        const char* linha;
    } casos[] = {
        {"período inválido", ReplicaEstoqueMensal, "Est. Mensal - seleção: "},
        {"tabela ausente no oficial", ReplicaGrade, "Grade - seleção: "},
    };
    // 31/02/2024 is not a valid date, so the monthly-stock selection fails.
    ajustes.Inicio = "31/02/2024";
    ajustes.Fim = "31/03/2024";
    // Without the official grid table, the grid selection fails too.
    run(oficial, "DROP TABLE DBA.TBESTGRADE");
    for (const auto& k : casos) {
        SCOPED_TRACE(k.caso);
        // The log is cleared for each case, so log() holds only this step's lines.
        MemoLogExecucao.lines().clear();
        const ResultadoCopia r = k.copia(ctx);
        EXPECT_EQ(r.falhas, 1);
        ASSERT_EQ(log().size(), 1u) << log().front();
        EXPECT_EQ(log()[0].rfind(k.linha, 0), 0u) << log()[0];
    }
}

}  // namespace
}  // namespace talvex::replication
