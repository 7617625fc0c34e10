// The write-off copy (with a financial cash set) and the period's cash-book copy in separate runs,
// in either order, by document and by value: the contingency's cash book ends as the official one
// of the period, each payment once, and a rerun or a killed run run again changes nothing.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "forms/execucao/PeriodoFixture.h"
#include "forms/financeiro/Baixas.h"

namespace talvex::transfer::testing {
namespace {

const char* const kTabelas[] = {"TBCXALANCTO", "TBCXALANCTO_LIG_REC", "TBRECBAIXA", "TBRECDOCUMENTO"};

class CaixaDasBaixas : public PeriodoFixture {
protected:
    void SetUp() override {
        PeriodoFixture::SetUp();
        gera("60");
        if (IsSkipped()) return;
        copiaVendasPagasEmCaixa();
        if (HasFatalFailure()) return;
        limpa();
        ajustes.CaixaFinanceiro = "001";
        ajustes.HistoricoCaixa = "RECEBIMENTO";
    }

    void limpa() {
        run(contingencia, "DELETE FROM DBA.TBRECBAIXA");
        run(contingencia, "DELETE FROM DBA.TBCXALANCTO_LIG_REC");
        run(contingencia, "DELETE FROM DBA.TBCXALANCTO");
        run(contingencia, "UPDATE DBA.TBRECDOCUMENTO SET VALOR_AMORTIZADO = 0, DATA_BAIXA = NULL");
    }

    copiador::ResultadoCopia baixas(bool porValor) {
        return VerificaBaixas(ctx, ajustes.Inicio, ajustes.Fim, &ProgressBarUni, porValor);
    }
    copiador::ResultadoCopia caixa() { return VerificaMovcAIXA(ctx, "001"); }

    // The copies in the order asked, each one ending without a failure.
    void ambas(bool baixasPrimeiro, bool porValor) {
        const std::function<void()> b = [&] {
            const copiador::ResultadoCopia r = baixas(porValor);
            EXPECT_TRUE(r.ok()) << r.primeiroErro;
        };
        const std::function<void()> c = [&] {
            const copiador::ResultadoCopia r = caixa();
            EXPECT_TRUE(r.ok()) << r.primeiroErro;
        };
        (baixasPrimeiro ? b : c)();
        (baixasPrimeiro ? c : b)();
    }

    std::vector<Rows> destino() {
        std::vector<Rows> d;
        for (const char* t : kTabelas) {
            Rows r = rows(contingencia, std::string("SELECT * FROM DBA.") + t);
            std::sort(r.begin(), r.end());
            d.push_back(std::move(r));
        }
        return d;
    }

    // The official cash book of the period, entry for entry with its links, and nothing of the
    // write-off copy's own: every payment once.
    void umaVezCadaPagamento() {
        confereCaixa();
        confere("TBCXALANCTO_LIG_REC", "EMPRESA = '001' AND " + noPeriodo("DATA"));
        EXPECT_GT(linhas(contingencia, "TBRECBAIXA", "X.DINHEIRO + X.CHEQUE_AVISTA <> 0"), 3);
    }
};

// The official cash book books the receipts in the financial cash, or in a box of its own: the
// write-off copy's entry in the financial cash is the same payment all the same.
TEST_F(CaixaDasBaixas, EachPaymentOnceWhicheverCopyRunsFirst) {
    if (IsSkipped()) return;
    struct Caso {
        bool baixasPrimeiro, porValor;
        const char* caixaOficial;
    };
    for (const Caso c : {Caso{true, false, "001"}, Caso{false, false, "001"}, Caso{true, true, "001"},
                         Caso{false, true, "001"}, Caso{true, false, "003"}, Caso{false, false, "003"},
                         Caso{true, true, "003"}, Caso{false, true, "003"}}) {
        SCOPED_TRACE(std::string(c.baixasPrimeiro ? "baixas, depois caixa" : "caixa, depois baixas") +
                     (c.porValor ? " (pelo valor)" : " (pelo documento)") + ", recebimentos oficiais no caixa " +
                     c.caixaOficial);
        run(oficial, std::string("UPDATE DBA.TBCXALANCTO SET CAIXA = '") + c.caixaOficial + "' WHERE ORIGEM = 'REC'");
        run(oficial, std::string("UPDATE DBA.TBCXALANCTO_LIG_REC SET CAIXA = '") + c.caixaOficial + "'");
        limpa();
        if (c.baixasPrimeiro) {
            // The write-offs book the payments of their own; the day's codes are the official ones too.
            ASSERT_TRUE(baixas(c.porValor).ok());
            ASSERT_GT(linhas(contingencia, "TBCXALANCTO_LIG_REC"), 3);
            ASSERT_GT(linhas(contingencia, "TBCXALANCTO", "X.DATA = '2024/03/20' AND X.CAIXA = '001' AND X.CODIGO = "
                                                          "'00001'"),
                      0);
            ASSERT_TRUE(caixa().ok());
        } else {
            ASSERT_TRUE(caixa().ok());
            ASSERT_TRUE(baixas(c.porValor).ok());
        }
        umaVezCadaPagamento();

        const auto umaVez = destino();
        ambas(c.baixasPrimeiro, c.porValor);
        EXPECT_EQ(destino(), umaVez);
        ambas(!c.baixasPrimeiro, c.porValor);
        EXPECT_EQ(destino(), umaVez);
    }
}

// The cash book of the last day alone: the write-offs' own entries of the days before hold the day's
// official codes; they make way, each with its link row, and go once their official entries come.
TEST_F(CaixaDasBaixas, AnOwnEntryOnAnOfficialKeyMakesWay) {
    if (IsSkipped()) return;
    ASSERT_TRUE(baixas(false).ok());
    const std::string antes = "DATE(X.DATA_PAGAMENTO) < '2024/03/20'";
    const long long proprias = linhas(contingencia, "TBCXALANCTO_LIG_REC", antes);
    ASSERT_GT(proprias, 3);
    ASSERT_GT(linhas(contingencia, "TBCXALANCTO", "X.DATA = '2024/03/20' AND X.CODIGO = '00001' AND X.CAIXA = '001'"), 0);

    ajustes.Inicio = "20/03/2024";
    ASSERT_TRUE(caixa().ok());
    // The own entries left are those of the payments before the last day.
    const std::string propria = "EXISTS (SELECT NULL FROM DBA.TBCXALANCTO_LIG_REC L WHERE L.EMPRESA = TBCXALANCTO.EMPRESA "
                                "AND L.CAIXA = TBCXALANCTO.CAIXA AND L.DATA = TBCXALANCTO.DATA AND L.CODIGO = "
                                "TBCXALANCTO.CODIGO AND DATE(L.DATA_PAGAMENTO) < '2024/03/20')";
    confere("TBCXALANCTO", "EMPRESA = '001' AND DATA = '2024/03/20'", {},
            {"EMPRESA_CCUSTO", "CODIGO_CCUSTO", "EMPRESA_APL", "CODIGO_APL", "ID_MOV_CCUSTO", "ID_TRANSFERENCIA",
             "ID_INTEGRACAO_CTB", "CONTA_CTB"},
            "NOT " + propria);
    const long long doDia = linhas(oficial, "TBCXALANCTO_LIG_REC", "X.DATA = '2024/03/20'");
    ASSERT_GT(doDia, 0);
    EXPECT_EQ(linhas(contingencia, "TBCXALANCTO_LIG_REC", antes), proprias);
    EXPECT_EQ(linhas(contingencia, "TBCXALANCTO_LIG_REC"), proprias + doDia);
    EXPECT_EQ(linhas(contingencia, "TBCXALANCTO", "EXISTS (SELECT NULL FROM DBA.TBCXALANCTO_LIG_REC L WHERE "
                                                 "L.EMPRESA = X.EMPRESA AND L.CAIXA = X.CAIXA AND L.DATA = X.DATA "
                                                 "AND L.CODIGO = X.CODIGO AND DATE(L.DATA_PAGAMENTO) < '2024/03/20')"),
              proprias);

    ajustes.Inicio = "01/03/2024";
    ASSERT_TRUE(caixa().ok());
    umaVezCadaPagamento();
}

// The write-offs and then the cash book, killed at any moment and run again: what one run leaves.
TEST_F(CaixaDasBaixas, AKilledRunRunAgainLeavesEachPaymentOnce) {
    if (IsSkipped()) return;
    pumps = 0;
    ambas(true, false);
    const int total = pumps;
    const auto umaVez = destino();
    ASSERT_GT(total, 20);
    for (const int morte : {total / 5, total / 3, total / 2, total * 2 / 3, total * 4 / 5, total - 1}) {
        SCOPED_TRACE(morte);
        limpa();
        ASSERT_TRUE(morreNoBombeamento(morte, [&] { ambas(true, false); }));
        ambas(true, false);
        EXPECT_EQ(destino(), umaVez);
        umaVezCadaPagamento();
    }
}

}  // namespace
}  // namespace talvex::transfer::testing
