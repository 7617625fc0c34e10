// The tab "Baixa Manual Pagar": the contingency database's open payables listed in the
// due-documents dialog and every marked instalment written off on its "Data a Baixar", one atomic
// batch each, the triggers on again after every way out.
#include <gtest/gtest.h>

#include <functional>

#include "DocVencidosFixture.h"
#include "forms/financeiro/baixas/BaixaManualPagar.h"
#include "forms/copiador/CopiaFixture.h"
#include "framework/SqlLiterals.h"
#include "platform/rtl/DateTime.h"

namespace talvex::tools::testing {
namespace {

using db::testing::Rows;
using namespace copiador;

struct ParcelaPagar {
    std::string parcela;
    int sequencia;
    std::string valor, adiantamento = "0", vencimento = "'2024/03/10 00:00:00'", status = "A";
};

class BaixaManualPagarTest : public DocVencidosFixture<transfer::testing::CopiaFixture> {
protected:
    void SetUp() override {
        CopiaFixture::SetUp();
        test::runScript(contingencia.connection(), std::filesystem::path(TALVEX_FIXTURES_DIR) / "schema" / "payables.sql");
        rtl::SetClock([] { return rtl::EncodeDate(2024, 3, 20) + rtl::EncodeTime(9, 30, 0, 0); });
        run(contingencia, "INSERT INTO DBA.TBUNICLIFORDADOS (CODIGO, NOME) VALUES ('000123', 'Tecidos São José'), "
                          "('D''A01', 'Caixa d''Água: Matriz')");
        run(contingencia, "INSERT INTO DBA.TBUNICLIFOR (EMPRESA, CODIGO) VALUES ('001', '000123'), ('001', 'D''A01')");
        ajustes.DtInicioBaixaPagar = "01/03/2024";
        ajustes.DtFinalBaixaPagar = "31/03/2024";
    }
    void TearDown() override {
        rtl::SetClock(nullptr);
        CopiaFixture::TearDown();
    }

    // A payable document with its origin and instalments.
    void documento(const std::string& doc, const std::vector<ParcelaPagar>& parcelas,
                   const std::string& fornecedor = "000123") {
        const std::string f = LiteralTexto(fornecedor), nr = LiteralTexto(doc);
        run(contingencia, "INSERT INTO DBA.TBPAGORIGEM (EMPRESA, FORNECEDOR, SERIE, NR_DOC, TIPO_DOC) VALUES ('001', " +
                              f + ", 'NF', " + nr + ", 7)");
        for (const ParcelaPagar& p : parcelas)
            run(contingencia, "INSERT INTO DBA.TBPAGDOCUMENTO (EMPRESA, FORNECEDOR, SERIE, NR_DOCUMENTO, PARCELA, "
                              "SEQUENCIA, DATA_VEN_UTIL, VALOR, ADIANTAMENTO, STATUS) VALUES ('001', " + f + ", 'NF', " +
                                  nr + ", '" + p.parcela + "', " + std::to_string(p.sequencia) + ", " + p.vencimento +
                                  ", " + p.valor + ", " + p.adiantamento + ", '" + p.status + "')");
    }
    void aperta() { BitBtnVerBaixasPagarClick(contexto(), *tabela); }
    // The dialog's row of this instalment.
    static int linha(TFerDocVencidos& d, const std::string& doc, const std::string& parcela) {
        for (int r = 0; r < d.cxGridDoc.rowCount(); ++r)
            if (d.cxGridDoc.displayText(r, 3) == doc && d.cxGridDoc.displayText(r, 4) == parcela) return r;
        return -1;
    }
    // The tab's caption and bar, as the copies see them.
    vcl::Label& LabelInfoDocsPagar() { return contexto().LabelInfoDocsPagar; }
    vcl::ProgressBar& BarraPagar() { return contexto().ProgressBarInfoDocsPagar; }
    static std::string esperado(const char* nome) {
        return test::readText(std::filesystem::path(TALVEX_FIXTURES_DIR) / "tools" / nome);
    }
    // Every column of the rows the write-off writes.
    Rows captacoes() {
        return rows(contingencia, "SELECT EMPRESA, DATA, FORNECEDOR, SERIE, NR_DOCUMENTO, PARCELA, AUTORIZADO, TIPO_DOC, "
                                  "DATA_DOC, NUMERO_AUTORIZACAO, SEQUENCIA, EMPRESA_CAPTACAO, DATA_AUTORIZACAO, "
                                  "DATA_AGENDAMENTO, USUARIOCAPTACAO, USUARIOAUTORIZACAO FROM DBA.TBPAGCAPTACAO "
                                  "ORDER BY NR_DOCUMENTO, PARCELA");
    }
    Rows pagamentos() {
        return rows(contingencia, "SELECT EMPRESA, FORNECEDOR, SERIE, NR_DOCUMENTO, PARCELA, DATA_DOC, VALOR_DOC, "
                                  "VALOR_BAIXA, JUROS, MULTA, DESCONTO, BANCO, CONTA, CHEQUE, TIPO_DOC, DATA_BAIXA, "
                                  "ID_INTEGRACAO_CTB, SEQUENCIA, EMPRESA_ORIGEM, DATA_PAGAMENTO, USUARIO, EXISTEANEXO, "
                                  "ID_INTEGRACAO_CTB_BAIXA FROM DBA.TBPAGBAIXA ORDER BY NR_DOCUMENTO, PARCELA");
    }
    Rows formas() {
        return rows(contingencia, "SELECT EMPRESA, FORNECEDOR, SERIE, NR_DOCUMENTO, PARCELA, TIPO_DOC, BANCO, CONTA, "
                                  "CHEQUE, VALOR, DATA_DOC, NUMERO, VENCIMENTO_CH, SEQUENCIA, DATA_BAN, CODIGO_BAN, "
                                  "ID_MOV_CCUSTO, SEQUENCIA_DOC, EMPRESA_ORIGEM, ID_PAGAGENDAMENTO, REGISTRADORA, "
                                  "OPERACAO FROM DBA.TBPAGFORMAPGTO ORDER BY NR_DOCUMENTO, PARCELA");
    }
    Rows situacoes() {
        return rows(contingencia, "SELECT FORNECEDOR, NR_DOCUMENTO, PARCELA, STATUS FROM DBA.TBPAGDOCUMENTO "
                                  "ORDER BY NR_DOCUMENTO, PARCELA");
    }
};

// By value: the batch of one marked instalment, as the Part writes it, every date the one the
// dialog gives (here the 18th, the server's day being the 20th).
TEST_F(BaixaManualPagarTest, TheBatchOfOneInstalment) {
    tabela->recreate();
    tabela->append({{"Cliente", db::Value("D'A01")},
                    {"Pedido", db::Value("")},
                    {"Serie", db::Value("NF")},
                    {"Nr_Documento", db::Value("45'67")},
                    {"Parcela", db::Value("001")},
                    {"Vencimento", db::Value(db::Date{2024, 3, 10})},
                    {"Valor", db::Value(1234567.5)},
                    {"NomeCliente", db::Value("Caixa d'Água: Matriz")},
                    {"Sel", db::Value("S")},
                    {"DataBaixa", db::Value(db::Date{2024, 3, 18})},
                    {"Local_Cobranca", db::Value("7")},
                    {"SEQUENCIA", db::Value(std::int64_t{3})}});
    Lote l({true, "DBA"});
    LoteBaixaPagar(l, ajustes, *tabela, 0);
    std::string texto;
    for (const std::string& s : l.linhas()) texto += s + "\r\n";
    EXPECT_EQ(texto, esperado("VexFCLogBaixaPagarManual.txt"));
    Lote semSwitch({false, "DBA"});
    LoteBaixaPagar(semSwitch, ajustes, *tabela, 0);
    EXPECT_EQ(semSwitch.linhas().size(), l.linhas().size() - 2);
    for (const std::string& s : semSwitch.linhas()) EXPECT_EQ(s.find("FIRE_TRIGGERS"), std::string::npos) << s;
}

// Through the dialog: the supplier's captions, what the period offers (not a written-off or other
// status, not an instalment paid in advance, not one due outside the period), the unmarked
// instalment left open, and each written one captured, paid and closed on its own date. An
// instalment captured and paid before is re-authorised and paid again; its form of payment stays.
TEST_F(BaixaManualPagarTest, TheMarkedInstalmentsAreWrittenOffOnTheirDates) {
    documento("4567", {{"001", 1, "100", "40", "'2024/03/05 00:00:00'"}, {"002", 2, "100", "0", "'2024/03/25 00:00:00'"}});
    documento("777", {{"001", 1, "30", "0", "'2024/03/06 00:00:00'"}}, "D'A01");
    documento("888", {{"001", 1, "30", "0", "'2024/04/06 00:00:00'"}});               // after the period
    documento("999", {{"001", 1, "30", "0", "'2024/03/06 00:00:00'", "B"}});           // written off already
    documento("555", {{"001", 1, "50", "50", "'2024/03/07 00:00:00'"}});               // paid in advance
    run(contingencia, "INSERT INTO DBA.TBPAGCAPTACAO (EMPRESA, DATA, FORNECEDOR, SERIE, NR_DOCUMENTO, PARCELA, AUTORIZADO, "
                      "TIPO_DOC, SEQUENCIA, EMPRESA_CAPTACAO) VALUES ('001', '2024/03/01', '000123', 'NF', '4567', '002', "
                      "'N', 'D', 2, '001')");
    run(contingencia, "INSERT INTO DBA.TBPAGBAIXA (EMPRESA, FORNECEDOR, SERIE, NR_DOCUMENTO, PARCELA, VALOR_BAIXA, TIPO_DOC, "
                      "SEQUENCIA, EMPRESA_ORIGEM, DATA_BAIXA, USUARIO) VALUES ('001', '000123', 'NF', '4567', '002', 1, "
                      "'D', 2, '001', '2024/03/02', 'ANA')");
    run(contingencia, "INSERT INTO DBA.TBPAGFORMAPGTO (EMPRESA, FORNECEDOR, SERIE, NR_DOCUMENTO, PARCELA, TIPO_DOC, VALOR, "
                      "NUMERO, SEQUENCIA, SEQUENCIA_DOC, EMPRESA_ORIGEM) VALUES ('001', '000123', 'NF', '4567', '002', "
                      "'D', 1, '01', 1, 2, '001')");
    run(contingencia, "SET OPTION DBA.FIRE_TRIGGERS = 'OFF'");
    noDialogo([](TFerDocVencidos& d) {
        ASSERT_EQ(d.cxGridDoc.rowCount(), 3);
        EXPECT_EQ(d.cxGridDoc.columns()[1].caption, "For.");
        EXPECT_EQ(d.cxGridDoc.columns()[5].caption, "Nome do Fornecedor");
        EXPECT_EQ(d.cxGridDoc.footerText(7), "190,00");
        d.cxGridDoc.userToggle(linha(d, "777", "001"), 0);
        d.cxGridDoc.userSetText(linha(d, "4567", "002"), 8, "18/03/2024");
        d.BitBtnInicia.userClick();
    });
    aperta();
    EXPECT_EQ(mensagens(), (std::vector<std::string>{"Informação: Baixa concluida com sucesso!"}));
    EXPECT_EQ(log(), std::vector<std::string>{});
    EXPECT_EQ(fireTriggers(), "ON");
    EXPECT_EQ(situacoes(), (Rows{{"000123", "4567", "001", "B"},
                                 {"000123", "4567", "002", "B"},
                                 {"000123", "555", "001", "A"},
                                 {"D'A01", "777", "001", "A"},
                                 {"000123", "888", "001", "A"},
                                 {"000123", "999", "001", "B"}}));
    EXPECT_EQ(captacoes(),
              (Rows{{"001", "2024-03-20", "000123", "NF", "4567", "001", "B", "D", "2024-03-05", "0", "1", "001",
                     "2024-03-20 00:00:00", "NULL", "NULL", "NULL"},
                    {"001", "2024-03-01", "000123", "NF", "4567", "002", "B", "D", "NULL", "NULL", "2", "001", "NULL",
                     "NULL", "NULL", "NULL"}}));
    EXPECT_EQ(pagamentos(),
              (Rows{{"001", "000123", "NF", "4567", "001", "2024-03-05", "60.00", "60.00", "0.00", "0.00", "0.00", "NULL",
                     "NULL", "NULL", "D", "2024-03-20 00:00:00", "NULL", "1", "001", "2024-03-20 00:00:00", "CAIXA", "N",
                     "NULL"},
                    {"001", "000123", "NF", "4567", "002", "NULL", "NULL", "100.00", "NULL", "NULL", "NULL", "NULL",
                     "NULL", "NULL", "D", "2024-03-18 00:00:00", "NULL", "2", "001", "2024-03-18 00:00:00", "ANA", "NULL",
                     "NULL"}}));
    EXPECT_EQ(formas(),
              (Rows{{"001", "000123", "NF", "4567", "001", "D", "NULL", "NULL", "NULL", "60.00", "2024-03-05", "03",
                     "NULL", "1", "NULL", "NULL", "NULL", "1", "001", "NULL", "NULL", "NULL"},
                    {"001", "000123", "NF", "4567", "002", "D", "NULL", "NULL", "NULL", "1.00", "NULL", "01", "NULL",
                     "1", "NULL", "NULL", "NULL", "2", "001", "NULL", "NULL", "NULL"}}));
    EXPECT_EQ(LabelInfoDocsPagar().caption(), "Replicado com SUCESSO");
    EXPECT_EQ(BarraPagar().max(), 0);
    EXPECT_FALSE(tabela->active());
}

// Through the dialog the saved batch is the Part's text, the same as by value.
TEST_F(BaixaManualPagarTest, TheSavedBatchIsTheBatchOfTheInstalment) {
    run(contingencia, "UPDATE DBA.TBUNICLIFORDADOS SET NOME = 'Caixa d''Água: Matriz' WHERE CODIGO = 'D''A01'");
    documento("45'67", {{"001", 3, "1234607.5", "40"}}, "D'A01");
    noDialogo([](TFerDocVencidos& d) {
        d.cxGridDoc.userSetText(0, 8, "18/03/2024");
        d.BitBtnInicia.userClick();
    });
    aperta();
    EXPECT_EQ(traco("VexFCLogBaixaPagarManual.txt"), esperado("VexFCLogBaixaPagarManual.txt"));
    EXPECT_EQ(situacoes(), (Rows{{"D'A01", "45'67", "001", "B"}}));
}

// A failing batch writes nothing of its instalment, is one run-log line naming it and reaches the
// caller; the triggers are on again and no success follows.
TEST_F(BaixaManualPagarTest, AFailingBatchIsWholeOrNothingWithTheTriggersOn) {
    documento("4567", {{"001", 1, "100"}});
    run(contingencia, "DROP TABLE DBA.TBPAGFORMAPGTO");  // the batch's third statement fails
    run(contingencia, "SET OPTION DBA.FIRE_TRIGGERS = 'OFF'");
    noDialogo([](TFerDocVencidos& d) { d.BitBtnInicia.userClick(); });
    EXPECT_THROW(aperta(), std::exception);
    EXPECT_EQ(fireTriggers(), "ON");
    EXPECT_EQ(conta(contingencia, "TBPAGCAPTACAO"), 0);
    EXPECT_EQ(conta(contingencia, "TBPAGBAIXA"), 0);
    EXPECT_EQ(situacoes(), (Rows{{"000123", "4567", "001", "A"}}));
    EXPECT_TRUE(mensagens().empty());
    EXPECT_EQ(LabelInfoDocsPagar().caption(), "Baixando: 1 de 1");
    ASSERT_EQ(log().size(), 1u);
    EXPECT_EQ(log()[0].rfind("Baixa Manual Pagar - TBPAGDOCUMENTO (EMPRESA = '001', FORNECEDOR = '000123', SERIE = "
                             "'NF', NR_DOCUMENTO = '4567', PARCELA = '001'): ",
                             0),
              0u)
        << log()[0];
    EXPECT_NE(traco("VexFCLogBaixaPagarManual.txt").find("TBPAGFORMAPGTO"), std::string::npos);
}

// A cleared "Data a Baixar" is refused in the dialog, naming the instalment; nothing is written.
TEST_F(BaixaManualPagarTest, AClearedDateIsRefused) {
    documento("600", {{"001", 1, "10"}, {"002", 2, "10"}});
    bool continuou = true;
    noDialogo([&](TFerDocVencidos& d) {
        d.cxGridDoc.userSetText(linha(d, "600", "002"), 8, "  /  /    ");
        d.BitBtnInicia.userClick();
        continuou = d.Continuar;
    });
    aperta();
    EXPECT_FALSE(continuou);
    EXPECT_EQ(mensagens(), (std::vector<std::string>{"Validação: Informe a data a baixar do documento 600 parcela 002."}));
    EXPECT_EQ(conta(contingencia, "TBPAGBAIXA"), 0);
    EXPECT_EQ(situacoes(), (Rows{{"000123", "600", "001", "A"}, {"000123", "600", "002", "A"}}));
}

// Nothing due in the period: the message, no dialog; a period that is no date: one run-log line
// and the error, no dialog.
TEST_F(BaixaManualPagarTest, NoCandidatesOrNoPeriod) {
    documento("700", {{"001", 1, "10", "0", "'2024/04/12 00:00:00'"}});
    aperta();
    EXPECT_EQ(dialogosAbertos(), 0u);
    EXPECT_EQ(mensagens(), (std::vector<std::string>{"Informação: Nenhum documento vencido no periodo em aberto!"}));
    EXPECT_EQ(LabelInfoDocsPagar().caption(), "Replicado com SUCESSO");

    dialogs.clear();
    ajustes.DtInicioBaixaPagar = "";
    EXPECT_THROW(aperta(), std::exception);
    EXPECT_EQ(dialogosAbertos(), 0u);
    EXPECT_TRUE(mensagens().empty());
    ASSERT_EQ(log().size(), 1u);
    EXPECT_EQ(log()[0].rfind("Baixa Manual Pagar - TBPAGDOCUMENTO: ", 0), 0u) << log()[0];
}

}  // namespace
}  // namespace talvex::tools::testing
