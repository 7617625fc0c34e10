// The tab "Baixa Manual" of the main window: the period edits' date rule and the tab's buttons.
#include <gtest/gtest.h>

#include "forms/financeiro/baixas/TFerDocVencidos.h"
#include "forms/shell/ShellFixture.h"
#include "platform/embedded/EmbeddedTestSupport.h"

namespace talvex::testing {
namespace {

// Adds nothing to ShellFixture, so it only gives the tests below their own suite name.
class BaixaManualJanela : public ShellFixture {};

// Each case fills the start edit while focus is on the button, then enters it, types and leaves it
// again; the text after leaving and whether "Data Inválida" is shown follow from the case.
TEST_F(BaixaManualJanela, ThePeriodEditsShowDigitsWhileEditedAndRefuseAnInvalidDate) {
    TFPRIN& f = Abre();
    f.PageControlGeral.setActivePage(&f.TabSheetBaixa);
    // antes is the text set before entry, digitado the keys typed inside, depois the text expected
    // after leaving, and recusa whether a refusal box is expected.
    struct Caso {
        const char* antes;
        const char* digitado;
        const char* depois;
        bool recusa;
    } casos[] = {
        {"05/03/2024", "", "05/03/2024", false},
        {"", "05032024", "05/03/2024", false},
        {"", "", "", false},
        {"", "31022024", "31022024", true},  // back in the edit: its digits again
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.antes) + " + " + c.digitado);
        dialogs_.clear();
        // Focus starts on the button so that focusing the edit next is a real entry into it.
        ASSERT_TRUE(f.BitBtnVerBaixas.setFocus());
        f.EditDtInicioBaixa.setText(c.antes);
        ASSERT_TRUE(f.EditDtInicioBaixa.setFocus());
        // On entry the edit shows digits only, which holds for every case, the empty one included.
        EXPECT_EQ(f.EditDtInicioBaixa.text().find('/'), std::string::npos);
        // An empty digitado types nothing, so the first case checks that "05/03/2024" comes back
        // with its slashes on exit.
        f.userType(c.digitado);
        f.BitBtnVerBaixas.setFocus();
        // Work the exit leaves to the event loop has run before the text and the boxes are read.
        loop_.processMessages();
        EXPECT_EQ(f.EditDtInicioBaixa.text(), c.depois);
        const auto m = dialogs_.messages();
        if (c.recusa) {
            ASSERT_FALSE(m.empty());
            EXPECT_EQ(m.back().text, "Data Inválida");
            // After a refusal the focus is back in the edit, not on the button it was moved to.
            EXPECT_EQ(f.activeControl(), &f.EditDtInicioBaixa);
        } else {
            EXPECT_TRUE(m.empty());
        }
    }
    // After the cases, the tab's fixed parts: the waiting label, a handled button and the exit
    // button.
    EXPECT_EQ(f.LabelInfoDocs.caption(), "Aguardando Replicação...");
    EXPECT_TRUE(f.BitBtnVerBaixas.onClick);
    EXPECT_EQ(f.BitBtn3.caption(), "&Sair");
}

// The tab "Baixa Manual Pagar": its controls, the date rule on both edits and a press that takes
// the tab's period into the dialog and writes the marked instalment off, its caption and bar the tab's.
TEST_F(BaixaManualJanela, ThePayableTabWritesOffWhatItsPeriodLists) {
    {
        // The braces end this connection before the window is opened.
        auto c = db::openEmbedded(home_ / "data" / "CONTINGENCIA.db", "DBA");
        test::runScript(*c, fs::path(TALVEX_FIXTURES_DIR) / "schema" / "payables.sql");
        // One supplier of company 001 with one instalment due 2024/03/10 worth 25, inside the
        // period set below.
        runScriptText(*c, "INSERT INTO DBA.TBUNICLIFORDADOS (CODIGO, NOME) VALUES ('000123', 'Tecidos')\n"
                          "INSERT INTO DBA.TBUNICLIFOR (EMPRESA, CODIGO) VALUES ('001', '000123')\n"
                          "INSERT INTO DBA.TBPAGORIGEM (EMPRESA, FORNECEDOR, SERIE, NR_DOC) VALUES ('001', '000123', "
                          "'NF', '4567')\n"
                          "INSERT INTO DBA.TBPAGDOCUMENTO (EMPRESA, FORNECEDOR, SERIE, NR_DOCUMENTO, PARCELA, SEQUENCIA, "
                          "DATA_VEN_UTIL, VALOR) VALUES ('001', '000123', 'NF', '4567', '001', 1, '2024/03/10', 25)\n");
    }
    // Both company keys match the EMPRESA of the seeded rows.
    Config("[ConfigGeral]\nEmpresa=001\nEmpresaDestino=001");
    TFPRIN& f = Abre();
    f.PageControlGeral.setActivePage(&f.TabSheetBaixaPagar);
    EXPECT_EQ(f.LabelInfoDocsPagar.caption(), "Aguardando Replicação...");
    EXPECT_EQ(f.BitBtnVerBaixasPagar.caption(), "&Baixar");
    EXPECT_EQ(f.BitBtn16.caption(), "&Sair");
    EXPECT_TRUE(f.BitBtn16.onClick);
    // Unlike the first tab, both edits are checked, with the digits set straight into the focused
    // edit.
    for (vcl::Edit* e : {&f.EditDtInicioBaixaPagar, &f.EditDtFinalBaixaPagar}) {
        dialogs_.clear();
        ASSERT_TRUE(e->setFocus());
        e->setText("31022024");
        f.BitBtnVerBaixasPagar.setFocus();
        loop_.processMessages();
        ASSERT_FALSE(dialogs_.messages().empty()) << e->name();
        EXPECT_EQ(dialogs_.messages().back().text, "Data Inválida");
    }
    f.EditDtInicioBaixaPagar.setText("01/03/2024");
    f.EditDtFinalBaixaPagar.setText("31/03/2024");
    dialogs_.clear();
    // -1 is kept if the dialog never opens.
    int linhas = -1;
    // When the FerDocVencidos form is shown, the hook counts its grid's rows and then presses its
    // start button as a user would.
    dialogs_.onForm("FerDocVencidos", [&](vcl::Form& form) {
        auto& d = dynamic_cast<tools::TFerDocVencidos&>(form);
        linhas = d.cxGridDoc.rowCount();
        d.BitBtnInicia.userClick();
    });
    f.BitBtnVerBaixasPagar.click();
    // linhas is already set when click returns, so the dialog ran inside it; its one row is the
    // instalment of 10/03, inside 01/03 to 31/03.
    EXPECT_EQ(linhas, 1);
    EXPECT_EQ(dialogs_.messages().back().text, "Baixa concluida com sucesso!");
    EXPECT_EQ(f.LabelInfoDocsPagar.caption(), "Replicado com SUCESSO");
    // Only the payable tab's label changes; the other tab still waits.
    EXPECT_EQ(f.LabelInfoDocs.caption(), "Aguardando Replicação...");
    auto c = db::openEmbedded(home_ / "data" / "CONTINGENCIA.db", "DBA");
    // "B" marks the written-off instalment, and the write-off carries the seeded 25 with two
    // decimals.
    EXPECT_EQ(db::testing::scalar(*c, "SELECT STATUS FROM DBA.TBPAGDOCUMENTO"), "B");
    EXPECT_EQ(db::testing::scalar(*c, "SELECT VALOR_BAIXA FROM DBA.TBPAGBAIXA"), "25.00");
}

}  // namespace
}  // namespace talvex::testing
