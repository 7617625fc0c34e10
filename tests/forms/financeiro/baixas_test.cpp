// The receivable write-off copy on real official and contingency databases.
#include <gtest/gtest.h>

#include "forms/financeiro/BaixasFixture.h"
#include "support/Scripts.h"

namespace talvex::transfer::testing {
namespace {

using Baixas = BaixasFixture;

// By value: equal open candidates take the write-offs earliest due first, and a closed one is
// no candidate any more.
TEST_F(Baixas, ByValueTheEarliestDueOfEqualCandidatesTakesTheWriteOff) {
    // Both official instalments are worth 50 and fully amortised; they differ only in their
    // write-off date, 03/05 against 03/06.
    documento(oficial, "9000", {{"001", "50", "50", "'2024/03/05'"}});
    documento(oficial, "9001", {{"001", "50", "50", "'2024/03/06'"}});
    // 7002 is created first but falls due later (03/15 against 03/01), so where the payments land
    // shows the due date deciding, not the order of creation.
    documento(contingencia, "7002", {{"001", "50", "0", "NULL", "'2024/03/15'"}});
    documento(contingencia, "7001", {{"001", "50", "0", "NULL", "'2024/03/01'"}});
    // The 03/05 payment of 9000 comes first, takes 7001 and closes it, so the 03/06 payment of
    // 9001 finds only 7002 still open.
    baixa("9000", "001", "'2024/03/05 10:00:00'", "50", "50");
    baixa("9001", "001", "'2024/03/06 11:00:00'", "50", "50");
    const ResultadoCopia r = copia(true);
    EXPECT_TRUE(r.ok());
    // Both write-offs are copied, and neither is lost to the already closed 7001.
    EXPECT_EQ(r.copiados, 2);
    // Columns as the destination-company test also reads them: company, document, instalment,
    // payment moment, value, register, operation, write-off company; register and operation come
    // out NULL here.
    EXPECT_EQ(baixas(contingencia),
              (Rows{{"001", "7001", "001", "2024-03-05 10:00:00", "50.00", "NULL", "NULL", "001"},
                    {"001", "7002", "001", "2024-03-06 11:00:00", "50.00", "NULL", "NULL", "001"}}));
    // Each contingency instalment takes the official amortised value and the date part of the
    // official write-off date of the payment it received.
    EXPECT_EQ(rows(contingencia, "SELECT NR_DOCUMENTO, VALOR_AMORTIZADO, DATA_BAIXA FROM DBA.TBRECDOCUMENTO ORDER BY 1"),
              (Rows{{"7001", "50.00", "2024-03-05 00:00:00"}, {"7002", "50.00", "2024-03-06 00:00:00"}}));
    // The progress label ends with both of its counts at 2.
    EXPECT_EQ(LabelInfoDocs.caption(), "Baixas(2-2) ->");
}

// By value, an instalment paid in two parts within the period: both payments reach the instalment
// the first one went to, each booked once (register movement, cash entry); a rerun adds nothing, and
// a run stopped between the two parts is finished by the next one.
TEST_F(Baixas, ByValueEveryPartOfAnInstalmentPaidInPartsIsCopiedOnce) {
    documento(oficial, "9200", {{"001", "100", "100", "'2024/03/12'"}});
    // Two open contingency candidates of 100; 7200 falls due first, so the first part goes there,
    // and the second part must follow it even though 7201 is still open.
    documento(contingencia, "7200", {{"001", "100", "0", "NULL", "'2024/03/01'"}});
    documento(contingencia, "7201", {{"001", "100", "0", "NULL", "'2024/03/02'"}});  // an equal candidate
    baixa("9200", "001", "'2024/03/05 10:00:00'", "40", "40");
    baixa("9200", "001", "'2024/03/12 16:30:00'", "60", "0", "60");
    // With a register set, each part gets its own register movement; the saved batch numbers
    // operations as the highest for that company and register plus one, so here 1 and then 2 in
    // payment order.
    ajustes.Registradora = "R01";
    const auto confere = [&] {
        EXPECT_EQ(rows(contingencia, "SELECT NR_DOCUMENTO, DATA_PAGAMENTO, VALOR_BAIXA, DINHEIRO, CHEQUE_AVISTA, "
                                     "REGISTRADORA, OPERACAO FROM DBA.TBRECBAIXA ORDER BY 2"),
                  (Rows{{"7200", "2024-03-05 10:00:00", "40.00", "40.00", "0.00", "R01", "1"},
                        {"7200", "2024-03-12 16:30:00", "60.00", "0.00", "60.00", "R01", "2"}}));
        // The instalment holds the official 100 and closing date rather than a sum of its own,
        // while 7201 keeps its zero and NULL.
        EXPECT_EQ(rows(contingencia, "SELECT NR_DOCUMENTO, VALOR_AMORTIZADO, DATA_BAIXA FROM DBA.TBRECDOCUMENTO ORDER BY 1"),
                  (Rows{{"7200", "100.00", "2024-03-12 00:00:00"}, {"7201", "0.00", "NULL"}}));
        // One cash entry per part: the cash part goes to VALOR_DH, the cheque part to VALOR_CH.
        EXPECT_EQ(rows(contingencia, "SELECT VALOR_DH, VALOR_CH FROM DBA.TBCXALANCTO ORDER BY CODIGO"),
                  (Rows{{"40.00", "0.00"}, {"0.00", "60.00"}}));
        EXPECT_EQ(rows(contingencia, "SELECT NR_DOCUMENTO, DATA_PAGAMENTO, VALOR FROM DBA.TBCXALANCTO_LIG_REC ORDER BY 2"),
                  (Rows{{"7200", "2024-03-05 10:00:00", "40.00"}, {"7200", "2024-03-12 16:30:00", "60.00"}}));
        EXPECT_EQ(conta(contingencia, "TBVENMOVIMENTO"), 2);
    };
    const ResultadoCopia r = copia(true);
    EXPECT_TRUE(r.ok()) << r.primeiroErro;
    EXPECT_EQ(r.copiados, 2);
    confere();
    // Two reruns must leave every table exactly as the first run did.
    for (int vez = 0; vez < 2; ++vez) EXPECT_TRUE(copia(true).ok()) << vez;
    confere();

    // Stopped between the two parts: the instalment is closed by the first, and the second still
    // finds it on the next run.
    for (const char* t : {"TBRECBAIXA", "TBCXALANCTO", "TBCXALANCTO_LIG_REC", "TBVENMOVIMENTO"})
        run(contingencia, std::string("DELETE FROM DBA.") + t);
    // Resetting every instalment brings the contingency database back to its state before the
    // first run.
    run(contingencia, "UPDATE DBA.TBRECDOCUMENTO SET VALOR_AMORTIZADO = 0, DATA_BAIXA = NULL");
    // The unique index on CHEQUE_AVISTA and an unrelated row holding 60 make only the second part
    // (cheque 60) fail; the first part, with cheque 0, still goes in.
    run(contingencia, "CREATE UNIQUE INDEX BAIXA_CHEQUE ON DBA.TBRECBAIXA (CHEQUE_AVISTA)");
    run(contingencia, "INSERT INTO DBA.TBRECBAIXA (EMPRESA, CLIENTE, SERIE, NR_DOCUMENTO, PARCELA, DATA_PAGAMENTO, "
                      "CHEQUE_AVISTA) VALUES ('009', 'x', 'x', 'x', 'x', '2000/01/01', 60)");
    // The run stops at the second part.
    EXPECT_FALSE(copia(true).ok());
    // Two rows: the blocking row and the first part, whose batch has already closed the instalment
    // with the official 100.
    EXPECT_EQ(conta(contingencia, "TBRECBAIXA"), 2);
    // With the block removed, the next run must put the second part on the now closed 7200, not on
    // the open 7201, and number it operation 2.
    run(contingencia, "DROP INDEX DBA.TBRECBAIXA.BAIXA_CHEQUE");
    run(contingencia, "DELETE FROM DBA.TBRECBAIXA WHERE EMPRESA = '009'");
    EXPECT_TRUE(copia(true).ok());
    confere();
}

// Reruns book nothing twice: one write-off row, one register movement, one cash entry and link.
TEST_F(Baixas, RerunsBookEachPaymentOnce) {
    // Each mode starts on emptied tables, so every count below belongs to that mode alone.
    for (const bool porValor : {false, true}) {
        SCOPED_TRACE(porValor ? "by value" : "by document");
        for (db::Database* d : {&oficial, &contingencia})
            for (const char* t : {"TBRECBAIXA", "TBRECDOCUMENTO", "TBRECORIGEM", "TBCXALANCTO", "TBCXALANCTO_LIG_REC",
                                  "TBVENMOVIMENTO"})
                run(*d, std::string("DELETE FROM DBA.") + t);
        // The rerun finds the instalment again (by value through the payment it holds) and books nothing.
        documento(oficial, "5000", {{"001", "100", "100", "'2024/03/05'"}});
        // The contingency instalment starts open, with nothing amortised.
        documento(contingencia, "5000", {{"001", "100", "0"}});
        // One payment of 40 split into 30 in cash and 10 by cheque, while the official instalment
        // is amortised to 100.
        baixa("5000", "001", "'2024/03/05 10:00:00'", "40", "30", "10");
        ajustes.Registradora = "R01";
        EXPECT_TRUE(copia(porValor).ok());
        // A rerun asks for no cash-entry code: the procedure may advance a counter.
        run(contingencia, "DROP PROCEDURE dba.NovoCodigo_CxaLancto");
        for (int vez = 0; vez < 2; ++vez) EXPECT_TRUE(copia(porValor).ok()) << vez;
        // The procedure is restored from the fixture schema script: the text from its CREATE up to
        // the next line starting with go is run as one statement.
        const std::string procs = test::readText(std::filesystem::path(TALVEX_FIXTURES_DIR) / "schema" / "procedures.sql");
        const auto inicio = procs.find("CREATE PROCEDURE dba.NovoCodigo_CxaLancto");
        run(contingencia, procs.substr(inicio, procs.find("\ngo", inicio) - inicio));
        EXPECT_EQ(conta(contingencia, "TBRECBAIXA"), 1);
        EXPECT_EQ(conta(contingencia, "TBCXALANCTO"), 1);
        EXPECT_EQ(conta(contingencia, "TBCXALANCTO_LIG_REC"), 1);
        // A register movement is written only by value; by document the register is left empty.
        EXPECT_EQ(conta(contingencia, "TBVENMOVIMENTO"), porValor ? 1 : 0);
        // The instalment takes the official 100, not the 40 actually paid.
        EXPECT_EQ(one(contingencia, "SELECT VALOR_AMORTIZADO FROM DBA.TBRECDOCUMENTO"), "100.00");
        // The single cash entry carries the two parts, the document and client in its complements,
        // and code 00001; its date is 2024-03-20, not the 03/05 payment date.
        EXPECT_EQ(rows(contingencia, "SELECT EMPRESA, CAIXA, DATA, CODIGO, VALOR_DH, VALOR_CH, HISTORICO, COMPLEMENTO1, "
                                     "COMPLEMENTO2, DOCUMENTO, ORIGEM, USUARIO FROM DBA.TBCXALANCTO"),
                  (Rows{{"001", "001", "2024-03-20", "00001", "30.00", "10.00", "Recebimento", "REF. 5000",
                         "CLIENTE:000001", "5000", "REC", "MASTER"}}));
    }
}

TEST_F(Baixas, CashIsBookedOnlyForCashOrChequeWithAFinancialCash) {
    // One case per row: the financial cash setting, the payment's cash and cheque parts, and the
    // expected count of cash entries and links, kept as text to match the count's string form;
    // cash 25 with cheque -25 sums to zero, so it books nothing.
    struct Caso {
        const char* nome;
        const char* caixa;
        const char* dinheiro;
        const char* cheque;
        const char* lancamentos;
    } casos[] = {
        {"cash", "001", "25", "0", "1"},
        {"cheque", "001", "0", "25", "1"},
        {"other means", "001", "0", "0", "0"},
        {"cash and change back", "001", "25", "-25", "0"},
        {"no financial cash", "", "25", "0", "0"},
    };
    // Each case starts from empty receivable and cash tables on both sides.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        for (db::Database* d : {&oficial, &contingencia})
            for (const char* t : {"TBRECBAIXA", "TBRECDOCUMENTO", "TBRECORIGEM", "TBCXALANCTO", "TBCXALANCTO_LIG_REC"})
                run(*d, std::string("DELETE FROM DBA.") + t);
        documento(oficial, "6000", {{"001", "25", "25", "'2024/03/05'"}});
        documento(contingencia, "6000", {{"001", "25"}});
        baixa("6000", "001", "'2024/03/05 10:00:00'", "25", c.dinheiro, c.cheque);
        // An empty financial cash still lets the write-off through but books no cash.
        ajustes.CaixaFinanceiro = c.caixa;
        EXPECT_TRUE(copia(false).ok());
        // The write-off itself is copied in every case; only the cash booking depends on the case.
        EXPECT_EQ(conta(contingencia, "TBRECBAIXA"), 1);
        EXPECT_EQ(std::to_string(conta(contingencia, "TBCXALANCTO")), c.lancamentos);
        EXPECT_EQ(std::to_string(conta(contingencia, "TBCXALANCTO_LIG_REC")), c.lancamentos);
    }
}

// Without a start date: from one second after the stored moment on, or from today.
TEST_F(Baixas, WithoutAStartDateTheStoredMomentOrTodayStartsThePeriod) {
    // The three instalments are paid at 08:00:00 and 08:00:01 on 03/20 and at 23:00 on 03/19.
    documento(oficial, "4000", {{"001", "10", "10", "'2024/03/20'"}, {"002", "10", "10", "'2024/03/20'"},
                                {"003", "10", "10", "'2024/03/19'"}});
    documento(contingencia, "4000", {{"001", "10"}, {"002", "10"}, {"003", "10"}});
    baixa("4000", "001", "'2024/03/20 08:00:00'", "10", "0");
    baixa("4000", "002", "'2024/03/20 08:00:01'", "10", "0");
    baixa("4000", "003", "'2024/03/19 23:00:00'", "10", "0");
    // With the stored moment at 08:00:00 the period starts at 08:00:01, so only 002 qualifies and
    // 001, at exactly the stored moment, is left out.
    ajustes.DtHoraUltimaBaixa = "20/03/2024 08:00:00";
    EXPECT_EQ(copia(false, "", "").copiados, 1);
    EXPECT_EQ(rows(contingencia, "SELECT PARCELA FROM DBA.TBRECBAIXA"), (Rows{{"002"}}));
    // With no stored moment the period starts on 03/20: 001 is copied, 002 is met again and
    // counted as ignored, and 003 from 03/19 stays out.
    ajustes.DtHoraUltimaBaixa = "";
    const ResultadoCopia hoje = copia(false, "", "");
    EXPECT_EQ(hoje.copiados, 1);  // the one copied before is there, its instalment as the official one
    EXPECT_EQ(hoje.ignorados, 1);
    EXPECT_EQ(rows(contingencia, "SELECT PARCELA FROM DBA.TBRECBAIXA ORDER BY 1"), (Rows{{"001"}, {"002"}}));
}

// By document only receivables of an order with an invoice number or a fiscal-printer series.
TEST_F(Baixas, ByDocumentOnlyInvoicedOrdersAreCopied) {
    documento(oficial, "3001", {{"001", "10", "10"}}, 0, "0000001");
    documento(oficial, "3002", {{"001", "10", "10"}}, 0, "0000002");
    documento(oficial, "3003", {{"001", "10", "10"}}, 0, "0000003");
    // d[3] is the document's last digit, so each contingency document gets the same trailing
    // argument as its official counterpart, "0000001" to "0000003".
    for (const char* d : {"3001", "3002", "3003"}) {
        documento(contingencia, d, {{"001", "10"}}, 0, std::string("000000") + d[3]);
        baixa(d, "001", "'2024/03/05 10:00:00'", "10", "0");
    }
    // Only two of the three write-offs are read, and exactly those two are copied.
    EXPECT_EQ(copia(false).lidos, 2);
    EXPECT_EQ(rows(contingencia, "SELECT NR_DOCUMENTO FROM DBA.TBRECBAIXA ORDER BY 1"), (Rows{{"3001"}, {"3003"}}));
}

// The contingency database holds the document with 2 instalments, the official one with 3: only the
// last one, fully paid, takes every write-off of the document over (into the instalments it holds).
TEST_F(Baixas, AShorterDocumentIsTakenOverAtItsLastInstalment) {
    // The official document has three instalments of 10 and the contingency one two of 15, so the
    // instalments do not match one to one.
    documento(oficial, "2000", {{"001", "10", "10", "'2024/03/02'"}, {"002", "10", "10", "'2024/03/03'"},
                                {"003", "10", "10", "'2024/03/04'"}});
    documento(contingencia, "2000", {{"001", "15"}, {"002", "15"}});
    baixa("2000", "001", "'2024/03/02 10:00:00'", "10", "10");
    baixa("2000", "002", "'2024/03/03 10:00:00'", "10", "10");
    // While the third official instalment is unpaid, the two write-offs are read but none is
    // written, and the progress bar stays at 0.
    const ResultadoCopia antes = copia(false);
    EXPECT_EQ(antes.lidos, 2);
    EXPECT_EQ(conta(contingencia, "TBRECBAIXA"), 0);
    EXPECT_EQ(ProgressBarInfoDocs.position(), 0);

    // Paying the last official instalment completes the document, and the next run takes it over.
    baixa("2000", "003", "'2024/03/04 10:00:00'", "10", "10");
    EXPECT_TRUE(copia(false).ok());
    // Only the two instalment numbers the contingency holds receive write-offs.
    EXPECT_EQ(rows(contingencia, "SELECT PARCELA, DATA_PAGAMENTO FROM DBA.TBRECBAIXA ORDER BY 1"),
              (Rows{{"001", "2024-03-02 10:00:00"}, {"002", "2024-03-03 10:00:00"}}));
    // Both take 10, not their own 15.
    EXPECT_EQ(rows(contingencia, "SELECT VALOR_AMORTIZADO FROM DBA.TBRECDOCUMENTO ORDER BY PARCELA"),
              (Rows{{"10.00"}, {"10.00"}}));
    EXPECT_EQ(conta(contingencia, "TBCXALANCTO"), 0) << "no cash entry for a document taken over";
}

// Another destination company: looked up, updated and guarded under it; the write-off's own company
// and the register movement carry the source company.
TEST_F(Baixas, ADestinationCompanyOtherThanTheSource) {
    // The destination company is 002, while the official data stays under 001.
    SisEmpresaDestino = "002";
    documento(oficial, "1000", {{"001", "30", "30", "'2024/03/05'"}});
    // The contingency document is created under company 002.
    documento(contingencia, "1000", {{"001", "30"}}, 0, "0000001", "000001", "002");
    baixa("1000", "001", "'2024/03/05 10:00:00'", "30", "30");
    ajustes.Registradora = "R01";
    // Two by-value runs, which must still leave a single write-off.
    for (int vez = 0; vez < 2; ++vez) EXPECT_TRUE(copia(true).ok());
    // The row sits under 002, while its write-off company, the last column, stays 001.
    EXPECT_EQ(baixas(contingencia), (Rows{{"002", "1000", "001", "2024-03-05 10:00:00", "30.00", "R01", "1", "001"}}));
    // The register movement is booked under the source company 001, with type 6 and a constant
    // complement.
    EXPECT_EQ(rows(contingencia, "SELECT EMPRESA, REGISTRADORA, OPERACAO, HISTORICO_CXA, COMPLEMENTO, TIPO, USUARIO "
                                 "FROM DBA.TBVENMOVIMENTO"),
              (Rows{{"001", "R01", "1", "NULL", "BAIXA DO CONTAS A RECEBER", "6", "MASTER"}}));
    // The cash link follows the destination company.
    EXPECT_EQ(rows(contingencia, "SELECT EMPRESA, VALOR FROM DBA.TBCXALANCTO_LIG_REC"), (Rows{{"002", "30.00"}}));
}

// The batch saved for the last write-off, with the texts and values as written.
TEST_F(Baixas, TheSavedBatch) {
    // An amount with one decimal place shows how each value is formatted in the batch.
    documento(oficial, "8000", {{"001", "12.5", "12.5", "'2024/03/05'"}});
    documento(contingencia, "8000", {{"001", "12.5"}});
    baixa("8000", "001", "'2024/03/05 10:00:00'", "12.5", "12.5");
    ajustes.Registradora = "R01";
    const ResultadoCopia r = copia(true);
    ASSERT_TRUE(r.ok()) << r.primeiroErro;
    // The saved batch, with lines ending in CR LF, turns triggers off and updates the instalment.
    // Inside a check that the instalment exists, it writes the write-off and its register movement
    // only when no write-off for that instalment and payment moment exists, and the cash entry and
    // link only when no such link exists, then turns triggers back on. VALOR_BAIXA and the link
    // value carry two decimals and the apostrophe in the user name is doubled.
    EXPECT_EQ(traco("LogErroReprocessamentoBaixas.txt"),
              "BEGIN SET OPTION DBA.FIRE_TRIGGERS = 'OFF' END \r\n"
              "BEGIN\r\n"
              "UPDATE DBA.TBRECDOCUMENTO SET VALOR_AMORTIZADO = 12.5,DATA_BAIXA = '2024/03/05 00:00:00'\r\n"
              "WHERE EMPRESA = '001' AND CLIENTE = '000001' AND NR_DOCUMENTO = '8000' AND SERIE = 'NF' AND PARCELA = '001'\r\n"
              "if exists (SELECT NULL FROM DBA.TbRecDocumento WHERE EMPRESA = '001' AND CLIENTE = '000001' AND "
              "NR_DOCUMENTO = '8000' AND SERIE = 'NF' AND PARCELA = '001' ) begin \r\n"
              "   if not exists (SELECT NULL FROM DBA.TBrecBaixa Where EMPRESA = '001' AND CLIENTE = '000001' AND "
              "NR_DOCUMENTO = '8000' AND SERIE = 'NF' AND PARCELA = '001' and data_pagamento = '2024/03/05 10:00:00') \r\n"
              "   begin \r\n"
              "DECLARE @OPERACAO INTEGER\r\n"
              "SELECT @OPERACAO = coalesce(max(Operacao), 0) + 1 FROM DBA.TBVenMovimento WHERE EMPRESA = '001' AND "
              "REGISTRADORA = 'R01'\r\n"
              "INSERT INTO DBA.TBVENMOVIMENTO (EMPRESA,REGISTRADORA,OPERACAO,PEDIDO,DATA_REGISTRO,CHEQUE,DINHEIRO,PRODUTO,"
              "TROCO,HISTORICO_CXA,COMPLEMENTO,CARTAO_CREDITO,CARTAO_DEBITO,TIPO,USUARIO) VALUES ('001','R01',@OPERACAO,"
              "NULL,Now(*),0,0,0,0,NULL,'BAIXA DO CONTAS A RECEBER',0,0,'6','MASTER')\r\n"
              "INSERT INTO DBA.TBRECBAIXA \r\n"
              "(EMPRESA,CLIENTE,SERIE,NR_DOCUMENTO,PARCELA,DATA_PAGAMENTO,DATA_BAIXA,VALOR_BAIXA,JUROS,MULTA,DESCONTO,"
              "USUARIO,JUROS_ORIGINAL,MULTA_ORIGINAL,DESCONTO_ORIGINAL,AUTORIZADO,OUTROS,OUTROS_ORIGINAL,\r\n"
              "DINHEIRO,DEPOSITO,CREDITO_C_C,CHEQUE_AVISTA,PRE_DATADO,CARTAO_CREDITO,ORIGEM,DOCUMENTO,CCUSTO_OUTROS,"
              "REGISTRADORA,OPERACAO,TROCO,MOTIVO_DESCONTO,TIPO_BAIXA,LOCAL_COBRANCA,EMPRESA_BAIXA) \r\n"
              "VALUES ('001','000001','NF','8000','001','2024/03/05 10:00:00','2024/03/05 10:00:00',12.50,0.00,0.00,"
              "0.00,'ANA D''ÁVILA',\r\n"
              "0,0,0,NULL,0,0,\r\n"
              "12.5,0,0,0,0,0,'VEN',NULL,NULL,\r\n"
              "'R01',@OPERACAO,0,NULL,'T','1','001')\r\n"
              "   end \r\n"
              "   if not exists (SELECT NULL FROM DBA.TBCxaLancto_Lig_Rec Where EMPRESA = '001' AND CLIENTE = '000001' AND "
              "NR_DOCUMENTO = '8000' AND SERIE = 'NF' AND PARCELA = '001' and data_pagamento = "
              "'2024/03/05 10:00:00') \r\n"
              "   begin \r\n"
              "INSERT INTO DBA.TBCxaLancto(Empresa, Caixa, Data, Codigo, Valor_DH, Valor_CH, Historico, Complemento1, "
              "Complemento2, Documento, Origem, Usuario) VALUES ('001', '001', '2024/03/20', '00001', 12.5, 0, "
              "'Recebimento', 'REF. 8000', 'CLIENTE:000001', '8000', 'REC', 'MASTER') \r\n"
              "insert into DBA.TBCxaLancto_Lig_Rec(EMPRESA, DATA, CODIGO, CAIXA, CLIENTE, SERIE, NR_DOCUMENTO, PARCELA, "
              "DATA_PAGAMENTO, VALOR) Values('001', '2024/03/20', '00001', '001', '000001', 'NF', '8000', '001', "
              "'2024/03/05 10:00:00', 12.50)\r\n"
              "   end \r\n"
              "END\r\n"
              "END\r\n"
              "BEGIN SET OPTION DBA.FIRE_TRIGGERS = 'ON' END \r\n");
    // Read back, the doubled apostrophe is single again, and the discount reason is NULL.
    EXPECT_EQ(rows(contingencia, "SELECT USUARIO, ORIGEM, MOTIVO_DESCONTO, LOCAL_COBRANCA FROM DBA.TBRECBAIXA"),
              (Rows{{"ANA D'ÁVILA", "VEN", "NULL", "1"}}));
}

// A failing write-off: nothing of it is written, the copy stops with its four lines in MemoLog and no
// other line, and the failing batch stays saved.
TEST_F(Baixas, AFailureWritesNothingOfItsBatchAndStopsTheCopy) {
    // Two paid instalments, so a stop after the first leaves the second unread.
    documento(oficial, "9100", {{"001", "10", "10", "'2024/03/05'"}, {"002", "10", "10", "'2024/03/06'"}});
    documento(contingencia, "9100", {{"001", "10"}, {"002", "10"}});
    baixa("9100", "001", "'2024/03/05 10:00:00'", "10", "10");
    baixa("9100", "002", "'2024/03/06 10:00:00'", "10", "10");
    // The cash entry's link row, the batch's last statement, meets one of its key already there.
    run(contingencia, "INSERT INTO DBA.TBCXALANCTO_LIG_REC (EMPRESA, DATA, CODIGO, CAIXA, CLIENTE, SERIE, NR_DOCUMENTO, "
                      "PARCELA) VALUES ('001', '2024/03/20', '00001', '001', '000001', 'NF', '9100', '001')");
    // The preinserted link has no payment moment, so the batch's not-exists guard, which matches
    // on it, lets the link insert through and the key clash fails the batch.
    const ResultadoCopia r = copia(false);
    EXPECT_FALSE(r.ok());
    EXPECT_TRUE(r.interrompida);
    // Only the first write-off is read before the copy stops.
    EXPECT_EQ(r.lidos, 1);
    EXPECT_EQ(conta(contingencia, "TBRECBAIXA"), 0);
    EXPECT_EQ(conta(contingencia, "TBCXALANCTO"), 0);
    // The amortisation update, the batch's first statement, is undone as well: the batch fails as
    // a whole.
    EXPECT_EQ(one(contingencia, "SELECT SUM(VALOR_AMORTIZADO) FROM DBA.TBRECDOCUMENTO"), "0.00");
    const auto memo = MemoLog.lines().lines();
    ASSERT_EQ(memo.size(), 4u);
    // The message names the client, series, document and payment moment, the last one in
    // day/month/year form.
    EXPECT_EQ(memo[0], "Erro na baixa : ");
    EXPECT_EQ(memo[1], "Cliente : 000001 Serie : NF Nr.Docto : 9100 Dt. Pagamento: 05/03/2024 10:00:00");
    EXPECT_EQ(memo[2], "Erro Ocorrido : " + r.primeiroErro);
    EXPECT_EQ(memo[3], "");
    EXPECT_TRUE(log().empty()) << log().front();  // said once, by its four lines
    // The saved batch is the failing one, with its link insert.
    EXPECT_NE(traco("LogErroReprocessamentoBaixas.txt").find("TBCxaLancto_Lig_Rec"), std::string::npos);
    // The progress bar is hidden once the copy stops.
    EXPECT_FALSE(ProgressBarInfoDocs.visible());
}

}  // namespace
}  // namespace talvex::transfer::testing
