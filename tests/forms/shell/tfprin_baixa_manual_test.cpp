// The tab "Baixa Manual" of the main window: the period edits' date rule and the tab's buttons.
#include <gtest/gtest.h>

#include "forms/shell/ShellFixture.h"

namespace talvex::testing {
namespace {

class BaixaManualJanela : public ShellFixture {};

TEST_F(BaixaManualJanela, ThePeriodEditsShowDigitsWhileEditedAndRefuseAnInvalidDate) {
    TFPRIN& f = Abre();
    f.PageControlGeral.setActivePage(&f.TabSheetBaixa);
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
        ASSERT_TRUE(f.BitBtnVerBaixas.setFocus());
        f.EditDtInicioBaixa.setText(c.antes);
        ASSERT_TRUE(f.EditDtInicioBaixa.setFocus());
        EXPECT_EQ(f.EditDtInicioBaixa.text().find('/'), std::string::npos);
        f.userType(c.digitado);
        f.BitBtnVerBaixas.setFocus();
        loop_.processMessages();
        EXPECT_EQ(f.EditDtInicioBaixa.text(), c.depois);
        const auto m = dialogs_.messages();
        if (c.recusa) {
            ASSERT_FALSE(m.empty());
            EXPECT_EQ(m.back().text, "Data Inválida");
            EXPECT_EQ(f.activeControl(), &f.EditDtInicioBaixa);
        } else {
            EXPECT_TRUE(m.empty());
        }
    }
    EXPECT_EQ(f.LabelInfoDocs.caption(), "Aguardando Replicação...");
    EXPECT_TRUE(f.BitBtnVerBaixas.onClick);
    EXPECT_EQ(f.BitBtn3.caption(), "&Sair");
}

}  // namespace
}  // namespace talvex::testing
