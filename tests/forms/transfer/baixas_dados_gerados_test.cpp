// The generator's receivables: open, partly and fully paid instalments paid in cash, by cheque and
// by other means; the write-offs of the invoiced ones copied by document arrive once, however often
// the copy runs, and each cash or cheque payment is booked once.
#include "BaixasFixture.h"
#include "support/DadosGerados.h"

namespace talvex::transfer::testing {
namespace {

class BaixasGeradas : public BaixasFixture {
protected:
    void SetUp() override {
        BaixasFixture::SetUp();
        if (!test::geradorCompilado()) GTEST_SKIP() << "talvexgen não compilado";
        for (db::Database* d : {&oficial, &contingencia}) run(*d, "DELETE FROM DBA.TBVENPEDIDO");
        const std::string args = "--rows 40 --companies 1 --today 2024-03-20 --tables ";
        test::runScriptText(oficial.connection(),
                            test::geraDados(dir, args + "TBVENPEDIDO,TBRECORIGEM,TBRECDOCUMENTO,TBRECBAIXA"));
        // The contingency database holds the documents, none of their payments.
        test::runScriptText(contingencia.connection(), test::geraDados(dir, args + "TBVENPEDIDO,TBRECORIGEM,TBRECDOCUMENTO"));
        run(contingencia, "UPDATE DBA.TBRECDOCUMENTO SET VALOR_AMORTIZADO = 0, DATA_BAIXA = NULL");
    }
};

const char* kFaturadas =
    "SELECT B.CLIENTE, B.NR_DOCUMENTO, B.PARCELA, B.DATA_PAGAMENTO, B.VALOR_BAIXA, B.DINHEIRO, B.CHEQUE_AVISTA "
    "FROM DBA.TBRECBAIXA B JOIN DBA.TBRECORIGEM O ON O.EMPRESA = B.EMPRESA AND O.CLIENTE = B.CLIENTE AND "
    "O.SERIE = B.SERIE AND O.NR_DOCUMENTO = B.NR_DOCUMENTO JOIN DBA.TBVENPEDIDO P ON P.EMPRESA = O.EMPRESA AND "
    "P.PEDIDO = O.PEDIDO_VENDA WHERE P.NOTA_FISCAL <> '0000000' OR P.SERIE_ECF IS NOT NULL ORDER BY 1, 2, 3, 4";

TEST_F(BaixasGeradas, SampleReceivablesAreCopiedOnceByDocument) {
    // Every kind the copy meets is there.
    EXPECT_NE(one(oficial, "SELECT COUNT(*) FROM DBA.TBRECDOCUMENTO WHERE VALOR_AMORTIZADO = 0"), "0");
    EXPECT_NE(one(oficial, "SELECT COUNT(*) FROM DBA.TBRECDOCUMENTO WHERE VALOR_AMORTIZADO > 0 AND DATA_BAIXA IS NULL"), "0");
    EXPECT_NE(one(oficial, "SELECT COUNT(*) FROM DBA.TBRECDOCUMENTO WHERE VALOR_AMORTIZADO = VALOR AND DATA_BAIXA IS NOT NULL"), "0");
    EXPECT_NE(one(oficial, "SELECT COUNT(*) FROM DBA.TBRECBAIXA WHERE DINHEIRO > 0 AND CHEQUE_AVISTA = 0"), "0");
    EXPECT_NE(one(oficial, "SELECT COUNT(*) FROM DBA.TBRECBAIXA WHERE CHEQUE_AVISTA > 0 AND DINHEIRO = 0"), "0");
    EXPECT_NE(one(oficial, "SELECT COUNT(*) FROM DBA.TBRECBAIXA WHERE DINHEIRO + CHEQUE_AVISTA = 0"), "0");
    EXPECT_EQ(one(oficial, "SELECT COUNT(*) FROM DBA.TBRECDOCUMENTO D WHERE VALOR_AMORTIZADO <> (SELECT "
                           "COALESCE(SUM(VALOR_BAIXA), 0) FROM DBA.TBRECBAIXA B WHERE B.EMPRESA = D.EMPRESA AND "
                           "B.CLIENTE = D.CLIENTE AND B.SERIE = D.SERIE AND B.NR_DOCUMENTO = D.NR_DOCUMENTO AND "
                           "B.PARCELA = D.PARCELA)"),
              "0");

    for (int vez = 0; vez < 2; ++vez) {
        const ResultadoCopia r = copia(false, "01/01/2024", "20/03/2024");
        EXPECT_TRUE(r.ok()) << r.primeiroErro;
    }
    ASSERT_NE(rows(oficial, kFaturadas).size(), 0u);
    iguais(kFaturadas);
    EXPECT_EQ(one(contingencia, "SELECT COUNT(*) FROM DBA.TBCXALANCTO_LIG_REC"),
              one(contingencia, "SELECT COUNT(*) FROM DBA.TBRECBAIXA WHERE DINHEIRO + CHEQUE_AVISTA <> 0"));
    EXPECT_EQ(one(contingencia, "SELECT COUNT(*) FROM DBA.TBCXALANCTO"),
              one(contingencia, "SELECT COUNT(*) FROM DBA.TBCXALANCTO_LIG_REC"));
}

}  // namespace
}  // namespace talvex::transfer::testing
