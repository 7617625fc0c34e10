// The tab "Baixa Manual": by value through the write-off copy, otherwise through the due-documents
// dialog on the contingency database's open instalments.
#include <gtest/gtest.h>

#include "DocVencidosFixture.h"
#include "forms/financeiro/baixas/BaixaManual.h"
#include "forms/financeiro/BaixasFixture.h"

namespace talvex::transfer::testing {
namespace {

// Runs the receivables dialog helpers over the receivables fixture, so each test can seed both
// databases and script the dialog.
class BaixaManual : public tools::testing::DocVencidosFixture<BaixasFixture> {
protected:
    void SetUp() override {
        BaixasFixture::SetUp();
        // Customer names exist only on the contingency side, so the dialog can show a name for
        // each customer listed.
        run(contingencia, "INSERT INTO DBA.TBUNICLIFORDADOS (CODIGO, NOME) VALUES ('000001', 'José D''Ávila'), "
                          "('D''A01', 'Caixa d''Água: Matriz')");
        run(contingencia, "INSERT INTO DBA.TBUNICLIFOR (EMPRESA, CODIGO) VALUES ('001', '000001'), ('001', 'D''A01')");
        // Dialog mode is bounded by March 2024; an instalment due in April falls outside and is
        // not offered.
        ajustes.DtInicioBaixa = "01/03/2024";
        ajustes.DtFinalBaixa = "31/03/2024";
    }
    // Presses the tab's button with the fixture's context and the dialog's in-memory table.
    void aperta() { tools::BitBtnVerBaixasClick(ctx, *tabela); }
};

// Two instalments of one document and one of another customer: the footer sums what is left to
// pay, the unmarked instalment stays open and each written one gets its own batch.
TEST_F(BaixaManual, TheMarkedInstalmentsAreWrittenOffEachInItsOwnBatch) {
    // Instalment 001 already has 40 of its 100 amortised, so 60 is left on it.
    documento(contingencia, "12'3", {{"001", "100", "40", "NULL", "'2024/03/05'"}, {"002", "100", "0", "NULL", "'2024/03/25'"}});
    documento(contingencia, "777", {{"001", "30", "0", "NULL", "'2024/03/06'"}}, 0, "0000001", "D'A01");
    // Document 888 is due on 6 April, after the period, so only three rows reach the dialog.
    documento(contingencia, "888", {{"001", "30", "0", "NULL", "'2024/04/06'"}});
    noDialogo([](tools::TFerDocVencidos& d) {
        ASSERT_EQ(d.cxGridDoc.rowCount(), 3);
        // The footer sums what is left to pay: 60 on 12'3/001, 100 on 12'3/002 and 30 on 777/001
        // make 190,00.
        EXPECT_EQ(d.cxGridDoc.footerText(7), "190,00");
        EXPECT_EQ(d.cxGridDoc.footerText(1), "3");
        EXPECT_EQ(d.caption(), "Visualizar documentos vencidos");
        EXPECT_EQ(d.clientWidth(), 772);
        EXPECT_EQ(d.clientHeight(), 473);
        // Toggling the D'A01 row unmarks it, so 777 stays open after the batch.
        for (int r = 0; r < 3; ++r)
            if (d.cxGridDoc.displayText(r, 1) == "D'A01") d.cxGridDoc.userToggle(r, 0);
        // Only instalment 002 gets the 18th; 001 keeps the clock's day, the 20th.
        for (int r = 0; r < 3; ++r)
            if (d.cxGridDoc.displayText(r, 4) == "002") d.cxGridDoc.userSetText(r, 8, "18/03/2024");
        d.BitBtnInicia.userClick();
    });
    aperta();
    // Each written instalment has VALOR_AMORTIZADO raised to VALOR and a DATA_BAIXA set. The
    // untouched rows keep NULL and no blocking user.
    EXPECT_EQ(rows(contingencia, "SELECT CLIENTE, NR_DOCUMENTO, PARCELA, VALOR_AMORTIZADO, DATA_BAIXA, BLOQUEADO, "
                                 "USUARIO_BLOQUEIO FROM DBA.TBRECDOCUMENTO ORDER BY 2, 3"),
              (Rows{{"000001", "12'3", "001", "100.00", "2024-03-20 00:00:00", "N", "REPLICA"},
                    {"000001", "12'3", "002", "100.00", "2024-03-18 00:00:00", "N", "REPLICA"},
                    {"D'A01", "777", "001", "0.00", "NULL", "N", "NULL"},
                    {"000001", "888", "001", "0.00", "NULL", "N", "NULL"}}));
    // The write-off value is what was left, so 001 writes 60 (100 − 40), not 100.
    EXPECT_EQ(rows(contingencia, "SELECT PARCELA, DATA_PAGAMENTO, VALOR_BAIXA, DINHEIRO, ORIGEM, TIPO_BAIXA, USUARIO, "
                                 "EMPRESA_BAIXA, PERMUTA FROM DBA.TBRECBAIXA ORDER BY 1"),
              (Rows{{"001", "2024-03-20 00:00:00", "60.00", "60.00", "VEN", "T", "REPLICA", "001", "0.00"},
                    {"002", "2024-03-18 00:00:00", "100.00", "100.00", "VEN", "T", "REPLICA", "001", "0.00"}}));
    // The trace holds the batch of instalment 002 only: triggers off, the document update, the
    // write-off insert and the unblocking call, then triggers on, all inside one BEGIN…END.
    EXPECT_EQ(traco("VexFCLogBaixaManual.txt"),
              "BEGIN\r\n"
              "  BEGIN SET OPTION DBA.FIRE_TRIGGERS = 'OFF' END\r\n"
              "  UPDATE DBA.TBRECDOCUMENTO SET DATA_BAIXA = '2024/03/18',VALOR_AMORTIZADO = VALOR \r\n"
              "  WHERE EMPRESA = '001' AND CLIENTE = '000001' AND SERIE = 'NF' AND NR_DOCUMENTO = '12''3' AND PARCELA = '002'\r\n"
              "  INSERT INTO DBA.TBRECBAIXA\r\n"
              "  (EMPRESA,CLIENTE,SERIE,NR_DOCUMENTO,PARCELA,DATA_PAGAMENTO,DATA_BAIXA,VALOR_BAIXA,JUROS,MULTA,DESCONTO,"
              "USUARIO,JUROS_ORIGINAL,MULTA_ORIGINAL,DESCONTO_ORIGINAL,AUTORIZADO,OUTROS,OUTROS_ORIGINAL,DINHEIRO,"
              "DEPOSITO,CREDITO_C_C,CHEQUE_AVISTA,PRE_DATADO,CARTAO_CREDITO,ORIGEM,DOCUMENTO,CCUSTO_OUTROS,REGISTRADORA,"
              "OPERACAO,TROCO,MOTIVO_DESCONTO,TIPO_BAIXA,LOCAL_COBRANCA,EMPRESA_BAIXA,ID_INTEGRACAO_CTB,OBSERVACAO,"
              "ID_RETORNO,PAG_AUTORIZACAO,PERMUTA)\r\n"
              "  VALUES \r\n"
              "  ('001','000001',\r\n"
              "'NF','12''3',\r\n"
              "'002','2024/03/18',\r\n"
              "'2024/03/18',100\r\n"
              ",0,0,0,'REPLICA',0,0,0,'',0,\r\n"
              "0,100,0,0,0,0,0,'VEN',NULL,NULL,NULL,NULL,\r\n"
              "0,'','T',NULL,\r\n"
              "'001',NULL,'',NULL,NULL,0) \r\n"
              "  execute DBA.BLOQUEIO_DESBLOQUEIO 'D','REC','REPLICA','','001','000001','NF','12''3','002'\r\n"
              "  BEGIN SET OPTION DBA.FIRE_TRIGGERS = 'ON' END\r\n"
              "END\r\n");
    // The success box appears once for the whole press, not once per instalment.
    EXPECT_EQ(mensagens(), (std::vector<std::string>{"Informação: Baixa concluida com sucesso!"}));
    EXPECT_EQ(LabelInfoDocs.caption(), "Replicado com SUCESSO");
    // The bar's maximum returns to 0 and the table is closed once the press ends.
    EXPECT_EQ(ProgressBarInfoDocs.max(), 0);
    EXPECT_FALSE(tabela->active());
}

// What the dialog gives back when nothing is to be written: an empty list, every row unmarked, or "&Sair".
TEST_F(BaixaManual, NothingMarkedWritesNothing) {
    // linhas is both the row count the dialog should show and the switch for the seeded
    // amortisation: 0 seeds an instalment already fully amortised.
    struct Caso {
        const char* nome;
        std::function<void(tools::TFerDocVencidos&)> operador;
        std::vector<std::string> mensagens;
        std::size_t linhas;
    } casos[] = {
        {"empty list", [](tools::TFerDocVencidos& d) { d.BitBtnInicia.userClick(); },
         {"Informação: Baixa concluida com sucesso!"}, 0},
        {"unmark all",
         [](tools::TFerDocVencidos& d) {
             d.Desmarcartodos1.click();
             d.BitBtnInicia.userClick();
         },
         {"Informação: Baixa concluida com sucesso!"}, 1},
        {"mark all again, then leave",
         [](tools::TFerDocVencidos& d) {
             d.Desmarcartodos1.click();
             d.Marcartodos1.click();
             EXPECT_TRUE(d.cxGridDoc.checked(0, 0));
             // Leaving the dialog with BitBtn5 shows no box at all, unlike confirming with nothing
             // marked.
             d.BitBtn5.userClick();
         },
         {}, 1},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Each case starts with emptied documents and cleared dialog records, so earlier cases
        // cannot leak rows or messages.
        run(contingencia, "DELETE FROM DBA.TBRECDOCUMENTO");
        run(contingencia, "DELETE FROM DBA.TBRECORIGEM");
        dialogs.clear();
        // Fully paid but still open: counted, yet nothing left to pay.
        documento(contingencia, "500", {{"001", "10", c.linhas ? "0" : "10"}});
        // The 99 sentinel makes the count check fail if the dialog never opens.
        std::size_t linhas = 99;
        noDialogo([&](tools::TFerDocVencidos& d) {
            linhas = static_cast<std::size_t>(d.cxGridDoc.rowCount());
            c.operador(d);
        });
        aperta();
        EXPECT_EQ(linhas, c.linhas);
        // No case writes a write-off row, whether the list is empty, unmarked or abandoned.
        EXPECT_EQ(conta(contingencia, "TBRECBAIXA"), 0);
        EXPECT_EQ(mensagens(), c.mensagens);
        EXPECT_EQ(LabelInfoDocs.caption(), "Replicado com SUCESSO");
    }
}

TEST_F(BaixaManual, AClearedDateIsRefusedNamingTheDocument) {
    // The second instalment is due on the 12th, inside the period, so both rows are listed.
    documento(contingencia, "600", {{"001", "10"}, {"002", "10", "0", "NULL", "'2024/03/12'"}});
    bool continuou = true;
    noDialogo([&](tools::TFerDocVencidos& d) {
        // The date field is set to its empty mask, which the Start button must refuse.
        d.cxGridDoc.userSetText(1, 8, "  /  /    ");
        d.BitBtnInicia.userClick();
        continuou = d.Continuar;
        // The refusal leaves modalResult at mrNone, so the dialog is not closed.
        EXPECT_EQ(d.modalResult(), vcl::mrNone) << "the dialog stays open";
    });
    aperta();
    EXPECT_FALSE(continuou);
    EXPECT_EQ(mensagens(), (std::vector<std::string>{"Validação: Informe a data a baixar do documento 600 parcela 002."}));
    EXPECT_EQ(conta(contingencia, "TBRECBAIXA"), 0);
    // Neither instalment gets a write-off date, so the refusal stops the whole press, not only the
    // cleared row.
    EXPECT_EQ(one(contingencia, "SELECT COUNT(*) FROM DBA.TBRECDOCUMENTO WHERE DATA_BAIXA IS NOT NULL"), "0");
}

TEST_F(BaixaManual, NoCandidatesNoDialog) {
    // Due on 12 April, the only instalment is outside the period, so the press ends with the
    // message and no dialog.
    documento(contingencia, "700", {{"001", "10", "0", "NULL", "'2024/04/12'"}});
    aperta();
    EXPECT_EQ(dialogosAbertos(), 0u);
    EXPECT_EQ(mensagens(), (std::vector<std::string>{"Informação: Nenhum documento vencido no periodo em aberto!"}));
    EXPECT_EQ(LabelInfoDocs.caption(), "Replicado com SUCESSO");
}

// A failing batch writes nothing of its instalment, is one run-log line and reaches the caller;
// no success follows it.
TEST_F(BaixaManual, AFailingBatchIsWholeOrNothing) {
    documento(contingencia, "800", {{"001", "10"}});
    // Dropping TBRECBAIXA makes the batch's insert fail after its update has run.
    run(contingencia, "DROP TABLE DBA.TBRECBAIXA");
    noDialogo([](tools::TFerDocVencidos& d) { d.BitBtnInicia.userClick(); });
    EXPECT_THROW(aperta(), std::exception);
    // The document update from the failed batch is gone as well, so the batch rolled back as one
    // unit.
    EXPECT_EQ(rows(contingencia, "SELECT VALOR_AMORTIZADO, DATA_BAIXA FROM DBA.TBRECDOCUMENTO"), (Rows{{"0.00", "NULL"}}));
    EXPECT_TRUE(mensagens().empty());
    // The label keeps the progress caption it held when the failure escaped.
    EXPECT_EQ(LabelInfoDocs.caption(), "Baixando: 1 de 1");
    ASSERT_EQ(log().size(), 1u);
    // The run-log line begins with the tab's name and the key of the instalment that failed.
    EXPECT_EQ(log()[0].rfind("Baixa Manual - TBRECDOCUMENTO (EMPRESA = '001', CLIENTE = '000001', SERIE = 'NF', "
                             "NR_DOCUMENTO = '800', PARCELA = '001'): ", 0),
              0u);
}

// A failure before any batch (a period that is no date, a selection that cannot run) reaches the
// caller as well and is one run-log line; nothing is written and no success follows.
TEST_F(BaixaManual, AFailureBeforeTheBatchesIsOneRunLogLine) {
    documento(contingencia, "810", {{"001", "10"}});
    // The invalid date fails before any selection; dropping TBRECORIGEM makes the selection query
    // itself fail.
    const struct {
        const char* caso;
        const char* inicio;
        const char* tabela;  // dropped before the press
    } casos[] = {{"data inválida", "31/02/2024", nullptr}, {"seleção", "01/03/2024", "TBRECORIGEM"}};
    for (const auto& k : casos) {
        SCOPED_TRACE(k.caso);
        // The run log is cleared so each case's single-line check counts only its own failure.
        MemoLogExecucao.lines().clear();
        dialogs.clear();
        ajustes.DtInicioBaixa = k.inicio;
        if (k.tabela) run(contingencia, std::string("DROP TABLE DBA.") + k.tabela);
        EXPECT_THROW(aperta(), std::exception);
        EXPECT_EQ(dialogosAbertos(), 0u);
        EXPECT_TRUE(mensagens().empty());
        ASSERT_EQ(log().size(), 1u);
        // With no instalment reached yet, the log line names only the table, with no key.
        EXPECT_EQ(log()[0].rfind("Baixa Manual - TBRECDOCUMENTO: ", 0), 0u) << log()[0];
        EXPECT_EQ(conta(contingencia, "TBRECBAIXA"), 0);
    }
}

// By value the period goes to the write-off copy; an automatic run shows nothing and never opens the dialog.
TEST_F(BaixaManual, ByValueAndUnattended) {
    // The official document is fully amortised and has its own write-off; the contingency document
    // is still open.
    documento(oficial, "900", {{"001", "20", "20", "'2024/03/05'"}});
    documento(contingencia, "901", {{"001", "20"}});
    baixa("900", "001", "'2024/03/05 10:00:00'", "20", "20");
    ajustes.BaixaValor = true;
    // The same press runs once attended and once automatic; only the attended run shows the
    // success box.
    for (const bool a : {false, true}) {
        ajustes.Automatico = a;
        dialogs.clear();
        aperta();
        EXPECT_EQ(dialogosAbertos(), 0u);
        EXPECT_EQ(mensagens(), a ? std::vector<std::string>{}
                                 : std::vector<std::string>{"Informação: Baixa concluida com sucesso!"});
        EXPECT_EQ(LabelInfoDocs.caption(), "Replicado com SUCESSO");
    }
    // After both presses the contingency database holds a single write-off row: 901 with 20.00.
    EXPECT_EQ(rows(contingencia, "SELECT NR_DOCUMENTO, VALOR_BAIXA FROM DBA.TBRECBAIXA"), (Rows{{"901", "20.00"}}));
}

}  // namespace
}  // namespace talvex::transfer::testing
