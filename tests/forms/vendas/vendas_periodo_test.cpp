// The period copies of sales over the generator's orders of one company: every sale of each kind
// arrives value for value with its items' stock movements, an order already there keeps its rows
// and gets its invoice data, a rerun writes nothing, a killed run run again gives what an undisturbed
// run gives, and a failing order leaves nothing of itself and ends the step.

#include "VendasPeriodoFixture.h"
#include "forms/vendas/VendasPeriodo.h"

namespace talvex::transfer::testing {
namespace {

class VendasDoPeriodo : public VendasPeriodoFixture {
protected:
    void SetUp() override {
        VendasPeriodoFixture::SetUp();
        gera();
    }
    // Both copies, as the movement run calls them.
    std::pair<ResultadoCopia, ResultadoCopia> ambas() {
        const ResultadoCopia notas = VerificaNotas(ctx, "001");
        const ResultadoCopia cupom = VerificaCupom(ctx, "001");
        return {notas, cupom};
    }
    long long selecionadas(const std::string& condicao) {
        return conta(oficial, "SELECT COUNT(*) FROM DBA.TBVENPEDIDO P WHERE P.EMPRESA = '001' AND " + condicao);
    }
};

TEST_F(VendasDoPeriodo, EverySaleOfEachKindArrivesValueForValueAndARerunWritesNothing) {
    const auto [notas, cupom] = ambas();
    ASSERT_TRUE(notas.ok()) << notas.primeiroErro;
    ASSERT_TRUE(cupom.ok()) << cupom.primeiroErro;
    EXPECT_EQ(notas.copiados, selecionadas(kComNota));
    EXPECT_EQ(cupom.copiados, selecionadas(kComCupom));
    ASSERT_GT(notas.copiados, 0);
    ASSERT_GT(cupom.copiados, 0);
    conferePedidos(kComNota, false);
    conferePedidos(kComCupom, true);
    // Nothing else: no proposal, cancelled sale, sale without a document or sale outside the period.
    EXPECT_EQ(conta(contingencia, "SELECT COUNT(*) FROM DBA.TBVENPEDIDO"), notas.copiados + cupom.copiados);
    // An item of identifier 0 moved no stock: the official movements of identifier 0 stay behind.
    ASSERT_GT(conta(oficial, "SELECT COUNT(*) FROM DBA.TBUNIMOV_ALMOX WHERE IDENTIFICADOR = 0"), 0);
    EXPECT_EQ(conta(contingencia, "SELECT COUNT(*) FROM DBA.TBUNIMOV_ALMOX WHERE IDENTIFICADOR = 0"), 0);
    // An item stocked in two places brings both movements.
    EXPECT_GT(conta(contingencia, "SELECT COUNT(*) FROM (SELECT IDENTIFICADOR FROM DBA.TBUNIMOV_ALMOX GROUP BY "
                                  "IDENTIFICADOR HAVING COUNT(*) = 2) X"),
              0);
    EXPECT_EQ(traco("vendacomnota.txt").find("(TbVenPedido.NOTA_FISCAL <> '0000000' OR TBVENPEDIDO.NUMERO_NFCE IS NOT "
                                             "NULL)") != std::string::npos,
              true);
    EXPECT_NE(traco("vendacomcupom.txt").find("TbVenPedido.NUMERO_ECF IS NOT NULL"), std::string::npos);
    EXPECT_NE(traco("vendacomnota.txt").find("ORDER BY TbVenPedido.Pedido "), std::string::npos);

    const auto antes = retrato();
    const auto [notas2, cupom2] = ambas();
    EXPECT_TRUE(notas2.ok() && cupom2.ok()) << notas2.primeiroErro << cupom2.primeiroErro;
    EXPECT_EQ(notas2.copiados + cupom2.copiados, 0);
    EXPECT_EQ(notas2.ignorados, notas.copiados);
    EXPECT_EQ(retrato(), antes);
    EXPECT_EQ(fireTriggers(), "ON");
    EXPECT_TRUE(log().empty()) << log().front();
}

TEST_F(VendasDoPeriodo, PresentOrdersKeepTheirRowsAndGetTheirInvoiceData) {
    ASSERT_TRUE(VerificaNotas(ctx, "001").ok());
    const std::string nfce = one(oficial, "SELECT MIN(P.PEDIDO) FROM DBA.TBVENPEDIDO P WHERE P.EMPRESA = '001' AND " +
                                              kComNota + " AND (SELECT COUNT(*) FROM DBA.TBVENNFCE N WHERE N.EMPRESA = "
                                                         "P.EMPRESA AND N.PEDIDO = P.PEDIDO) = 2");
    const std::string nota = one(oficial, "SELECT MIN(P.PEDIDO) FROM DBA.TBVENPEDIDO P WHERE P.EMPRESA = '001' AND " +
                                              kComNota + " AND P.MODELO_NF = '55'");
    ASSERT_NE(nfce, "NULL");
    ASSERT_NE(nota, "NULL");
    // The official order changes its invoice and its note; the contingency lost the NFC-e records
    // of another and keeps a stock movement of its own.
    run(oficial, "UPDATE DBA.TBVENPEDIDO SET NOTA_FISCAL = '0099999', CHAVEACESSO_NFCE = 'CHAVE D''ÁVILA', "
                 "NRPROTOLOCOCANCELAMENTONFCE = '135:EMPRESA', OBSERVACAO = 'outra' WHERE EMPRESA = '001' AND PEDIDO = '" +
                     nota + "'");
    run(contingencia, "DELETE FROM DBA.TBVENNFCE WHERE PEDIDO = '" + nfce + "'");
    run(contingencia, "UPDATE DBA.TBUNIMOV_ALMOX SET QUANTIDADE = 99 WHERE IDENTIFICADOR IN (SELECT IDENTIFICADOR "
                      "FROM DBA.TBVENITENSPEDIDO WHERE PEDIDO = '" + nota + "')");
    const auto itens = rows(contingencia, "SELECT * FROM DBA.TBVENITENSPEDIDO WHERE PEDIDO = '" + nota + "' ORDER BY 4, 5, 6");
    const std::string observacao = one(contingencia, "SELECT OBSERVACAO FROM DBA.TBVENPEDIDO WHERE PEDIDO = '" + nota + "'");

    const ResultadoCopia r = VerificaNotas(ctx, "001");
    ASSERT_TRUE(r.ok()) << r.primeiroErro;
    EXPECT_EQ(r.copiados, 2);  // the two orders written to; the rest left alone
    EXPECT_EQ(rows(contingencia, "SELECT NOTA_FISCAL, CHAVEACESSO_NFCE, NRPROTOLOCOCANCELAMENTONFCE, OBSERVACAO FROM "
                                 "DBA.TBVENPEDIDO WHERE PEDIDO = '" + nota + "'"),
              (Rows{{"0099999", "CHAVE D'ÁVILA", "135:EMPRESA", observacao}}));
    EXPECT_EQ(rows(contingencia, "SELECT * FROM DBA.TBVENITENSPEDIDO WHERE PEDIDO = '" + nota + "' ORDER BY 4, 5, 6"), itens);
    EXPECT_EQ(one(contingencia, "SELECT MIN(QUANTIDADE) FROM DBA.TBUNIMOV_ALMOX WHERE IDENTIFICADOR IN (SELECT "
                                "IDENTIFICADOR FROM DBA.TBVENITENSPEDIDO WHERE PEDIDO = '" + nota + "')"),
              "99.000");
    // Every NFC-e record of the order it lacked, as an undisturbed copy writes them.
    EXPECT_EQ(rows(contingencia, "SELECT STATUS, ULTIMA_CONSULTA FROM DBA.TBVENNFCE WHERE PEDIDO = '" + nfce + "' ORDER BY 2"),
              rows(oficial, "SELECT STATUS, ULTIMA_CONSULTA FROM DBA.TBVENNFCE WHERE EMPRESA = '001' AND PEDIDO = '" +
                                nfce + "' ORDER BY 2"));
    EXPECT_TRUE(log().empty()) << log().front();
}

// The batch and the order's fiscal-document rows are one transaction of the contingency database:
// the order whose batch fails at its instalments leaves no header, item or movement behind, the
// step ends there, and the orders before it stay.
TEST_F(VendasDoPeriodo, AFailingOrderLeavesNothingOfItselfAndEndsTheStep) {
    const Rows pedidos = rows(oficial, "SELECT P.PEDIDO FROM DBA.TBVENPEDIDO P WHERE P.EMPRESA = '001' AND " + kComNota +
                                           " AND EXISTS (SELECT NULL FROM DBA.TBVENPEDIDO_PARCELAS X WHERE X.EMPRESA = "
                                           "P.EMPRESA AND X.PEDIDO = P.PEDIDO) ORDER BY 1");
    ASSERT_GE(pedidos.size(), 3u);
    const std::string falha = pedidos[2][0];
    run(contingencia, "INSERT INTO DBA.TBVENPEDIDO_PARCELAS (EMPRESA, PEDIDO, PARCELA) VALUES ('001', '" + falha + "', 1)");

    const ResultadoCopia r = VerificaNotas(ctx, "001");
    EXPECT_EQ(r.falhas, 1);
    EXPECT_TRUE(r.interrompida);
    EXPECT_EQ(r.copiados, 2);
    for (const char* t : {"TBVENPEDIDO", "TBVENITENSPEDIDO", "TBVENNFECORVANE", "TBVENNFCE", "TBVENPEDIDO_DOC_FISCAL"})
        EXPECT_EQ(conta(contingencia, std::string("SELECT COUNT(*) FROM DBA.") + t + " WHERE PEDIDO = '" + falha + "'"), 0)
            << t;
    EXPECT_EQ(conta(contingencia, "SELECT COUNT(*) FROM DBA.TBUNIMOV_ALMOX M WHERE M.IDENTIFICADOR IN (SELECT "
                                  "IDENTIFICADOR FROM DBA.TBVENITENSPEDIDO I WHERE I.EMPRESA = '001' AND I.PEDIDO = '" +
                                      falha + "')"),
              0);
    EXPECT_EQ(conta(oficial, "SELECT COUNT(*) FROM DBA.TBUNIMOV_ALMOX M WHERE M.IDENTIFICADOR IN (SELECT "
                             "IDENTIFICADOR FROM DBA.TBVENITENSPEDIDO I WHERE I.EMPRESA = '001' AND I.PEDIDO = '" +
                                 falha + "')") > 0,
              true);
    EXPECT_EQ(conta(contingencia, "SELECT COUNT(*) FROM DBA.TBVENPEDIDO"), 2);
    ASSERT_EQ(MemoLog.lines().lines().size(), 1u);
    EXPECT_EQ(MemoLog.lines().lines()[0].rfind(std::string(kPrefixoVendasNota) + "TBVENPEDIDO (EMPRESA = '001', PEDIDO = '" +
                                                   falha + "'): ",
                                               0),
              0u)
        << MemoLog.lines().lines()[0];
    EXPECT_TRUE(log().empty()) << log().front();
    EXPECT_EQ(fireTriggers(), "ON");
    EXPECT_FALSE(oficial.InTransaction());
    // The trace keeps the batch that failed.
    EXPECT_NE(traco(kTracoVendaNota).find("'" + falha + "'"), std::string::npos);
}

// An order's fiscal-document rows come in its own batch, one transaction of the contingency database
// with the order, none of the official one: nothing of the order is seen without them, and the
// fiscal-document copy of the order, which would find every one of them there, is not run for it.
TEST_F(VendasDoPeriodo, TheOrderAndItsFiscalDocumentsShareATransactionOfTheContingencyDatabase) {
    int dentro = 0, fora = 0, oficialAberta = 0;
    aoBombear = [&] {
        (contingencia.InTransaction() ? dentro : fora) += 1;
        if (oficial.InTransaction()) ++oficialAberta;
    };
    const ResultadoCopia r = VerificaNotas(ctx, "001");
    ASSERT_TRUE(r.ok()) << r.primeiroErro;
    EXPECT_EQ(dentro, 0);
    EXPECT_EQ(fora, r.lidos);
    EXPECT_EQ(oficialAberta, 0);
    EXPECT_GT(conta(oficial, "SELECT COUNT(*) FROM DBA.TBVENPEDIDO_DOC_FISCAL WHERE " +
                                 doPedido("TBVENPEDIDO_DOC_FISCAL", kComNota)),
              0);
    EXPECT_TRUE(confere({.tabela = "TBVENPEDIDO_DOC_FISCAL", .origem = doPedido("TBVENPEDIDO_DOC_FISCAL", kComNota)}));
    EXPECT_EQ(traco(kTracoDocFiscal), "<sem arquivo>");
}

TEST_F(VendasDoPeriodo, TheSavedTexts) {
    const std::string cabeca =
        "SELECT TBVENPEDIDO.*,\r\nTBESTNATUREZA.GERA_ICMS,\r\nTBESTCONDICAOPAGTO.CREDIARIO,\r\n"
        "TBESTCONDICAOPAGTO.CLIENTE_FAT\r\nFROM DBA.TBVENPEDIDO \r\nJOIN DBA.TBESTNATUREZA ON TBESTNATUREZA.EMPRESA = "
        "TBVENPEDIDO.EMPRESA AND TBESTNATUREZA.CODIGO = TBVENPEDIDO.NATUREZA_OPERACAO\r\nLEFT OUTER JOIN "
        "DBA.TBESTCONDICAOPAGTO ON TBVENPEDIDO.EMPRESA = TBESTCONDICAOPAGTO.EMPRESA AND TBVENPEDIDO.CONDICAO_PAGAMENTO  "
        "= TBESTCONDICAOPAGTO.CODIGO \r\nWHERE TBVENPEDIDO.EMPRESA = '001' \r\nAND TBVENPEDIDO.PROPOSTA = 'N' \r\n";
    const std::string cauda = "AND TBVENPEDIDO.STATUS <> 'C' \r\nAND TBVENPEDIDO.DATA_VENDA >= '2024/02/25' AND "
                              "TBVENPEDIDO.DATA_VENDA <= '2024/03/19' \r\nORDER BY TbVenPedido.Pedido \r\n";
    ASSERT_TRUE(VerificaNotas(ctx, "001").ok());
    EXPECT_EQ(traco(kSelecaoVendasNota),
              cabeca + "AND (TbVenPedido.NOTA_FISCAL <> '0000000' OR TBVENPEDIDO.NUMERO_NFCE IS NOT NULL) \r\n" + cauda);
    ASSERT_TRUE(VerificaCupom(ctx, "001").ok());
    EXPECT_EQ(traco(kSelecaoVendasCupom), cabeca + "AND TbVenPedido.NUMERO_ECF IS NOT NULL \r\n" + cauda);
    // A coupon sale with a customer copied again: its batch holds the customer's own row, guarded.
    const Rows comCliente = rows(oficial, "SELECT P.PEDIDO, P.CLIENTE FROM DBA.TBVENPEDIDO P WHERE P.EMPRESA = '001' AND " +
                                              kComCupom + " AND P.CLIENTE IS NOT NULL AND P.CLIENTE <> '' ORDER BY 1");
    ASSERT_FALSE(comCliente.empty());
    const std::string pedido = comCliente[0][0], cliente = comCliente[0][1];
    for (const char* t : {"TBVENPEDIDO", "TBVENITENSPEDIDO", "TBVENPEDIDO_PARCELAS", "TBVENPEDIDO_DOC_FISCAL"})
        run(contingencia, std::string("DELETE FROM DBA.") + t + " WHERE PEDIDO = '" + pedido + "'");
    run(contingencia, "DELETE FROM DBA.TBRECPREDATADO WHERE PEDIDO_VENDA = '" + pedido + "'");
    ASSERT_TRUE(VerificaCupom(ctx, "001").ok());
    const std::string lote = traco(kTracoVendaCupom);
    EXPECT_NE(lote.find("IF NOT EXISTS(SELECT NULL FROM dba.TBUNICLIFOR WHERE CODIGO = '" + cliente +
                        "' AND EMPRESA = '001') begin \r\n   INSERT INTO dba.TBUNICLIFOR \r\n    "
                        "(CODIGO,EMPRESA,USUARIO,INSCRICAO_SUFRAMA) \r\n   VALUES \r\n    ('" + cliente +
                        "','001','CONVERSAO','') \r\nEND \r\n"),
              std::string::npos)
        << lote;
    EXPECT_NE(lote.find("NUMERO_ECF,SERIE_ECF,"), std::string::npos);
    EXPECT_EQ(lote.find("TBVENNFECORVANE"), std::string::npos);

    // Without the filters the settings leave out.
    ajustes.GeraVENDASsemECFNF = ajustes.ReplicarVendaSEMVerCFNF = true;
    VerificaNotas(ctx, "001");
    EXPECT_EQ(traco(kSelecaoVendasNota), cabeca + cauda);
    VerificaCupom(ctx, "001");
    EXPECT_EQ(traco(kSelecaoVendasCupom), cabeca + cauda);
}

TEST_F(VendasDoPeriodo, APeriodThatIsNoDateIsAFailureNotAnEmptyCopy) {
    ajustes.Fim = "31/02/2024";
    const ResultadoCopia r = VerificaCupom(ctx, "001");
    EXPECT_EQ(r.falhas, 1);
    ASSERT_EQ(MemoLog.lines().lines().size(), 1u);
    EXPECT_EQ(MemoLog.lines().lines()[0], std::string(kPrefixoVendasCupom) +
                                              "seleção: Período inválido: Data Final \"31/02/2024\" não é uma data");
    EXPECT_TRUE(log().empty()) << log().front();
    EXPECT_EQ(conta(contingencia, "SELECT COUNT(*) FROM DBA.TBVENPEDIDO"), 0);
}

// The child copies and dies without any clean-up, as a killed process would, at points between
// orders and inside an order's transaction (the fiscal-document copy breathes there).
TEST_F(VendasDoPeriodo, AKillAtAnyPointAndARerunGiveWhatAnUndisturbedRunGives) {
    {
        const auto [n, c] = ambas();
        ASSERT_TRUE(n.ok() && c.ok()) << n.primeiroErro << c.primeiroErro;
    }
    const auto esperado = retrato();
    int pontos = 0;
    for (int morte : {1, 2, 3, 5, 8, 13, 21}) {
        SCOPED_TRACE(morte);
        esvazia();
        if (morreNoBombeamento(morte, [&] { ambas(); })) ++pontos;
        ambas();
        EXPECT_EQ(retrato(), esperado);
        EXPECT_EQ(fireTriggers(), "ON");
    }
    EXPECT_GE(pontos, 5);  // most of the points fell inside the run
}

}  // namespace
}  // namespace talvex::transfer::testing
