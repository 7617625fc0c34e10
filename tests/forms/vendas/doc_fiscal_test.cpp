// The Z reductions with their totalizers and the fiscal-document rows of sales: copied once, an
// identifier the destination company uses replaced by its highest plus one, the orders of a
// reduction linked to it, every failure a run-log line, no row of an order left behind.
#include <string>

#include "VendaFixture.h"

namespace talvex::transfer::testing {
namespace {

class DocFiscalTest : public VendaFixture {
protected:
    void SetUp() override {
        VendaFixture::SetUp();
        run(oficial, "INSERT INTO DBA.TBESTNATUREZA (EMPRESA, CODIGO, DESCRICAO) VALUES ('001', 5102, 'Venda')");
        run(oficial, "INSERT INTO DBA.TBESTCONDICAOPAGTO (EMPRESA, CODIGO, DESCRICAO, CREDIARIO) VALUES ('001', 1, "
                     "'À vista', 'N')");
        run(oficial, "INSERT INTO DBA.TBESTTIPOCOMISSIONADO (CODIGO, DESCRICAO, TIPO) VALUES (3, 'Vendedor', 'E')");
        run(oficial, "INSERT INTO DBA.TBESTCOMISSIONADO (EMPRESA, CODIGO, NOME, TIPO) VALUES ('001', '007', 'Ana', 3)");
        // Three reductions of two printers: 1 and 2 in the period, 3 before it.
        run(oficial, "INSERT INTO DBA.TBVENECF_REDUCAO (EMPRESA, ID_ECFREDUCAO, SERIE_ECF, CRZ, NRUSUARIO, COO, CRO, "
                     "DATAMOV, DTHORAEMISSAO, VALORBRUTO, EMITIU_MEMORIAFISCAL) VALUES "
                     "('001', 1, 'ECF A', 10, 1, 100, 1, '2024/03/18', '2024/03/18 23:00:00', 10.5, 'S'), "
                     "('001', 2, 'ECF B', 20, 2, 200, 2, '2024/03/18', '2024/03/19 00:10:00', 20.25, 'N'), "
                     "('001', 3, 'ECF A', 9, 1, 90, 1, '2024/03/01', '2024/03/01 23:00:00', 9, 'S')");
        run(oficial, "INSERT INTO DBA.TBVENECF_REDUCAO_TOTALIZADOR (EMPRESA, ID_ECFTOTALIZADOR, ID_ECFREDUCAO, "
                     "TOTALIZADOR, VALOR) VALUES ('001', 11, 1, 'T18', 10), ('001', 12, 1, 'F1', 0.5), "
                     "('001', 21, 2, 'T12', 20.25)");
        // Coupon sales of both reductions and one without.
        for (const char* p : {"'0000001', 1", "'0000002', 1", "'0000003', 2", "'0000004', NULL"})
            run(oficial, std::string("INSERT INTO DBA.TBVENPEDIDO (EMPRESA, PEDIDO, ID_ECFREDUCAO, NATUREZA_OPERACAO, "
                                     "CONDICAO_PAGAMENTO, COMISSIONADO) VALUES ('001', ") + p + ", 5102, 1, '007')");
        ajustes.Inicio = "18/03/2024";
        ajustes.Fim = "20/03/2024";
    }
    ResultadoCopia reducoes(long long id) { return VerificaDadosPAFECF(ctx, "001", id); }
    ResultadoCopia documentos(const std::string& pedido) { return VerificaMovDocFisal(ctx, "001", pedido); }
    Rows totalizadores() {
        return rows(contingencia, "SELECT EMPRESA, ID_ECFTOTALIZADOR, ID_ECFREDUCAO, TOTALIZADOR, VALOR FROM "
                                  "DBA.TBVENECF_REDUCAO_TOTALIZADOR ORDER BY 2");
    }
};

TEST_F(DocFiscalTest, OneReductionWithItsTotalizers) {
    // The destination company uses the first totalizer's identifier already.
    run(contingencia, "INSERT INTO DBA.TBVENECF_REDUCAO_TOTALIZADOR (EMPRESA, ID_ECFTOTALIZADOR, ID_ECFREDUCAO, "
                      "TOTALIZADOR, VALOR) VALUES ('001', 11, 9, 'X', 1), ('001', 40, 9, 'Y', 2)");
    ResultadoCopia r = reducoes(1);
    ASSERT_TRUE(r.ok()) << r.primeiroErro;
    EXPECT_EQ(r.copiados, 1);
    EXPECT_EQ(rows(contingencia, "SELECT EMPRESA, ID_ECFREDUCAO, SERIE_ECF, CRZ, NRUSUARIO, COO, CRO, DATAMOV, "
                                 "DTHORAEMISSAO, VALORBRUTO, EMITIU_MEMORIAFISCAL FROM DBA.TBVENECF_REDUCAO"),
              (Rows{{"001", "1", "ECF A", "10", "1", "100", "1", "2024-03-18", "2024-03-18 23:00:00", "10.50", "S"}}));
    EXPECT_EQ(totalizadores(), (Rows{{"001", "11", "9", "X", "1.00"},
                                     {"001", "12", "1", "F1", "0.50"},
                                     {"001", "40", "9", "Y", "2.00"},
                                     {"001", "41", "1", "T18", "10.00"}}));
    // Present: nothing written, no order linked, the bar left alone.
    ProgressBarUni.setMax(7);
    r = reducoes(1);
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r.ignorados, 1);
    EXPECT_EQ(totalizadores().size(), 4u);
    EXPECT_EQ(ProgressBarUni.max(), 7);
    EXPECT_EQ(traco(kTracoReducao).find("UPDATE"), std::string::npos);
}

// The period: each reduction printed in it; the orders of one copied now get it when the
// destination holds them without one. A reduction that fails is a run-log line and the next goes on.
TEST_F(DocFiscalTest, ThePeriodsReductionsAndTheirOrders) {
    run(contingencia, "INSERT INTO DBA.TBVENPEDIDO (EMPRESA, PEDIDO, ID_ECFREDUCAO) VALUES ('001', '0000001', NULL), "
                      "('001', '0000002', 55), ('001', '0000004', NULL)");
    // The second reduction's totalizer is refused by the contingency database.
    run(contingencia, "CREATE TABLE DBA.RECUSADO (X INTEGER NOT NULL)");
    run(contingencia, "CREATE TRIGGER RECUSA BEFORE INSERT ON DBA.TBVENECF_REDUCAO_TOTALIZADOR FOR EACH ROW "
                      "WHEN (NEW.ID_ECFREDUCAO = 2) BEGIN INSERT INTO DBA.RECUSADO (X) VALUES (NULL) END");
    const ResultadoCopia r = reducoes(0);
    EXPECT_EQ(r.lidos, 2);
    EXPECT_EQ(r.copiados, 1);
    EXPECT_EQ(r.falhas, 1);
    EXPECT_EQ(rows(contingencia, "SELECT ID_ECFREDUCAO FROM DBA.TBVENECF_REDUCAO"), (Rows{{"1"}}));
    EXPECT_EQ(rows(contingencia, "SELECT PEDIDO, ID_ECFREDUCAO FROM DBA.TBVENPEDIDO ORDER BY 1"),
              (Rows{{"0000001", "1"}, {"0000002", "55"}, {"0000004", "NULL"}}));
    ASSERT_EQ(log().size(), 1u);
    EXPECT_EQ(log()[0].rfind("Dados PAF-ECF - TBVENECF_REDUCAO (EMPRESA = '001', ID_ECFREDUCAO = 2): ", 0), 0u) << log()[0];
    EXPECT_NE(log()[0].find("RECUSADO"), std::string::npos);
    EXPECT_NE(fireTriggers(), "OFF");
}

// The rows of an order the destination holds without them: every one of them, once, with the
// order (given what it lacks, or copied whole).
TEST_F(DocFiscalTest, EveryFiscalDocumentRowOfAnOrderArrivesOnce) {
    run(oficial, "INSERT INTO DBA.TBVENPEDIDO_DOC_FISCAL (EMPRESA, IDSEQPEDIDODOCFISCAL, PEDIDO, DATADOC, TIPODOC) "
                 "VALUES ('001', 5, '0000001', '2024/03/18 10:00:00', 'CF'), "
                 "('001', 6, '0000001', '2024/03/18 10:05:00', 'NFE'), ('001', 7, '0000003', '2024/03/19 09:00:00', "
                 "'CF'), ('001', 9, '0000004', NULL, 'CF')");
    // The first order is there without rows; its second row's identifier is taken.
    run(contingencia, "INSERT INTO DBA.TBVENPEDIDO (EMPRESA, PEDIDO) VALUES ('001', '0000001')");
    run(contingencia, "INSERT INTO DBA.TBVENPEDIDO_DOC_FISCAL (EMPRESA, IDSEQPEDIDODOCFISCAL, PEDIDO, TIPODOC) "
                      "VALUES ('001', 6, '0000900', 'NF')");
    for (int vez = 0; vez < 2; ++vez) {
        const ResultadoCopia r = documentos("");
        ASSERT_TRUE(r.ok()) << r.primeiroErro;
        EXPECT_EQ(r.lidos, 3);
        EXPECT_EQ(r.ignorados, 3);
        EXPECT_EQ(rows(contingencia, "SELECT IDSEQPEDIDODOCFISCAL, PEDIDO, DATADOC, TIPODOC FROM "
                                     "DBA.TBVENPEDIDO_DOC_FISCAL ORDER BY 1"),
                  (Rows{{"5", "0000001", "2024-03-18 10:00:00", "CF"},
                        {"6", "0000900", "NULL", "NF"},
                        {"7", "0000001", "2024-03-18 10:05:00", "NFE"},
                        {"8", "0000003", "2024-03-19 09:00:00", "CF"}}))
            << "vez " << vez;
    }
    // The order the rows named and the destination lacked came first, with its own number.
    EXPECT_EQ(rows(contingencia, "SELECT PEDIDO FROM DBA.TBVENPEDIDO ORDER BY 1"), (Rows{{"0000001"}, {"0000003"}}));
    // One order's rows, a row without a moment among them: once too.
    for (int vez = 0; vez < 2; ++vez) {
        const ResultadoCopia r = documentos("0000004");
        ASSERT_TRUE(r.ok()) << r.primeiroErro;
        EXPECT_EQ(r.ignorados, 1);
    }
    EXPECT_EQ(rows(contingencia, "SELECT IDSEQPEDIDODOCFISCAL FROM DBA.TBVENPEDIDO_DOC_FISCAL WHERE PEDIDO = '0000004'"),
              (Rows{{"9"}}));
    EXPECT_EQ(ProgressBarUni.position(), 0);  // hidden at the end
    EXPECT_TRUE(log().empty()) << log().front();
}

// No table, or an order that cannot be copied: one line, no row. The order's failure is said by its
// own copy; the table's in MemoLog.
TEST_F(DocFiscalTest, AFailureIsSaidAndLeavesNoRowOfNoOrder) {
    run(oficial, "INSERT INTO DBA.TBVENPEDIDO_DOC_FISCAL (EMPRESA, IDSEQPEDIDODOCFISCAL, PEDIDO, DATADOC, TIPODOC) "
                 "VALUES ('001', 5, '0000003', '2024/03/18 10:00:00', 'CF')");
    run(contingencia, "CREATE TABLE DBA.RECUSADO (X INTEGER NOT NULL)");
    run(contingencia, "CREATE TRIGGER RECUSA BEFORE INSERT ON DBA.TBVENPEDIDO FOR EACH ROW BEGIN INSERT INTO "
                      "DBA.RECUSADO (X) VALUES (NULL) END");
    ajustes.Automatico = true;
    DesabilitarTrigger = false;
    ResultadoCopia r = documentos("0000003");
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(conta(contingencia, "SELECT COUNT(*) FROM DBA.TBVENPEDIDO_DOC_FISCAL"), 0);
    EXPECT_TRUE(MemoLog.lines().lines().empty()) << MemoLog.lines().lines().front();
    ASSERT_EQ(log().size(), 1u);  // the order copy's own
    EXPECT_EQ(log()[0].rfind("Venda - TBVENPEDIDO (EMPRESA = '001', PEDIDO = '0000003'): ", 0), 0u) << log()[0];

    MemoLog.lines().clear();
    MemoLogExecucao.lines().clear();
    run(oficial, "DROP TABLE DBA.TBVENPEDIDO_DOC_FISCAL");
    r = documentos("");
    EXPECT_FALSE(r.ok());
    ASSERT_EQ(MemoLog.lines().lines().size(), 1u);
    EXPECT_EQ(MemoLog.lines().lines()[0],
              std::string(kPrefixoDocFiscal) + "seleção: O banco oficial não tem a tabela TBVENPEDIDO_DOC_FISCAL");
    EXPECT_TRUE(log().empty()) << log().front();
}

}  // namespace
}  // namespace talvex::transfer::testing
