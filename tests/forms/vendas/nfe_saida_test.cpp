// The NF-e records of the period (generated data): a record whose order is missing brings the whole
// order, a present one is updated where it differs, a missing one inserted, the period's last day
// taken whole; and the link of coupon sales to Z reductions on two printers whose days and coupon
// ranges overlap.
#include "VendasPeriodoFixture.h"
#include "forms/vendas/NfeSaida.h"

namespace talvex::transfer::testing {
namespace {

class NfeDoPeriodo : public VendasPeriodoFixture {
protected:
    void SetUp() override {
        VendasPeriodoFixture::SetUp();
        gera();
        // The records consulted yesterday and today; some of them for sales of earlier days.
        ajustes.Inicio = "19/03/2024";
        ajustes.Fim = "20/03/2024";
    }
    static constexpr const char* kDoPeriodo = "EMPRESA = '001' AND DATE(ULTIMA_CONSULTA) BETWEEN '2024/03/19' AND '2024/03/20'";
};

TEST_F(NfeDoPeriodo, MissingOrdersArriveWholeAndTheLastDayCountsWhole) {
    const long long registros = conta(oficial, std::string("SELECT COUNT(*) FROM DBA.TBVENNFECORVANE WHERE ") + kDoPeriodo);
    // Records consulted today after midnight, of sales of earlier days.
    ASSERT_GT(conta(oficial, "SELECT COUNT(*) FROM DBA.TBVENNFECORVANE N JOIN DBA.TBVENPEDIDO P ON P.EMPRESA = "
                             "N.EMPRESA AND P.PEDIDO = N.PEDIDO WHERE DATE(N.ULTIMA_CONSULTA) = '2024/03/20' AND "
                             "P.DATA_VENDA < '2024/03/19'"),
              0);
    const ResultadoCopia r = VerificaNfeSaida(ctx, "001");
    ASSERT_TRUE(r.ok()) << r.primeiroErro;
    EXPECT_EQ(r.lidos, registros);
    EXPECT_EQ(r.copiados, registros);
    EXPECT_TRUE(confere({.tabela = "TBVENNFECORVANE",
                         .origem = kDoPeriodo,
                         .excecoes = {{"MENSAGEM", test::vira::Com([](const db::Value& v, const test::Linha&) {
                                           if (v.isNull() || v.toText().find_first_not_of(' ') == std::string::npos)
                                               return db::Value(std::string("SEM RETORNO"));
                                           return v;
                                       })}}}));
    EXPECT_EQ(conta(contingencia, "SELECT COUNT(*) FROM DBA.TBVENPEDIDO"), registros);
    // Each record's order whole, with its items.
    EXPECT_EQ(conta(contingencia, "SELECT COUNT(*) FROM DBA.TBVENITENSPEDIDO"),
              conta(oficial, "SELECT COUNT(*) FROM DBA.TBVENITENSPEDIDO I WHERE EXISTS (SELECT NULL FROM "
                             "DBA.TBVENNFECORVANE N WHERE N.EMPRESA = I.EMPRESA AND N.PEDIDO = I.PEDIDO AND "
                             "DATE(N.ULTIMA_CONSULTA) BETWEEN '2024/03/19' AND '2024/03/20')"));
    EXPECT_NE(traco(kSelecaoNfe).find("ULTIMA_CONSULTA  >= '2024/03/19'"), std::string::npos) << traco(kSelecaoNfe);
    EXPECT_NE(traco(kSelecaoNfe).find("ULTIMA_CONSULTA < '2024/03/21'"), std::string::npos) << traco(kSelecaoNfe);

    // Again: nothing written.
    const auto antes = retrato();
    const ResultadoCopia outra = VerificaNfeSaida(ctx, "001");
    EXPECT_TRUE(outra.ok()) << outra.primeiroErro;
    EXPECT_EQ(outra.copiados, 0);
    EXPECT_EQ(retrato(), antes);
    EXPECT_EQ(fireTriggers(), "ON");
    EXPECT_TRUE(log().empty()) << log().front();
}

TEST_F(NfeDoPeriodo, PresentRecordsAreUpdatedWhereTheyDifferAndMissingOnesInserted) {
    ASSERT_TRUE(VerificaNfeSaida(ctx, "001").ok());
    const Rows pedidos = rows(contingencia, "SELECT PEDIDO FROM DBA.TBVENNFECORVANE ORDER BY 1");
    ASSERT_GE(pedidos.size(), 2u);
    const std::string muda = pedidos[0][0], falta = pedidos[1][0];
    run(oficial, "UPDATE DBA.TBVENNFECORVANE SET STATUS = '135', MENSAGEM = '  ', QTD_CONSULTAS = 9, XML_CANCELAMENTO "
                 "= '<evento>D''Ávila :PEDIDO</evento>' WHERE PEDIDO = '" + muda + "'");
    run(contingencia, "DELETE FROM DBA.TBVENNFECORVANE WHERE PEDIDO = '" + falta + "'");
    const ResultadoCopia r = VerificaNfeSaida(ctx, "001");
    ASSERT_TRUE(r.ok()) << r.primeiroErro;
    EXPECT_EQ(r.copiados, 2);
    EXPECT_EQ(rows(contingencia, "SELECT STATUS, MENSAGEM, QTD_CONSULTAS, XML_CANCELAMENTO FROM DBA.TBVENNFECORVANE "
                                 "WHERE PEDIDO = '" + muda + "'"),
              (Rows{{"135", "SEM RETORNO", "9", "<evento>D'Ávila :PEDIDO</evento>"}}));
    iguais("SELECT * FROM DBA.TBVENNFECORVANE WHERE PEDIDO = '" + falta + "' AND MENSAGEM IS NOT NULL AND "
           "TRIM(MENSAGEM) <> ''");
    EXPECT_EQ(conta(contingencia, "SELECT COUNT(*) FROM DBA.TBVENNFECORVANE WHERE PEDIDO = '" + falta + "'"), 1);

    // Without the XML texts: the answer is 'RETORNO NFE' and the XML columns are emptied.
    ajustes.CopiarInfoXMLDanfe = false;
    run(oficial, "UPDATE DBA.TBVENNFECORVANE SET STATUS = '100' WHERE PEDIDO = '" + muda + "'");
    ASSERT_TRUE(VerificaNfeSaida(ctx, "001").ok());
    EXPECT_EQ(rows(contingencia, "SELECT STATUS, MENSAGEM, XML_DISTRIBUICAO, XML_CANCELAMENTO, XML_INUTILIZACAO FROM "
                                 "DBA.TBVENNFECORVANE WHERE PEDIDO = '" + muda + "'"),
              (Rows{{"100", "RETORNO NFE", "NULL", "NULL", "NULL"}}));
    EXPECT_NE(traco(kTracoNfe).find("MENSAGEM = 'RETORNO NFE'"), std::string::npos) << traco(kTracoNfe);
}

// A record whose statement fails is a run-log line naming it, with the database's text; the next
// record is still written.
TEST_F(NfeDoPeriodo, ARecordThatFailsIsALineAndTheNextGoesOn) {
    ASSERT_TRUE(VerificaNfeSaida(ctx, "001").ok());
    const Rows pedidos = rows(contingencia, "SELECT PEDIDO FROM DBA.TBVENNFECORVANE ORDER BY 1");
    ASSERT_GE(pedidos.size(), 2u);
    const std::string falha = pedidos[0][0], outro = pedidos[1][0];
    run(contingencia, "DELETE FROM DBA.TBVENNFECORVANE WHERE PEDIDO IN ('" + falha + "', '" + outro + "')");
    run(contingencia, "CREATE TABLE DBA.UMA (X INTEGER)");
    run(contingencia, "INSERT INTO DBA.UMA (X) VALUES (1)");
    run(contingencia, "CREATE TABLE DBA.FALHA (X INTEGER NOT NULL)");
    run(contingencia, "CREATE TRIGGER TR_FALHA AFTER INSERT ON DBA.TBVENNFECORVANE REFERENCING NEW AS novo FOR EACH ROW "
                      "BEGIN INSERT INTO DBA.FALHA (X) SELECT NULL FROM DBA.UMA WHERE novo.PEDIDO = '" + falha + "' END");
    const ResultadoCopia r = VerificaNfeSaida(ctx, "001");
    EXPECT_EQ(r.falhas, 1);
    EXPECT_FALSE(r.interrompida);
    EXPECT_EQ(r.copiados, 1);
    EXPECT_EQ(conta(contingencia, "SELECT COUNT(*) FROM DBA.TBVENNFECORVANE WHERE PEDIDO = '" + outro + "'"), 1);
    EXPECT_EQ(conta(contingencia, "SELECT COUNT(*) FROM DBA.TBVENNFECORVANE WHERE PEDIDO = '" + falha + "'"), 0);
    ASSERT_EQ(log().size(), 1u);
    EXPECT_EQ(log()[0].rfind("Dados NFE-Saida - TBVENNFECORVANE (EMPRESA = '001', PEDIDO = '" + falha + "'): ", 0), 0u)
        << log()[0];
}

TEST_F(NfeDoPeriodo, WithoutTheConsultationFlagsTheRecordsOfThePeriodsSales) {
    ajustes.ExisteUltimaConsNFEOF = ajustes.EXISTEUltimaConsNFEFC = false;
    ajustes.CopiarInfoXMLDanfe = false;
    const std::string dasVendas =
        "EMPRESA = '001' AND PEDIDO IN (SELECT P.PEDIDO FROM DBA.TBVENPEDIDO P WHERE P.EMPRESA = '001' AND "
        "P.DATA_VENDA BETWEEN '2024/03/19' AND '2024/03/20')";
    ASSERT_TRUE(VerificaNfeSaida(ctx, "001").ok());
    // Copied with their orders by the order copy, then left alone: the same as the update would write.
    EXPECT_TRUE(confere({.tabela = "TBVENNFECORVANE",
                         .origem = dasVendas,
                         .excecoes = {{"MENSAGEM", test::vira::Fixo(db::Value(std::string("")))},
                                      {"XML_DISTRIBUICAO", test::vira::Nulo()},
                                      {"XML_CANCELAMENTO", test::vira::Nulo()},
                                      {"XML_INUTILIZACAO", test::vira::Nulo()},
                                      {"ULTIMA_CONSULTA", test::vira::Nulo()},
                                      {"QTD_CONSULTAS", test::vira::Nulo()},
                                      {"ID_NIVEL", test::vira::Nulo()}}}));
    // A record inserted by this step: its answer is NULL, not an empty text.
    const std::string pedido = one(contingencia, "SELECT MIN(PEDIDO) FROM DBA.TBVENNFECORVANE");
    run(contingencia, "DELETE FROM DBA.TBVENNFECORVANE WHERE PEDIDO = '" + pedido + "'");
    ASSERT_TRUE(VerificaNfeSaida(ctx, "001").ok());
    EXPECT_EQ(one(contingencia, "SELECT MENSAGEM FROM DBA.TBVENNFECORVANE WHERE PEDIDO = '" + pedido + "'"), "NULL");
}

// Two printers whose coupon numbers overlap, reductions printed after midnight, a day without a
// reduction yet.
class VinculoReducao : public VendasPeriodoFixture {
protected:
    void SetUp() override {
        VendasPeriodoFixture::SetUp();
        ajustes.Inicio = "18/03/2024";
        ajustes.Fim = "20/03/2024";
        const char* z[] = {
            "(1, 'ECF-A', '2024/03/18', '2024/03/19 00:10:00', 1, 100)",    // printed after midnight
            "(2, 'ECF-B', '2024/03/18', '2024/03/18 23:00:00', 1, 100)",    // the same numbers, the other printer
            "(3, 'ECF-A', '2024/03/19', '2024/03/20 00:20:00', 101, 200)",  // after midnight, on a day with no reduction
            "(4, 'ECF-B', '2024/03/19', '2024/03/19 23:50:00', 50, 150)",   // its numbers overlap the day before's
            "(5, 'ECF-A', '2024/03/10', '2024/03/10 23:00:00', 1, 500)",    // before the period
        };
        for (const char* v : z)
            run(contingencia, std::string("INSERT INTO DBA.TBVENECF_REDUCAO (EMPRESA, ID_ECFREDUCAO, SERIE_ECF, DATAMOV, "
                                          "DTHORAEMISSAO, COO_INICIAL, COO_FINAL) VALUES ('001', ") + (v + 1));
        run(contingencia, "INSERT INTO DBA.TBVENECF_REDUCAO (EMPRESA, ID_ECFREDUCAO, SERIE_ECF, DATAMOV, "
                          "DTHORAEMISSAO) VALUES ('001', 6, 'ECF-C', '2024/03/19', '2024/03/19 22:00:00')");
        const char* p[] = {
            "('001', '0000001', 'ECF-A', '000050', NULL, '2024/03/18', NULL)",
            "('001', '0000002', 'ECF-B', '000050', '000050', '2024/03/18', 0)",
            "('001', '0000003', 'ECF-A', '000150', '000150', '2024/03/19', NULL)",
            "('001', '0000004', 'ECF-B', '000060', '000060', '2024/03/19', NULL)",
            "('001', '0000005', 'ECF-A', '000201', '000201', '2024/03/20', NULL)",
            "('001', '0000006', 'ECF-A', '000150', '000150', '2024/03/18', NULL)",
            "('001', '0000007', 'ECF-B', '000070', '000070', '2024/03/19', 999)",
            "('001', '0000008', NULL, NULL, NULL, '2024/03/18', NULL)",
            "('002', '0000001', 'ECF-A', '000060', '000060', '2024/03/18', NULL)",
            "('001', '0000009', 'ECF-C', '004321', '004321', '2024/03/19', NULL)",
        };
        for (const char* v : p)
            run(contingencia, std::string("INSERT INTO DBA.TBVENPEDIDO (EMPRESA, PEDIDO, SERIE_ECF, NUMERO_ECF, "
                                          "NUMERO_COO, DATA_VENDA, ID_ECFREDUCAO) VALUES ") + v);
    }
    Rows ligacoes() { return rows(contingencia, "SELECT EMPRESA, PEDIDO, ID_ECFREDUCAO FROM DBA.TBVENPEDIDO ORDER BY 1, 2"); }
};

TEST_F(VinculoReducao, EachCouponSaleGetsTheReductionOfItsPrinterDayAndRange) {
    const ResultadoCopia r = VerificaCupomMFD(ctx, "001");
    ASSERT_TRUE(r.ok()) << r.primeiroErro;
    EXPECT_EQ(r.lidos, 5);  // the reductions of the period
    const Rows esperado{
        {"001", "0000001", "1"},     // A, 18/03, 50: the reduction of its day, though printed on the 19th
        {"001", "0000002", "2"},     // B, the same number: B's
        {"001", "0000003", "3"},     // A, 19/03, 150
        {"001", "0000004", "4"},     // B, 19/03, 60: in both B ranges, its day's
        {"001", "0000005", "NULL"},  // A, 20/03: no reduction of that day, none printed on it counts
        {"001", "0000006", "NULL"},  // A, 18/03, 150: no range of that printer and day holds it
        {"001", "0000007", "999"},   // has one: kept
        {"001", "0000008", "NULL"},  // no printer
        {"001", "0000009", "6"},     // a reduction without a range: its printer and day
        {"002", "0000001", "NULL"},  // another company
    };
    EXPECT_EQ(ligacoes(), esperado);
    EXPECT_EQ(fireTriggers(), "ON");
    EXPECT_NE(traco("vendacomcupom.txt").find("  AND DATE(DATAMOV) <= '2024/03/20' "), std::string::npos);

    // Again: nothing left to link.
    const ResultadoCopia outra = VerificaCupomMFD(ctx, "001");
    EXPECT_EQ(outra.copiados, 0);
    EXPECT_EQ(ligacoes(), esperado);
    EXPECT_TRUE(log().empty()) << log().front();
}

// Two reductions of one printer and day whose ranges overlap: the sale goes to the one linked first,
// as when each reduction asked for the sales without one, and the other takes it neither then nor on
// a rerun. A printer written in other case is the same printer for the engine.
TEST_F(VinculoReducao, ASaleInTwoRangesOfItsPrinterAndDayGoesToTheFirst) {
    run(contingencia, "INSERT INTO DBA.TBVENECF_REDUCAO (EMPRESA, ID_ECFREDUCAO, SERIE_ECF, DATAMOV, DTHORAEMISSAO, "
                      "COO_INICIAL, COO_FINAL) VALUES ('001', 7, 'ECF-A', '2024/03/19', '2024/03/19 23:59:00', 140, 160)");
    run(contingencia, "INSERT INTO DBA.TBVENPEDIDO (EMPRESA, PEDIDO, SERIE_ECF, NUMERO_ECF, NUMERO_COO, DATA_VENDA, "
                      "ID_ECFREDUCAO) VALUES ('001', '0000010', 'ecf-a', '000055', '000055', '2024/03/18', NULL)");
    for (int vez = 0; vez < 2; ++vez) {
        SCOPED_TRACE(vez);
        const ResultadoCopia r = VerificaCupomMFD(ctx, "001");
        ASSERT_TRUE(r.ok()) << r.primeiroErro;
        EXPECT_EQ(one(contingencia, "SELECT ID_ECFREDUCAO FROM DBA.TBVENPEDIDO WHERE EMPRESA = '001' AND PEDIDO = '0000003'"),
                  "3");
        EXPECT_EQ(one(contingencia, "SELECT ID_ECFREDUCAO FROM DBA.TBVENPEDIDO WHERE EMPRESA = '001' AND PEDIDO = '0000010'"),
                  "1");
        EXPECT_EQ(r.copiados, vez == 0 ? 5 : 0);
    }
}

}  // namespace
}  // namespace talvex::transfer::testing
