// The register movements with their closings and the cash-book entries of the generator's period:
// every column of every row the period holds arrives, each movement's closing the one of its own
// register, and a rerun writes nothing.
#include <string>

#include "forms/execucao/PeriodoFixture.h"

namespace talvex::transfer::testing {
namespace {

class MovimentoCaixa : public PeriodoFixture {
protected:
    void SetUp() override {
        PeriodoFixture::SetUp();
        gera();
    }
};

TEST_F(MovimentoCaixa, RegisterMovementsArriveWholeEachWithItsOwnRegistersClosing) {
    const std::string periodo = "X.EMPRESA = '001' AND " + noPeriodo("X.DATA_REGISTRO");
    // What the selection must leave out, and closings of one number on both registers that differ.
    ASSERT_GT(linhas(oficial, "TBVENMOVIMENTO", periodo + " AND X.TIPO = '6'"), 0);
    ASSERT_GT(linhas(oficial, "TBVENMOVIMENTO",
                     periodo + " AND X.TIPO <> '6' AND X.PEDIDO IS NOT NULL AND NOT " + movimentoDoPeriodo("X")),
              0);
    ASSERT_GT(linhas(oficial, "TBVENMOVIMENTO", periodo + " AND X.CARTAO_DEBITO <> 0"), 0);
    ASSERT_GT(linhas(oficial, "TBVENFECHAMENTO",
                     "EXISTS (SELECT NULL FROM DBA.TBVENFECHAMENTO F WHERE F.EMPRESA = X.EMPRESA AND F.FECHAMENTO = "
                     "X.FECHAMENTO AND F.REGISTRADORA <> X.REGISTRADORA AND F.DATA_FECHAMENTO <> X.DATA_FECHAMENTO)"),
              0);
    const long long movimentos = linhas(oficial, "TBVENMOVIMENTO", movimentoDoPeriodo("X"));

    const ResultadoCopia r = VerificaMovRegistradora(ctx, "001");
    ASSERT_TRUE(r.ok()) << r.primeiroErro;
    EXPECT_EQ(r.lidos, movimentos);
    EXPECT_EQ(r.copiados, movimentos);
    EXPECT_EQ(ProgressBarUni.position(), movimentos);
    confereMovimentos();
    // Each movement's sale first.
    EXPECT_EQ(linhas(contingencia, "TBVENMOVIMENTO",
                     "X.PEDIDO IS NOT NULL AND NOT EXISTS (SELECT NULL FROM DBA.TBVENPEDIDO P WHERE P.EMPRESA = X.EMPRESA "
                     "AND P.PEDIDO = X.PEDIDO)"),
              0);
    EXPECT_NE(traco(kTracoMovRegistradora).find("INSERT INTO dba.TBVENMOVIMENTO"), std::string::npos);

    // Again: nothing written.
    const ResultadoCopia de_novo = VerificaMovRegistradora(ctx, "001");
    EXPECT_TRUE(de_novo.ok()) << de_novo.primeiroErro;
    EXPECT_EQ(de_novo.copiados, 0);
    EXPECT_EQ(de_novo.ignorados, movimentos);
    confereMovimentos();

    // Movements copied before their register closed: each gets its closing, and the closing row.
    run(contingencia, "UPDATE DBA.TBVENMOVIMENTO SET FECHAMENTO = NULL WHERE OPERACAO - OPERACAO / 3 * 3 = 0");
    run(contingencia, "DELETE FROM DBA.TBVENFECHAMENTO WHERE FECHAMENTO - FECHAMENTO / 2 * 2 = 0");
    const ResultadoCopia fechando = VerificaMovRegistradora(ctx, "001");
    EXPECT_TRUE(fechando.ok()) << fechando.primeiroErro;
    EXPECT_GT(fechando.copiados, 0);
    confereMovimentos();
    EXPECT_TRUE(log().empty());
}

// A movement there with a closing of the destination's own keeps it.
TEST_F(MovimentoCaixa, AMovementThereWithAClosingIsLeftAlone) {
    ASSERT_TRUE(VerificaMovRegistradora(ctx, "001").ok());
    run(contingencia, "UPDATE DBA.TBVENMOVIMENTO SET FECHAMENTO = 99 WHERE OPERACAO = 1");
    const Rows antes = rows(contingencia, "SELECT * FROM DBA.TBVENMOVIMENTO ORDER BY REGISTRADORA, OPERACAO");
    EXPECT_EQ(VerificaMovRegistradora(ctx, "001").copiados, 0);
    EXPECT_EQ(rows(contingencia, "SELECT * FROM DBA.TBVENMOVIMENTO ORDER BY REGISTRADORA, OPERACAO"), antes);
}

TEST_F(MovimentoCaixa, CashBookEntriesArriveWholeOnceUnderTheirOwnCodes) {
    ASSERT_GT(linhas(oficial, "TBCXALANCTO", "X.EMPRESA_CCUSTO IS NOT NULL AND " + noPeriodo("X.DATA")), 0);
    ASSERT_GT(linhas(oficial, "TBCXALANCTO", "NOT (" + noPeriodo("X.DATA") + ")"), 0);
    const long long lancamentos = linhas(oficial, "TBCXALANCTO", noPeriodo("X.DATA"));

    const ResultadoCopia r = VerificaMovcAIXA(ctx, "001");
    ASSERT_TRUE(r.ok()) << r.primeiroErro;
    EXPECT_EQ(r.copiados, lancamentos);
    confereCaixa();
    EXPECT_NE(traco(kTracoMovCaixa).find("INSERT INTO dba.TBCXALANCTO"), std::string::npos);

    const ResultadoCopia de_novo = VerificaMovcAIXA(ctx, "001");
    EXPECT_TRUE(de_novo.ok()) << de_novo.primeiroErro;
    EXPECT_EQ(de_novo.copiados, 0);
    EXPECT_EQ(linhas(contingencia, "TBCXALANCTO"), lancamentos);
    confereCaixa();
}

}  // namespace
}  // namespace talvex::transfer::testing
