// The pre-dated cheques settled in the period and the receivables without an order, over the
// generator's data: every column arrives, only where the destination holds the sale, once.
#include <string>
#include <vector>

#include "forms/execucao/PeriodoFixture.h"

namespace talvex::transfer::testing {
namespace {

// Fixture over the data `gera("60")` builds: each test starts with the cheques, sales and
// receivables it made in the official database, and sends whole sales across with `copia` before
// settling cheques.
class ChequesReceber : public PeriodoFixture {
protected:
    void SetUp() override {
        PeriodoFixture::SetUp();
        gera("60");
    }

    // The cheques of a sale with an invoice or a fiscal-printer number.
    static std::string deVendaComDocumento(const std::string& h) {
        // Builds an EXISTS predicate tied to the alias `h`: the cheque's sale must have a
        // NOTA_FISCAL other than '0000000' or a NUMERO_ECF. For `h` = "X" it joins `P.PEDIDO =
        // X.PEDIDO_VENDA`.
        return "EXISTS (SELECT NULL FROM DBA.TBVENPEDIDO P WHERE P.EMPRESA = " + h + ".EMPRESA AND P.PEDIDO = " + h +
               ".PEDIDO_VENDA AND (P.NOTA_FISCAL <> '0000000' OR P.NUMERO_ECF IS NOT NULL))";
    }
    // Distinct sale numbers with such cheques, in ascending order. The tests depend on this order:
    // `vendas[0]` is always the lowest.
    std::vector<std::string> vendasDeCheques() {
        std::vector<std::string> v;
        for (const auto& r : rows(oficial, "SELECT DISTINCT X.PEDIDO_VENDA FROM DBA.TBRECPREDATADO X WHERE " +
                                               deVendaComDocumento("X") + " ORDER BY 1"))
            v.push_back(r[0]);
        return v;
    }
    // Every cheque of `pedidos` settled in the period, in the official database.
    void baixaNoOficial() {
        // The `DATA_BAIXA IS NULL` branch is needed because NOT on a comparison with NULL is
        // unknown, so unsettled cheques would otherwise keep their null date. All matched cheques
        // get one moment, 15/03/2024 16:45:10, with 0 left and status 'B'.
        run(oficial, "UPDATE DBA.TBRECPREDATADO SET DATA_BAIXA = '2024/03/15 16:45:10', VALOR_DISPONIVEL = 0, "
                     "STATUS = 'B' WHERE DATA_BAIXA IS NULL OR NOT (" + noPeriodo("DATA_BAIXA") + ")");
    }
    // The cheques `onde` selects on both sides; those the settlement wrote keep the status they were
    // copied with ('A'): the settlement writes the date and the amount left.
    void confereCheques(const std::string& onde, bool liquidados = false) {
        std::map<std::string, test::Esperado> e;
        // A settlement writes only the date and the amount left. Cheques that were already in the
        // destination are therefore expected to keep 'A' instead of the official 'B'.
        if (liquidados) e["STATUS"] = test::vira::Fixo(db::Value("A"));
        confere("TBRECPREDATADO", onde, std::move(e),
                {"CONTA_CTB", "TRANSACAO", "EMPRESA_CCUSTO", "CODIGO_CCUSTO", "EMPRESA_APL", "CODIGO_APL", "ID_MOV_CCUSTO",
                 "ID_CUSTODIA", "ID_INTEGRACAO_CTB"},
                onde);
    }
};

TEST_F(ChequesReceber, ChequesSettledInThePeriodReachTheSalesTheDestinationHolds) {
    const std::vector<std::string> vendas = vendasDeCheques();
    // Three sales are needed: `vendas[0]` stays out, `vendas[1]` loses a cheque, and at least one
    // more sale is copied untouched.
    ASSERT_GE(vendas.size(), 3u) << "o gerador não tem vendas com cheques o bastante";
    // The first sale's cheques stay outside: the destination lacks the sale.
    for (std::size_t i = 1; i < vendas.size(); ++i) ASSERT_TRUE(copia(vendas[i], false).copia.ok());
    const long long naoSelecionados = linhas(oficial, "TBRECPREDATADO", "NOT " + deVendaComDocumento("X"));
    // Cheques of sales without a document must exist, so the step's filter has something to leave
    // out.
    ASSERT_GT(naoSelecionados, 0);
    // Copied before they were settled; one cheque the destination lost.
    run(contingencia, "UPDATE DBA.TBRECPREDATADO SET DATA_BAIXA = NULL, VALOR_DISPONIVEL = VALOR, STATUS = 'A'");
    baixaNoOficial();
    // Removes the lowest-numbered cheque of `vendas[1]`. The step must then insert it whole
    // instead of updating it.
    run(contingencia, "DELETE FROM DBA.TBRECPREDATADO WHERE PEDIDO_VENDA = '" + vendas[1] + "' AND NR_CHEQUE = (SELECT "
                      "MIN(NR_CHEQUE) FROM DBA.TBRECPREDATADO WHERE PEDIDO_VENDA = '" + vendas[1] + "')");
    const long long cheques = linhas(oficial, "TBRECPREDATADO", deVendaComDocumento("X"));
    const long long semVenda = linhas(oficial, "TBRECPREDATADO", "X.PEDIDO_VENDA = '" + vendas[0] + "'");

    // Read count is every cheque of a documented sale. The cheques of `vendas[0]` are skipped
    // because the destination lacks that sale. For example, with 12 cheques of which 2 belong to
    // `vendas[0]`, the step copies 10 and ignores 2.
    const ResultadoCopia r = passos::BaixasCheque(ctx);
    ASSERT_TRUE(r.ok()) << r.primeiroErro;
    EXPECT_EQ(r.lidos, cheques);
    EXPECT_EQ(r.copiados, cheques - semVenda);
    EXPECT_EQ(r.ignorados, semVenda);
    // Once the step ends, both numbers in the caption equal the cheque count, e.g. "Baixa Cheque
    // (12-12) ->".
    EXPECT_EQ(LabelInfo.caption(), "Baixa Cheque (" + std::to_string(cheques) + "-" + std::to_string(cheques) + ") ->");
    EXPECT_FALSE(ProgressBarUni.visible());
    // The one written now arrives whole; the others keep the status they were copied with.
    const std::string perdido = "TBRECPREDATADO.PEDIDO_VENDA = '" + vendas[1] + "' AND TBRECPREDATADO.NR_CHEQUE = "
                                "(SELECT MIN(H.NR_CHEQUE) FROM DBA.TBRECPREDATADO H WHERE H.PEDIDO_VENDA = '" + vendas[1] + "')";
    const std::string vendidos = "TBRECPREDATADO.PEDIDO_VENDA <> '" + vendas[0] + "' AND " +
                                 deVendaComDocumento("TBRECPREDATADO") + " AND NOT (" + perdido + ")";
    confereCheques(perdido);
    confereCheques(vendidos, true);
    EXPECT_EQ(linhas(contingencia, "TBRECPREDATADO", "X.PEDIDO_VENDA = '" + vendas[0] + "'"), 0);
    EXPECT_EQ(fireTriggers(), "ON");

    // Everything now matches, so a second run writes nothing and the two groups compare as before.
    const ResultadoCopia de_novo = passos::BaixasCheque(ctx);
    EXPECT_TRUE(de_novo.ok()) << de_novo.primeiroErro;
    EXPECT_EQ(de_novo.copiados, 0);
    confereCheques(perdido);
    confereCheques(vendidos, true);
}

// Without a start date: from one second after the stored moment on.
TEST_F(ChequesReceber, WithoutAStartDateFromTheStoredMomentOn) {
    const std::vector<std::string> vendas = vendasDeCheques();
    for (const std::string& v : vendas) ASSERT_TRUE(copia(v, false).copia.ok());
    // Only the settlement date and amount are cleared; the status stays as it was copied.
    run(contingencia, "UPDATE DBA.TBRECPREDATADO SET DATA_BAIXA = NULL, VALOR_DISPONIVEL = VALOR");
    run(oficial, "UPDATE DBA.TBRECPREDATADO SET DATA_BAIXA = '2024/03/15 16:45:10', VALOR_DISPONIVEL = 0 WHERE "
                 "PEDIDO_VENDA = '" + vendas[0] + "'");
    // The other sales sit exactly on the stored moment. An empty start date means "strictly after"
    // it, so only the cheques of `vendas[0]`, one second later, count.
    run(oficial, "UPDATE DBA.TBRECPREDATADO SET DATA_BAIXA = '2024/03/15 16:45:09' WHERE PEDIDO_VENDA <> '" +
                     vendas[0] + "'");
    ajustes.DtHoraUltimaBaixaCheque = "15/03/2024 16:45:09";
    const ResultadoCopia r = VerificaCheques(ctx, "", "", nullptr);
    ASSERT_TRUE(r.ok()) << r.primeiroErro;
    EXPECT_EQ(r.copiados, linhas(oficial, "TBRECPREDATADO", "X.PEDIDO_VENDA = '" + vendas[0] + "'"));
    EXPECT_EQ(linhas(contingencia, "TBRECPREDATADO", "X.DATA_BAIXA IS NOT NULL"), r.copiados);
}

// The lines of a settlement that fails name the cheque's own customer, sale and settlement, and the
// run log its key, each with the database's text.
TEST_F(ChequesReceber, ASettlementThatFailsNamesTheChequeWithTheDatabasesText) {
    const std::vector<std::string> vendas = vendasDeCheques();
    ASSERT_FALSE(vendas.empty());
    ASSERT_TRUE(copia(vendas[0], false).copia.ok());
    run(contingencia, "UPDATE DBA.TBRECPREDATADO SET DATA_BAIXA = NULL, VALOR_DISPONIVEL = VALOR");
    run(oficial, "UPDATE DBA.TBRECPREDATADO SET DATA_BAIXA = '2024/03/15 16:45:10', VALOR_DISPONIVEL = 0 WHERE "
                 "PEDIDO_VENDA = '" + vendas[0] + "'");
    // The lowest-numbered cheque of the sale, with its series taken from the invoice or, failing
    // that, the fiscal printer. The expected log line names this cheque.
    const auto c = rows(oficial, "SELECT X.CLIENTE, X.BANCO, X.AGENCIA, X.CONTA, X.NR_CHEQUE, COALESCE(P.SERIE_NF, "
                                 "P.SERIE_ECF) FROM DBA.TBRECPREDATADO X JOIN DBA.TBVENPEDIDO P ON P.EMPRESA = X.EMPRESA "
                                 "AND P.PEDIDO = X.PEDIDO_VENDA WHERE X.PEDIDO_VENDA = '" + vendas[0] +
                                     "' ORDER BY X.NR_CHEQUE")
                       .front();
    // A unique index on the settlement moment, plus a row of company '009' already holding
    // 16:45:10, makes the first settlement written collide.
    run(contingencia, "CREATE UNIQUE INDEX UQ_BAIXA ON DBA.TBRECPREDATADO (DATA_BAIXA)");
    run(contingencia, "INSERT INTO DBA.TBRECPREDATADO (EMPRESA, BANCO, AGENCIA, CONTA, NR_CHEQUE, DATA_BAIXA) VALUES "
                      "('009', '001', '1', '1', '1', '2024/03/15 16:45:10')");

    const ResultadoCopia r = VerificaCheques(ctx, "01/03/2024", "20/03/2024", nullptr);
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.falhas, 1);
    ASSERT_NE(r.primeiroErro.find("unique"), std::string::npos) << r.primeiroErro;
    // Four memo lines: a header, the cheque's customer, series, document and payment moment in
    // dd/mm/yyyy hh:mm:ss form, the database's error, and a blank line.
    EXPECT_EQ(MemoLog.lines().lines(),
              (std::vector<std::string>{"Erro na baixa : ",
                                        "Cliente : " + c[0] + " Serie : " + c[5] + " Nr.Docto : " + vendas[0] +
                                            " Dt. Pagamento: 15/03/2024 16:45:10",
                                        "Erro Ocorrido : " + r.primeiroErro, ""}));
    EXPECT_TRUE(log().empty()) << log().front();  // said once, by its four lines
    // No cheque of company '001' keeps a settlement date, so the failed write leaves nothing
    // behind.
    EXPECT_EQ(linhas(contingencia, "TBRECPREDATADO", "X.DATA_BAIXA IS NOT NULL AND X.EMPRESA = '001'"), 0);
    EXPECT_EQ(fireTriggers(), "ON");
}

TEST_F(ChequesReceber, ReceivablesWithoutAnOrderArriveWholeWithTheirInstalmentsAndWriteOffsOnce) {
    ASSERT_GT(linhas(oficial, "TBRECORIGEM", daOrigem("X")), 2);
    // An origin without a sale and outside the period must exist for the selection to leave it
    // out.
    ASSERT_GT(linhas(oficial, "TBRECORIGEM", "X.PEDIDO_VENDA IS NULL AND NOT (" + noPeriodo("X.DATA_EMISSAO") + ")"), 0);
    ASSERT_GT(linhas(oficial, "TBRECBAIXA", daOrigemDe("X")), 0);
    ASSERT_GT(linhas(oficial, "TBRECDOCUMENTO", daOrigemDe("X") + " AND X.DATA_BAIXA IS NULL"), 0);
    const long long origens = linhas(oficial, "TBRECORIGEM", daOrigem("X"));

    const ResultadoCopia r = passos::MovRec(ctx);
    ASSERT_TRUE(r.ok()) << r.primeiroErro;
    EXPECT_EQ(r.copiados, origens);
    confereReceber();
    EXPECT_EQ(fireTriggers(), "ON");

    // The counts of write-offs and instalments before the rerun. Matching them afterwards shows
    // the rerun adds neither a second time.
    const long long baixas = linhas(contingencia, "TBRECBAIXA"), documentos = linhas(contingencia, "TBRECDOCUMENTO");
    const ResultadoCopia de_novo = passos::MovRec(ctx);
    EXPECT_TRUE(de_novo.ok()) << de_novo.primeiroErro;
    EXPECT_EQ(de_novo.copiados, 0);
    EXPECT_EQ(de_novo.ignorados, origens);
    EXPECT_EQ(linhas(contingencia, "TBRECBAIXA"), baixas);
    EXPECT_EQ(linhas(contingencia, "TBRECDOCUMENTO"), documentos);
    confereReceber();
}

// A failure on the third origin undoes the two before it, and says so with the origin's key.
TEST_F(ChequesReceber, AReceivableThatFailsUndoesTheWholeRunAndIsAFailure) {
    // Sorted by customer, series and document, which is the order the test expects the step to
    // write in. So `terceira` is the third origin it meets.
    const Rows origens = rows(oficial, "SELECT X.CLIENTE, X.SERIE, X.NR_DOCUMENTO, X.DATA_DIGITACAO FROM DBA.TBRECORIGEM X "
                                       "WHERE " + daOrigem("X") + " ORDER BY 1, 2, 3");
    ASSERT_GT(origens.size(), 2u);
    const auto& terceira = origens[2];
    // The '009' row takes the third origin's typing moment under a unique index, so writing that
    // origin fails after two have succeeded.
    run(contingencia, "CREATE UNIQUE INDEX UQ_DIGITACAO ON DBA.TBRECORIGEM (DATA_DIGITACAO)");
    run(contingencia, "INSERT INTO DBA.TBRECORIGEM (EMPRESA, CLIENTE, SERIE, NR_DOCUMENTO, DATA_DIGITACAO) VALUES "
                      "('009', '1', '1', '1', '" + terceira[3] + "')");
    // Triggers are switched off before the run. The check at the end shows the step turns them
    // back on even when it fails.
    run(contingencia, "SET OPTION DBA.FIRE_TRIGGERS = 'OFF'");

    const ResultadoCopia r = GravaReceber(ctx);
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.copiados, 0);
    // Reading stops at the failing origin: three are read, and the two written before it are
    // rolled back with their documents and write-offs.
    EXPECT_EQ(r.lidos, 3);
    EXPECT_EQ(linhas(contingencia, "TBRECORIGEM", "X.EMPRESA = '001'"), 0);
    EXPECT_EQ(linhas(contingencia, "TBRECDOCUMENTO"), 0);
    EXPECT_EQ(linhas(contingencia, "TBRECBAIXA"), 0);
    EXPECT_TRUE(log().empty()) << log().front();
    EXPECT_NE(r.primeiroErro.find("unique"), std::string::npos) << r.primeiroErro;
    EXPECT_EQ(MemoLog.lines().lines(),
              std::vector<std::string>{std::string(kPrefixoReceber) + "TBRECORIGEM (EMPRESA = '001', CLIENTE = '" + terceira[0] +
                                       "', SERIE = '" + terceira[1] + "', NR_DOCUMENTO = '" + terceira[2] +
                                       "'): " + r.primeiroErro});
    EXPECT_EQ(fireTriggers(), "ON");
}

}  // namespace
}  // namespace talvex::transfer::testing
