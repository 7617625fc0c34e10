// The price copy: which tables a run takes, values rows and items arriving exactly (with their
// link rows, colours and grid rows), the minimum-price settings, updates only when asked, the
// older schema, failures in each pass, the exact batches, and the copy of one item.
#include <optional>

#include "forms/cadastros/AlteradosFixture.h"
#include "forms/precos/Precos.h"
#include "forms/precos/PrecosLotes.h"
#include "platform/rtl/DateTime.h"
#include "support/Scripts.h"

namespace talvex::replication {
namespace {

using transfer::testing::Rows;

// The older-schema script that esquemaAntigo runs on both databases.
const std::filesystem::path kSchema = std::filesystem::path(TALVEX_FIXTURES_DIR) / "schema";
// Holds the expected trace and batch texts, compared whole against what a run writes.
const std::filesystem::path kEsperado = std::filesystem::path(TALVEX_FIXTURES_DIR) / "precos";

// The official database gets three products, one colour, five price tables, seven values rows and
// six items; the contingency database gets only products A and B. So every item and values row is
// missing there before the first run.
class PrecosTest : public testing::AlteradosFixture {
protected:
    void SetUp() override {
        AlteradosFixture::SetUp();
        // With today fixed at 2024-03-15 10:30, table 003 (valid until 2020/01/01) is out of date,
        // and an empty update date copies as 2024-03-15.
        rtl::SetClock([] { return rtl::EncodeDate(2024, 3, 15) + rtl::EncodeTime(10, 30, 0, 0); });
        // C is registered in the official database only: its item brings it along.
        run(oficial, "INSERT INTO DBA.TBESTPRODUTO (EMPRESA, CODIGO_INT, DESCRICAO, STATUS) VALUES "
                     "('001', '0000000A', 'Tomada', 'A'), ('001', '0000000B', 'Camisa', 'A'), ('001', '0000000C', 'Novo', 'A')");
        // Product C is left out here, so the item of table 002 needs its product copied first.
        run(contingencia, "INSERT INTO DBA.TBESTPRODUTO (EMPRESA, CODIGO_INT, DESCRICAO, STATUS) VALUES "
                          "('001', '0000000A', 'Tomada', 'A'), ('001', '0000000B', 'Camisa', 'A')");
        // The doubled quote makes the source description Azul d'água, which the grid test expects
        // back with a single quote.
        run(oficial, "INSERT INTO DBA.TBESTCOR (CODIGO, DESCRICAO) VALUES ('06', 'Azul d''água')");
        // 001 and 002 valid; 003 out of date; 004 inactive.
        run(oficial, "INSERT INTO DBA.TBESTTABELAPRECO (EMPRESA, CODIGO, DESCRICAO, STATUS, DATA_VALIDADE) VALUES "
                     "('001', '001', 'Varejo', 'A', '2099/12/31'), ('001', '002', 'Atacado', 'A', '2099/12/31'), "
                     "('001', '003', 'Antiga', 'A', '2020/01/01'), "
                     "('001', '004', 'Inativa', 'I', '2099/12/31'), ('002', '005', 'Outra empresa', 'A', '2099/12/31')");
        // The twelve literals fill, in order, the columns listed in valores after the id. Row 1's
        // status 'I' is there to show that a new row still arrives as 'A'. Its user text carries a
        // backslash-n, which the first test expects back as a line break.
        valores(1, "'001', 19.99, 15.5, 14.25, 5, 6, '2024/03/10', 'd''Ávila: \\n', 'S', 'I', 'N', NULL");
        // The NULL date and user here are what the first test expects to become today and REPLICA.
        valores(2, "'001', 10, 9, 8, 0, 0, NULL, NULL, NULL, 'A', NULL, 'P'");
        // Row 3 belongs to product C's item on table 002.
        valores(3, "'001', 30, 25, 20, 0, 0, '2024/01/05', 'ANA', 'N', 'A', NULL, NULL");
        // Rows 4 to 7 are filler for items that only some runs take: table 003 (out of date),
        // table 004 (inactive) and company 002. Row 4 has no item at all.
        for (int id = 4; id <= 7; ++id) valores(id, "'001', 1, 1, 1, 0, 0, '2023/01/01', 'ANA', 'N', 'A', NULL, NULL");
        // The first test expects only these two table-001 items of company 001 to arrive.
        item("001", "001", "0000000A", "00", "", 1);
        item("001", "001", "0000000B", "06", "M", 2);
        item("001", "002", "0000000C", "00", "", 3);
        item("001", "003", "0000000A", "00", "", 5);
        item("001", "004", "0000000A", "00", "", 6);
        // Company 002 with table 001: the same table code under another company, which no run here
        // is expected to take.
        item("002", "001", "0000000A", "00", "", 7);
    }
    void TearDown() override {
        // The clock is reset before the base teardown, so later tests see the real time again.
        rtl::SetClock(nullptr);
        AlteradosFixture::TearDown();
    }
    // resto must hold the remaining twelve columns as ready SQL literals, with embedded quotes
    // already doubled.
    void valores(int id, const std::string& resto) {
        run(oficial, "INSERT INTO DBA.TBESTITENSTABELAPRECOVALORES (ID_TABPRECOVALORES, EMPRESA_CADASTRO, "
                     "PRECO_VENDA_INFORMADO, PRECO_VENDA_MINIMO, PRECO_VENDA_MINIMO_LIB, PERC_VENDA_MINIMO, "
                     "PERC_VENDA_MINIMO_LIB, DATA_ULT_ATUALIZACAO, USUARIO_ATUALIZOU, PRECO_VENDA_AUTOMATICO, STATUS, "
                     "OPERA_LUCRO_LIQUIDO_FIXO, TIPO_LUCRO_LIQUIDO) VALUES (" +
                         std::to_string(id) + ", " + resto + ")");
    }
    // Every item is inserted active, and the arguments go into the SQL unquoted, so none may
    // contain a quote.
    void item(const char* empresa, const char* tabela, const char* produto, const char* cor, const char* tamanho,
              int id) {
        run(oficial, std::string("INSERT INTO DBA.TBESTITENSTABELAPRECO (EMPRESA, CODIGO_TABELA, PRODUTO, COR, TAMANHO, "
                                 "STATUS, ID_TABPRECOVALORES) VALUES ('") +
                         empresa + "', '" + tabela + "', '" + produto + "', '" + cor + "', '" + tamanho + "', 'A', " +
                         std::to_string(id) + ")");
    }
    // The older price schema on both databases (after the newer one).
    void esquemaAntigo() {
        // Both databases must take the older layout, or the copy would read one layout and write
        // the other.
        for (db::Database* d : {&oficial, &contingencia}) test::runScript(d->connection(), kSchema / "older_prices.sql");
        // Tells the copy to use the older layout. In that layout, prices, minimums and dates sit
        // on the item row itself, as the older-schema test inserts them.
        ajustes.TabelaPrecoNova = false;
    }
    // manual selects the manual run, which takes ajustes.Tabela and reports progress on its own
    // tab.
    copiador::ResultadoCopia replica(bool manual = false) { return ReplicaPrecos(ctx, manual); }
    copiador::ResultadoCopia especifico(const std::string& produto, const std::string& cor, const std::string& tamanho,
                                        const std::string& tabela) {
        return ReplicaPrecoEspecifico(ctx, produto, cor, tamanho, tabela);
    }
    // Ordered by table, then product, so expected rows are listed table by table.
    Rows itens() {
        return rows(contingencia, "SELECT EMPRESA, CODIGO_TABELA, PRODUTO, COR, TAMANHO FROM TBESTITENSTABELAPRECO "
                                  "ORDER BY 2, 3");
    }
    // Ids come back comma-separated and ascending; a table with no rows gives NULL.
    std::string ids(const char* tabela) {
        return one(contingencia, std::string("SELECT LIST(ID_TABPRECOVALORES ORDER BY ID_TABPRECOVALORES) FROM ") + tabela);
    }
};

TEST_F(PrecosTest, TheConfiguredTableArrivesWithItsValuesAndLinkRows) {
    const copiador::ResultadoCopia r = replica();
    ASSERT_TRUE(r.ok()) << r.primeiroErro;
    // The contingency side shows the table code 001 as 1.
    EXPECT_EQ(itens(), (Rows{{"001", "1", "0000000A", "00", ""}, {"001", "1", "0000000B", "06", "M"}}));
    // The values rows and their link rows keep the source ids, 1 and 2.
    EXPECT_EQ(ids("TBESTITENSTABELAPRECOVALORES"), "1,2");
    EXPECT_EQ(ids("TBESTITENSTABELAPRECO_LIG_VALORES"), "1,2");
    // Values as the source has them, but a new row is active, an empty date is today and an
    // empty user the default one.
    EXPECT_EQ(rows(contingencia, "SELECT EMPRESA_CADASTRO, PRECO_VENDA_INFORMADO, PRECO_VENDA_MINIMO, "
                                 "PRECO_VENDA_MINIMO_LIB, PERC_VENDA_MINIMO, DATA_ULT_ATUALIZACAO, USUARIO_ATUALIZOU, "
                                 "PRECO_VENDA_AUTOMATICO, STATUS, OPERA_LUCRO_LIQUIDO_FIXO, TIPO_LUCRO_LIQUIDO, "
                                 "QUANTIDADE_MINIMA FROM TBESTITENSTABELAPRECOVALORES ORDER BY ID_TABPRECOVALORES"),
              (Rows{{"001", "19.9900", "15.5000", "14.2500", "5.0000", "2024-03-10", "d'Ávila: \n", "S", "A", "N", "NULL",
                     "0.000"},
                    {"001", "10.0000", "9.0000", "8.0000", "0.0000", "2024-03-15", "REPLICA", "NULL", "A", "NULL", "P",
                     "0.000"}}));
    EXPECT_EQ(rows(contingencia, "SELECT STATUS, ID_TABPRECOVALORES FROM TBESTITENSTABELAPRECO ORDER BY PRODUTO"),
              (Rows{{"A", "1"}, {"A", "2"}}));
    // A clean run ends with the success caption, the progress bar reset to zero and an empty
    // execution log.
    EXPECT_EQ(LabelInfoCad.caption(), "Replicado com SUCESSO");
    EXPECT_EQ(ProgressBarRepCad.max(), 0);
    EXPECT_TRUE(log().empty());

    // Run again: nothing twice.
    EXPECT_EQ(replica().copiados, 0);
    EXPECT_EQ(ids("TBESTITENSTABELAPRECO_LIG_VALORES"), "1,2");
}

struct TabelasCase {
    const char* name;
    const char* todas;
    const char* tabela;
    // false moves every table, including company 002's, to 2020/01/01 before the run.
    bool validas;  // the valid tables stay valid
    // Each entry is table code then product, as listed by the LIST query. For example, table 1
    // with product 0000000A reads 10000000A.
    const char* esperado;
};
void PrintTo(const TabelasCase& c, std::ostream* os) { *os << c.name; }
class Tabelas : public PrecosTest, public ::testing::WithParamInterface<TabelasCase> {};

TEST_P(Tabelas, WhichTablesARunTakes) {
    const TabelasCase& c = GetParam();
    ajustes.AtualizaTodasAsTabelas = c.todas;
    ajustes.TabelaPreco = c.tabela;
    // Without a WHERE, this expires every table, so none is valid on 2024-03-15.
    if (!c.validas) run(oficial, "UPDATE DBA.TBESTTABELAPRECO SET DATA_VALIDADE = '2020/01/01'");
    const copiador::ResultadoCopia r = replica();
    ASSERT_TRUE(r.ok()) << r.primeiroErro;
    EXPECT_EQ(one(contingencia, "SELECT LIST(CODIGO_TABELA || PRODUTO ORDER BY 1) FROM TBESTITENSTABELAPRECO"),
              c.esperado);
}

// With S, every valid table of company 001 is taken (001 and 002). Table 003 is out of date, 004
// is inactive and 005 belongs to company 002.
const TabelasCase kTabelas[] = {
    // Every valid table; C's product is copied first.
    {"TodasValidas", "S", "001", true, "10000000A,10000000B,20000000C"},
    // No valid table: the configured one.
    {"NenhumaValida", "S", "002", false, "20000000C"},
    {"SoAConfigurada", "N", "003", true, "30000000A"},
    // A table that is no code of the company selects nothing.
    {"CodigoSemTabela", "N", "9", true, "NULL"},
};
// Each case is named after its name field, so a failure names the case.
INSTANTIATE_TEST_SUITE_P(Precos, Tabelas, ::testing::ValuesIn(kTabelas), [](const auto& i) { return std::string(i.param.name); });

TEST_F(PrecosTest, AMissingProductIsCopiedBeforeItsItem) {
    // Only table 002, whose single item is product C's, which the contingency database lacks.
    ajustes.TabelaPreco = "002";
    ASSERT_TRUE(replica().ok());
    EXPECT_EQ(one(contingencia, "SELECT DESCRICAO FROM TBESTPRODUTO WHERE CODIGO_INT = '0000000C'"), "Novo");
    EXPECT_EQ(itens(), (Rows{{"001", "2", "0000000C", "00", ""}}));
}

TEST_F(PrecosTest, TheDefaultMinimumPercentageSetsTheMinimums) {
    // Both the minimum and its LIB column get the same value, and the source's 15.5 and 14.25 are
    // replaced. For 19.99 the expectations are 19.99 − 2.00 = 17.99 at 10% and 19.99 + 1.00 =
    // 20.99 at −5%. At 100% the result would be zero, yet 0.01 is expected.
    for (const auto& [perc, minimo, pct] : {std::tuple{10.0, "17.9900", "10.0000"}, std::tuple{100.0, "0.0100", "100.0000"},
                                            std::tuple{-5.0, "20.9900", "-5.0000"}}) {
        // All three tables are emptied so each percentage goes through the insert path again, not
        // the update path.
        run(contingencia, "DELETE FROM DBA.TBESTITENSTABELAPRECOVALORES");
        run(contingencia, "DELETE FROM DBA.TBESTITENSTABELAPRECO_LIG_VALORES");
        run(contingencia, "DELETE FROM DBA.TBESTITENSTABELAPRECO");
        ajustes.PercentualMInimoPadrao = perc;
        ASSERT_TRUE(replica().ok());
        EXPECT_EQ(rows(contingencia, "SELECT PRECO_VENDA_MINIMO, PRECO_VENDA_MINIMO_LIB, PERC_VENDA_MINIMO, "
                                     "PERC_VENDA_MINIMO_LIB FROM TBESTITENSTABELAPRECOVALORES WHERE ID_TABPRECOVALORES = 1"),
                  (Rows{{minimo, minimo, pct, pct}}))
            << perc;
    }
}

TEST_F(PrecosTest, PresentRowsChangeOnlyWhenAskedAndIgnoredMinimumsStay) {
    // Row 2's source price is 10, so its minimum at 10% is 10 − 1.00 = 9.00.
    ajustes.PercentualMInimoPadrao = 10;
    ASSERT_TRUE(replica().ok());
    // Price, status, date and quantity all change at the source, to show which of them an update
    // carries.
    run(oficial, "UPDATE DBA.TBESTITENSTABELAPRECOVALORES SET PRECO_VENDA_INFORMADO = 50, STATUS = 'I', "
                 "DATA_ULT_ATUALIZACAO = NULL, QUANTIDADE_MINIMA = 3 WHERE ID_TABPRECOVALORES = 2");
    run(oficial, "UPDATE DBA.TBESTITENSTABELAPRECO SET STATUS = 'I' WHERE PRODUTO = '0000000A'");
    const char* valores2 = "SELECT PRECO_VENDA_INFORMADO, PRECO_VENDA_MINIMO, STATUS, DATA_ULT_ATUALIZACAO, "
                           "QUANTIDADE_MINIMA FROM TBESTITENSTABELAPRECOVALORES WHERE ID_TABPRECOVALORES = 2";
    // AtualizarPrecos is not set here, so present rows keep their first-run values.
    ASSERT_TRUE(replica().ok());
    EXPECT_EQ(rows(contingencia, valores2), (Rows{{"10.0000", "9.0000", "A", "2024-03-15", "0.000"}}));
    EXPECT_EQ(one(contingencia, "SELECT STATUS FROM TBESTITENSTABELAPRECO WHERE PRODUTO = '0000000A'"), "A");

    // Asked: the source's status and empty date; the quantities are never updated; with
    // IgnoraMinimosTabelaPreco other than "N" the minimums stay.
    ajustes.AtualizarPrecos = true;
    ajustes.IgnoraMinimosTabelaPreco = "S";
    ASSERT_TRUE(replica().ok());
    // The price and status follow the source, and the NULL date is copied as NULL (unlike a new
    // row, which gets today). The minimum stays 9 and the quantity stays 0 although the source has
    // 3.
    EXPECT_EQ(rows(contingencia, valores2), (Rows{{"50.0000", "9.0000", "I", "NULL", "0.000"}}));
    EXPECT_EQ(one(contingencia, "SELECT STATUS FROM TBESTITENSTABELAPRECO WHERE PRODUTO = '0000000A'"), "I");
    ajustes.IgnoraMinimosTabelaPreco = "N";
    ASSERT_TRUE(replica().ok());
    // With N, the minimum is recomputed from the new price: 50 − 5.00 = 45.
    EXPECT_EQ(one(contingencia, "SELECT PRECO_VENDA_MINIMO FROM TBESTITENSTABELAPRECOVALORES WHERE ID_TABPRECOVALORES = 2"),
              "45.0000");
}

TEST_F(PrecosTest, APresentColouredItemGetsItsGridRowAndColour) {
    ASSERT_TRUE(replica().ok());
    // The first run inserts the items, so no grid row yet.
    EXPECT_EQ(one(contingencia, "SELECT COUNT(*) FROM TBESTGRADE"), "0");  // only present items are looked at
    ajustes.UsuarioPadrao = "PADRÃO";
    // The second run finds the items present. The colour arrives with the configured user, and
    // item B/06/M gets its grid row.
    ASSERT_TRUE(replica().ok());
    EXPECT_EQ(rows(contingencia, "SELECT CODIGO, DESCRICAO, USUARIO FROM TBESTCOR"), (Rows{{"06", "Azul d'água", "PADRÃO"}}));
    EXPECT_EQ(rows(contingencia, "SELECT EMPRESA, PRODUTO, COR, TAMANHO, USUARIO, EXCLUIDO, REPOSICAO_SOLICITADA FROM TBESTGRADE"),
              (Rows{{"001", "0000000B", "06", "M", "ZUL", "N", "N"}}));
    // The grid trace is compared whole against the expected text.
    EXPECT_EQ(traco("RepInfoGrade.txt"), test::readText(kEsperado / "RepInfoGrade.txt"));
    ASSERT_TRUE(replica().ok());
    // A third run adds no second grid row for the same item.
    EXPECT_EQ(one(contingencia, "SELECT COUNT(*) FROM TBESTGRADE"), "1");
}

TEST_F(PrecosTest, TheOlderSchemaCopiesItemsWithTheirAmountsAndFiltersOnTheirOwnDate) {
    esquemaAntigo();
    run(oficial, "INSERT INTO DBA.TBESTITENSTABELAPRECO (EMPRESA, CODIGO_TABELA, PRODUTO, COR, TAMANHO, STATUS, "
                 "PRECO_VENDA_INFORMADO, PRECO_VENDA_MINIMO, DATA_ULT_ATUALIZACAO, USUARIO_ATUALIZOU) VALUES "
                 "('001', '001', '0000000A', '00', '', 'I', 19.99, 12, '2024/03/12', 'O''Neil'), "
                 "('001', '001', '0000000B', '00', '', 'A', 5, 4, '2024/02/01', NULL)");
    // Only A (dated 2024/03/12) is expected to pass this date filter, not B (2024/02/01).
    ajustes.DataVerPreco = testing::kData;
    ajustes.PercentualMInimoPadrao = 10;
    const copiador::ResultadoCopia r = replica();
    ASSERT_TRUE(r.ok()) << r.primeiroErro;
    EXPECT_EQ(rows(contingencia, "SELECT PRODUTO, STATUS, PRECO_VENDA_INFORMADO, PRECO_VENDA_MINIMO, PERC_VENDA_MINIMO, "
                                 "DATA_ULT_ATUALIZACAO, USUARIO_ATUALIZOU FROM TBESTITENSTABELAPRECO"),
              (Rows{{"0000000A", "A", "19.9900", "17.9900", "10.0000", "2024-03-12", "O'Neil"}}));
    // Asked: the amounts are updated, the minimums by the rule whatever IgnoraMinimosTabelaPreco says.
    run(oficial, "UPDATE DBA.TBESTITENSTABELAPRECO SET PRECO_VENDA_INFORMADO = 100 WHERE PRODUTO = '0000000A'");
    ajustes.AtualizarPrecos = true;
    ajustes.IgnoraMinimosTabelaPreco = "S";
    ASSERT_TRUE(replica().ok());
    // In the older layout, the update brings the source status I, and the minimum 100 − 10.00 = 90
    // follows the percentage even with S.
    EXPECT_EQ(rows(contingencia, "SELECT STATUS, PRECO_VENDA_INFORMADO, PRECO_VENDA_MINIMO FROM TBESTITENSTABELAPRECO"),
              (Rows{{"I", "100.0000", "90.0000"}}));
}

TEST_F(PrecosTest, AFailingValuesPassIsLoggedAndTheItemsPassStillRuns) {
    ASSERT_TRUE(replica().ok());
    // The items and link rows are removed so the items pass has work again. The values rows stay
    // present so they go through the update path.
    run(contingencia, "DELETE FROM DBA.TBESTITENSTABELAPRECO_LIG_VALORES");
    run(contingencia, "DELETE FROM DBA.TBESTITENSTABELAPRECO");
    // Dropping a column that the values update writes makes that update fail.
    run(contingencia, "ALTER TABLE DBA.TBESTITENSTABELAPRECOVALORES DROP COLUMN PRECO_VENDA_SUGERIDO");
    ajustes.AtualizarPrecos = true;
    const copiador::ResultadoCopia r = replica();
    EXPECT_EQ(r.falhas, 1);
    ASSERT_EQ(log().size(), 1u);
    // The log line names the pass, the table and the row's key before the database's message.
    EXPECT_EQ(log()[0].rfind("Preços - TBESTITENSTABELAPRECOVALORES (ID_TABPRECOVALORES = 1): ", 0), 0u) << log()[0];
    EXPECT_NE(log()[0].find("PRECO_VENDA_SUGERIDO"), std::string::npos) << log()[0];
    // Both items still arrive after the values pass failed.
    EXPECT_EQ(itens().size(), 2u);
    EXPECT_EQ(LabelInfoCad.caption(), "Replicado com FALHAS (ver log de execução)");
}

TEST_F(PrecosTest, AFailingItemEndsTheCopyAndLeavesNothingOfItself) {
    // With S, the first item taken is table 001, product 0000000A.
    ajustes.AtualizaTodasAsTabelas = "S";
    // With the link table gone, the first item's insert batch fails.
    run(contingencia, "DROP TABLE DBA.TBESTITENSTABELAPRECO_LIG_VALORES");
    const copiador::ResultadoCopia r = replica();
    EXPECT_EQ(r.falhas, 1);
    EXPECT_TRUE(r.interrompida);
    ASSERT_EQ(log().size(), 1u);
    // Text keys are quoted in the logged key while the table code is not.
    EXPECT_EQ(log()[0].rfind("Preços - TBESTITENSTABELAPRECO (EMPRESA = '001', CODIGO_TABELA = 1, PRODUTO = "
                             "'0000000A', COR = '00', TAMANHO = ''): ",
                             0),
              0u)
        << log()[0];
    EXPECT_NE(log()[0].find("TBESTITENSTABELAPRECO_LIG_VALORES"), std::string::npos) << log()[0];
    // The item went with its link row; the copy stopped there.
    EXPECT_EQ(itens(), Rows{});
    EXPECT_EQ(LabelInfoCad.caption(), "Replicado com FALHAS (ver log de execução)");
    // The progress bar is reset to zero even after an interrupted run.
    EXPECT_EQ(ProgressBarRepCad.max(), 0);
}

TEST_F(PrecosTest, AManualRunTakesTheTypedTableAndShowsProgressOnItsTab) {
    ajustes.Tabela = "002";
    std::vector<std::string> legendas;
    const int ouvinte =
        LabelInfoCadP.subscribe([&](vcl::Component&, vcl::Property) { legendas.push_back(LabelInfoCadP.caption()); });
    const bool ok = replica(true).ok();
    // Unsubscribed before the ASSERT so that a failing assertion cannot leave a listener holding a
    // reference to the local vector.
    LabelInfoCadP.unsubscribe(ouvinte);
    ASSERT_TRUE(ok);
    EXPECT_EQ(itens(), (Rows{{"001", "2", "0000000C", "00", ""}}));
    EXPECT_NE(std::find(legendas.begin(), legendas.end(), "Preço: 1 de 1"), legendas.end());
    ajustes.Tabela = "";
    // An empty typed table reads nothing.
    EXPECT_EQ(replica(true).lidos, 0);
}

// The batches as the contingency database receives them, from real source rows.
TEST_F(PrecosTest, TheBatchesAreExact) {
    ajustes.PercentualMInimoPadrao = 10;
    // The batches take the settings at construction, so the percentage must be set first.
    const LotesPreco lotes(ajustes);
    auto abre = [&](const std::string& sql) {
        // Reset clears the previous SQL, so each call opens only its own statement.
        QueryTrabalho.Reset();
        QueryTrabalho.SQL().Add(sql);
        QueryTrabalho.Open();
    };
    // The batch one of the price batches makes of the current row, as text.
    auto texto = [&](const LotesPreco& l, void (LotesPreco::*lote)(copiador::Lote&, db::Query&) const) {
        // The batch is built with the trigger and database-user settings, so the expected text
        // includes whatever those add.
        copiador::Lote b({ajustes.DesabilitarTrigger, ajustes.SisUsuarioBD});
        (l.*lote)(b, QueryTrabalho);
        std::string s;
        // Lines are joined with CRLF to match the expected files.
        for (const std::string& x : b.linhas()) s += x + "\r\n";
        return s;
    };
    abre("SELECT * FROM DBA.TBESTITENSTABELAPRECOVALORES WHERE ID_TABPRECOVALORES = 1");
    // Values row 1's insert and update, followed by the item of values row 2, in that order, as in
    // lotes_novos.txt.
    std::string novo = texto(lotes, &LotesPreco::insercaoValores) + texto(lotes, &LotesPreco::atualizacaoValores);
    abre("SELECT * FROM DBA.TBESTITENSTABELAPRECO WHERE ID_TABPRECOVALORES = 2");
    novo += texto(lotes, &LotesPreco::insercaoItem) + texto(lotes, &LotesPreco::atualizacaoItem);
    EXPECT_EQ(novo, test::readText(kEsperado / "lotes_novos.txt"));

    // The query is closed before the schema under it is replaced.
    QueryTrabalho.Close();
    esquemaAntigo();
    run(oficial, "INSERT INTO DBA.TBESTITENSTABELAPRECO (EMPRESA, CODIGO_TABELA, PRODUTO, COR, TAMANHO, STATUS, "
                 "PRECO_VENDA_INFORMADO, PRECO_VENDA_MINIMO, USUARIO_ATUALIZOU, PRECO_VENDA_AUTOMATICO) VALUES "
                 "('001', '001', '0000000A', '00', '', 'I', 19.99, 12, 'O''Neil', 'S')");
    ajustes.NaoUsarPrecoVendaAutomaticoFC = true;
    // Built after esquemaAntigo, so this set sees TabelaPrecoNova false and
    // NaoUsarPrecoVendaAutomaticoFC true.
    const LotesPreco antigos(ajustes);
    // Only the one item inserted just above is expected, matching lotes_antigos.txt.
    abre("SELECT * FROM DBA.TBESTITENSTABELAPRECO");
    EXPECT_EQ(texto(antigos, &LotesPreco::insercaoItem) + texto(antigos, &LotesPreco::atualizacaoItem),
              test::readText(kEsperado / "lotes_antigos.txt"));
}

TEST_F(PrecosTest, OneItemIsCopiedWhenMissingThroughItsOwnQueries) {
    // Nothing for an empty product or table.
    EXPECT_EQ(especifico("", "00", "", "001").lidos, 0);
    // An empty table code reads nothing either.
    EXPECT_EQ(especifico("0000000A", "00", "", "").lidos, 0);
    // The caller's query keeps its row.
    QueryTrabalho.SQL().Add("SELECT CODIGO_INT FROM DBA.TBESTPRODUTO ORDER BY 1");
    QueryTrabalho.Open();
    QueryTrabalho.Next();

    // Item B on table 001 uses values row 2, so the copy brings row 2 and its link row along with
    // the item.
    copiador::ResultadoCopia r = especifico("0000000B", "06", "M", "001");
    ASSERT_TRUE(r.ok()) << r.primeiroErro;
    EXPECT_EQ(r.copiados, 1);
    EXPECT_EQ(itens(), (Rows{{"001", "1", "0000000B", "06", "M"}}));
    EXPECT_EQ(ids("TBESTITENSTABELAPRECOVALORES"), "2");
    EXPECT_EQ(ids("TBESTITENSTABELAPRECO_LIG_VALORES"), "2");
    EXPECT_EQ(QueryTrabalho.Fields(0).AsString(), "0000000B");

    // A present item is left alone; its missing values row still arrives.
    run(contingencia, "DELETE FROM DBA.TBESTITENSTABELAPRECOVALORES");
    // Status X marks the present item, so it can be seen whether the copy touched it.
    run(contingencia, "UPDATE DBA.TBESTITENSTABELAPRECO SET STATUS = 'X'");
    r = especifico("0000000B", "06", "M", "001");
    EXPECT_EQ(r.copiados, 0);
    // The values row was deleted, yet it comes back with id 2 while the item itself counts as not
    // copied.
    EXPECT_EQ(ids("TBESTITENSTABELAPRECOVALORES"), "2");
    EXPECT_EQ(one(contingencia, "SELECT STATUS FROM TBESTITENSTABELAPRECO"), "X");
    // An item the official database does not have: nothing.
    EXPECT_EQ(especifico("0000000Z", "00", "", "001").lidos, 0);
    // None of these calls writes to the execution log.
    EXPECT_TRUE(log().empty());
}

}  // namespace
}  // namespace talvex::replication
