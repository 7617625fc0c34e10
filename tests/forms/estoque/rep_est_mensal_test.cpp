// "Rep Est Mes": one stock place's month rebuilt in the contingency database from the previous
// month's balances and the month's sales and entries.
#include <gtest/gtest.h>

#include "forms/comum/FerramentasFixture.h"
#include "forms/estoque/TFrmRepEstMensal.h"

namespace talvex::tools::testing {
namespace {

// The fixture seeds three products of company '001' in the contingency database, and its helpers
// insert monthly stock rows, entries with their items, and orders with their items. reprocessa
// drives a fresh TFrmRepEstMensal through its edits and button, then keeps the label caption.
// Every row written by mensal carries the same prices and costs (6, 5, 4, 3, 2, 1), so any other
// value in the output came from a product or an entry. The tests compare TBESTESTOQUEMENSAL before
// and after a run, along with the dialog messages and the transaction state.
class RepEstMensal : public FerramentasFixture {
protected:
    void SetUp() override {
        FerramentasFixture::SetUp();
        run(contingencia,
            "INSERT INTO DBA.TBESTPRODUTO (EMPRESA, CODIGO_INT, DESCRICAO, FRETE_REPOSICAO, CUSTO_FRETE, CUSTO_PRODUTO, "
            "PRECO_REPOSICAO_CTB, CUSTO_PRODUTO_CTB, PRECO_REPOSICAO) VALUES "
            "('001', 'P1', 'UM', 1, 2, 30, 40, 50, 60), ('001', 'P2', 'DOIS', 1.5, 2.5, 31, 41, 51, 61), "
            "('001', 'P3', 'TRES', 7, 8, 9, 10, 11, 12)");
    }
    // The arguments take origem before balanco, while the INSERT lists the balance first. Colour
    // and size are always '00'.
    void mensal(int ano, int mes, int almox, const char* produto, double origem, double balanco,
                const char* usuario = "FEV") {
        run(contingencia, "INSERT INTO DBA.TBESTESTOQUEMENSAL (EMPRESA, ANO, MES, ALMOX, PRODUTO, COR, TAMANHO, "
                          "ESTOQUE_BALANCO, ESTOQUE_ORIGEM, PRECO_REPOSICAO, FRETE_REPOSICAO, CUSTO_PRODUTO, CUSTO_FRETE, "
                          "USUARIO, PRECO_REPOSICAO_CTB, CUSTO_PRODUTO_CTB) VALUES ('001', " +
                              std::to_string(ano) + ", " + std::to_string(mes) + ", " + std::to_string(almox) + ", '" +
                              produto + "', '00', '00', " + std::to_string(balanco) + ", " + std::to_string(origem) +
                              ", 6, 5, 4, 3, '" + usuario + "', 2, 1)");
    }
    // custos fills CUSTO_PRODUTO_UNIT, PRECO_REPOSICAO_ANT, PRECO_REPOSICAO_CTB_ANT and
    // CUSTO_PRODUTO_CTB_ANT, in that order, as raw SQL, so NULL can be passed. DATA_DIGITACAO is
    // the entry date at 09:00.
    void entrada(const char* nf, const char* data, const char* status, const char* produto, double qtd,
                 const char* custos) {
        run(contingencia, std::string("INSERT INTO DBA.TBESTENTRADA (EMPRESA, FORNECEDOR, SERIE, NUMERO_NF, "
                                      "DATA_ENTRADA, DATA_DIGITACAO, STATUS) VALUES ('001', 'F1', '1', '") +
                              nf + "', '" + data + "', '" + data + " 09:00:00', '" + status + "')");
        run(contingencia, std::string("INSERT INTO DBA.TBESTITENSENTRADA (EMPRESA, FORNECEDOR, SERIE, NUMERO_NF, "
                                      "PRODUTO, COR, TAMANHO, QUANTIDADE, IDENTIFICADOR, CUSTO_PRODUTO_UNIT, "
                                      "PRECO_REPOSICAO_ANT, PRECO_REPOSICAO_CTB_ANT, CUSTO_PRODUTO_CTB_ANT) VALUES "
                                      "('001', 'F1', '1', '") +
                              nf + "', '" + produto + "', '00', '00', " + std::to_string(qtd) + ", 1, " + custos + ")");
    }
    // The counter gives the order's items AGRUPAMENTO '001', '002' and so on, so no two items of
    // one order share it.
    void venda(const char* pedido, const char* data, const char* status, const char* proposta,
               std::initializer_list<std::pair<const char*, int>> itens) {
        run(contingencia, std::string("INSERT INTO DBA.TBVENPEDIDO (EMPRESA, PEDIDO, DATA_VENDA, STATUS, PROPOSTA) "
                                      "VALUES ('001', '") +
                              pedido + "', '" + data + "', '" + status + "', '" + proposta + "')");
        int n = 0;
        for (const auto& [produto, qtd] : itens)
            run(contingencia, std::string("INSERT INTO DBA.TBVENITENSPEDIDO (EMPRESA, PEDIDO, PRODUTO, COR, TAMANHO, "
                                          "AGRUPAMENTO, QUANTIDADE) VALUES ('001', '") +
                                  pedido + "', '" + produto + "', '00', '00', '00" + std::to_string(++n) + "', " +
                                  std::to_string(qtd) + ")");
    }
    // This builds March 2024 for place 1: February balances to carry, stale March rows of P1 and
    // P4, rows of place 2 and of April that must stay, and entries and sales inside and outside
    // March.
    void março() {
        mensal(2024, 2, 1, "P1", 5, 2);
        mensal(2024, 2, 1, "P2", 10, 0);
        mensal(2024, 2, 2, "P1", 99, 0);
        mensal(2024, 3, 1, "P1", 777, 0, "VELHO");
        mensal(2024, 3, 1, "P4", 5, 0, "VELHO");
        mensal(2024, 3, 2, "P1", 555, 0, "OUTRO");
        mensal(2024, 4, 1, "P1", 444, 0, "ABRIL");
        // P2's February entry: its NULL replacement prices leave the product's values in place,
        // while its CTB cost of 52 is taken.
        entrada("E0", "2024/02/10", "A", "P2", 3, "35, NULL, NULL, 52");
        entrada("E1", "2024/03/10", "A", "P1", 10, "33, 63, 43, 0");
        entrada("E2", "2024/03/11", "C", "P1", 100, "90, 90, 90, 90");
        entrada("E3", "2024/04/02", "A", "P1", 1000, "80, 80, 80, 80");
        venda("S1", "2024/03/15", "E", "N", {{"P1", 3}, {"P3", 2}});
        venda("S2", "2024/03/15", "E", "S", {{"P1", 50}});
        venda("S3", "2024/03/16", "C", "N", {{"P1", 60}});
        venda("S4", "2024/03/31", "E", "N", {{"P2", 4}});
        venda("S5", "2024/04/01", "E", "N", {{"P2", 70}});
    }
    // onde is spliced into the WHERE clause as given.
    Rows estoque(const std::string& onde) {
        return rows(contingencia, "SELECT ANO, MES, ALMOX, PRODUTO, ESTOQUE_BALANCO, ESTOQUE_ORIGEM, PRECO_REPOSICAO, "
                                  "FRETE_REPOSICAO, CUSTO_PRODUTO, CUSTO_FRETE, USUARIO, PRECO_REPOSICAO_CTB, "
                                  "CUSTO_PRODUTO_CTB FROM DBA.TBESTESTOQUEMENSAL WHERE " + onde +
                                  " ORDER BY ANO, MES, ALMOX, PRODUTO");
    }
    // Each call builds a new form, passing a callback that increments pumps. It sets the three
    // edits without calling their exit handlers, so no padding is applied, then clicks BitBtn1.
    void reprocessa(const char* almox, const char* mes, const char* ano) {
        TFrmRepEstMensal f({contingencia, QueryContingencia, QueryContingencia2, "001", [this] { ++pumps; }}, dialogs);
        f.EditAlmox.setText(almox);
        f.EditMes.setText(mes);
        f.EditAno.setText(ano);
        f.BitBtn1.click();
        rotulo = f.cxLabelInfo.caption();
    }
    std::string rotulo;
};

// These are the rows a rebuild of March for place 1 must leave untouched, in estoque's order:
// February of both places, March of place 2 and April of place 1.
const Rows kForaDoMes{
    {"2024", "2", "1", "P1", "2.000", "5.000", "6.0000", "5.0000", "4.0000", "3.0000", "FEV", "2.0000", "1.0000"},
    {"2024", "2", "1", "P2", "0.000", "10.000", "6.0000", "5.0000", "4.0000", "3.0000", "FEV", "2.0000", "1.0000"},
    {"2024", "2", "2", "P1", "0.000", "99.000", "6.0000", "5.0000", "4.0000", "3.0000", "FEV", "2.0000", "1.0000"},
    {"2024", "3", "2", "P1", "0.000", "555.000", "6.0000", "5.0000", "4.0000", "3.0000", "OUTRO", "2.0000", "1.0000"},
    {"2024", "4", "1", "P1", "0.000", "444.000", "6.0000", "5.0000", "4.0000", "3.0000", "ABRIL", "2.0000", "1.0000"}};

// Hand-computed: P1 starts with 5 + 2, takes the entry's 10 and the sale's 3 (the cancelled entry,
// the proposal, the cancelled sale and April's moves do not count) and the costs of its March entry
// (CUSTO_PRODUTO_CTB stays the product's: the entry's is 0); P2 starts with 10, sells 4 and keeps
// the costs of its February entry where they are given; P3, sold without history, is inserted with
// the product's costs; P4's stale row goes. No other place or month changes.
TEST_F(RepEstMensal, TheMonthOfThePlaceIsRebuiltAndNothingElseChanges) {
    março();
    reprocessa("1", "3", "2024");
    // P1's origin is 5 + 2 + 10 − 3 = 14, and P2's is 10 − 4 = 6, the sale of 31/03 counting and
    // April's not. Freight columns come from the product in all three rows, such as P2's 1.5 and
    // 2.5. Carried rows keep the user 'FEV'.
    EXPECT_EQ(estoque("ANO = 2024 AND MES = 3 AND ALMOX = 1"),
              (Rows{{"2024", "3", "1", "P1", "0.000", "14.000", "63.0000", "1.0000", "33.0000", "2.0000", "FEV",
                     "43.0000", "50.0000"},
                    {"2024", "3", "1", "P2", "0.000", "6.000", "61.0000", "1.5000", "35.0000", "2.5000", "FEV",
                     "41.0000", "52.0000"},
                    {"2024", "3", "1", "P3", "0.000", "-2.000", "12.0000", "7.0000", "9.0000", "8.0000", "REPROCESSA",
                     "10.0000", "11.0000"}}));
    EXPECT_EQ(estoque("NOT (ANO = 2024 AND MES = 3 AND ALMOX = 1)"), kForaDoMes);
    const auto m = dialogs.messages();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].caption + ": " + m[0].text, "Informação: Reprocessa realizado com sucesso!");
    // After a successful run, the label is back to waiting.
    EXPECT_EQ(rotulo, "Aguardando...");
}

// A failure on the fourth movement row (P3's insert) leaves the month as it was: its stale rows
// back, nothing carried or added.
TEST_F(RepEstMensal, AFailureMidwayChangesNothing) {
    março();
    run(contingencia, "CREATE TABLE DBA.UMA (X INTEGER)");
    run(contingencia, "INSERT INTO DBA.UMA (X) VALUES (1)");
    run(contingencia, "CREATE TABLE DBA.FALHA (X INTEGER NOT NULL)");
    // The trigger inserts NULL into a NOT NULL column only for P3's row. DBA.UMA supplies the one
    // row that this SELECT needs.
    run(contingencia, "CREATE TRIGGER TR_FALHA AFTER INSERT ON DBA.TBESTESTOQUEMENSAL REFERENCING NEW AS novo "
                      "FOR EACH ROW BEGIN INSERT INTO DBA.FALHA (X) SELECT NULL FROM DBA.UMA WHERE novo.PRODUTO = 'P3' END");
    const Rows antes = estoque("1 = 1");
    // Padded '001' and '03' are accepted. The DbError reaches the caller, no message is shown, no
    // transaction stays open, and every row is as before.
    EXPECT_THROW(reprocessa("001", "03", "2024"), db::DbError);
    EXPECT_EQ(estoque("1 = 1"), antes);
    EXPECT_TRUE(dialogs.messages().empty());
    EXPECT_FALSE(contingencia.InTransaction());
}

// January carries December of the year before.
TEST_F(RepEstMensal, JanuaryCarriesDecemberOfThePreviousYear) {
    mensal(2023, 12, 1, "P1", 8, 1, "DEZ");
    mensal(2024, 12, 1, "P2", 50, 0, "DEZ");
    reprocessa("", "1", "2024");
    // December 2024 is not carried into January 2024. Only December 2023 is: P1's origin 8 plus
    // balance 1 gives 9, with its costs and user 'DEZ'.
    EXPECT_EQ(estoque("ANO = 2024 AND MES = 1"),
              (Rows{{"2024", "1", "1", "P1", "0.000", "9.000", "6.0000", "5.0000", "4.0000", "3.0000", "DEZ", "2.0000",
                     "1.0000"}}));
}

TEST_F(RepEstMensal, TheEditsAndWhatIsRefused) {
    TFrmRepEstMensal f({contingencia, QueryContingencia, QueryContingencia2, "001", {}}, dialogs);
    EXPECT_EQ(f.caption(), "Rep Est Mes");
    EXPECT_EQ(f.cxLabelInfo.caption(), "Aguardando...");
    // Leaving an empty place edit fills in '001'. Below, '7' becomes '007' and month '3' becomes
    // '03'.
    f.EditAlmoxExit();
    EXPECT_EQ(f.EditAlmox.text(), "001");
    f.EditAlmox.setText("7");
    f.EditAlmoxExit();
    EXPECT_EQ(f.EditAlmox.text(), "007");
    f.EditMes.setText("3");
    f.EditMesExit();
    EXPECT_EQ(f.EditMes.text(), "03");
    // This month-13 row must survive: the final count of 1 shows that none of the refused runs
    // touched the table.
    mensal(2024, 13, 7, "P1", 1, 0);
    // Months 13, 0 and 'x', then the two-digit year '24', are each refused with a 'Validação'
    // message, four in all.
    for (const char* mes : {"13", "0", "x"}) {
        f.EditMes.setText(mes);
        f.EditAno.setText("2024");
        f.BitBtn1.click();
    }
    f.EditMes.setText("3");
    f.EditAno.setText("24");
    f.BitBtn1.click();
    EXPECT_EQ(dialogs.messages().size(), 4u);
    for (const auto& m : dialogs.messages()) EXPECT_EQ(m.caption, "Validação");
    EXPECT_EQ(one(contingencia, "SELECT COUNT(*) FROM DBA.TBESTESTOQUEMENSAL"), "1");
}

}  // namespace
}  // namespace talvex::tools::testing
