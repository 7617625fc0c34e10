// The tab "Mov. Fis." of the main window: shown when asked for, its boxes, the rule of its ticks,
// its date edits and the caption it ends on.
#include <gtest/gtest.h>

#include "forms/copiador/Copiador.h"
#include "forms/shell/ShellFixture.h"
#include "forms/vendas/LivrosFiscais.h"

namespace talvex::testing {
namespace {

class LivrosFiscaisJanela : public ShellFixture {};

TEST_F(LivrosFiscaisJanela, TheTabItsTicksAndItsEndCaption) {
    Config("[Inicial]\nHabilitarOpcoesAdicionar=N");
    EXPECT_FALSE(Abre().TabSheetMovESF.tabVisible());
    Config("[Inicial]\nHabilitarOpcoesAdicionar=S");
    TFPRIN& f = Abre();
    ASSERT_TRUE(f.TabSheetMovESF.tabVisible());
    f.PageControlGeral.setActivePage(&f.TabSheetMovESF);
    vcl::CheckBox* caixas[] = {&f.CheckBoxESFMovEnt,    &f.CheckBoxESFMovSaida,  &f.CheckBoxESFMovTranspEnt,
                               &f.CheckBoxESFTranspSAI, &f.CheckBoxESFMovFatEnt, &f.CheckBoxESFMovFatSai};
    const char* legendas[] = {"Mov. Ent", "Mov. Sai.", "Mov. Transp. Ent", "Mov.  Transp. Sai.", "Mov. Fat. Ent.",
                              "Mov.  Fat. Sai."};
    for (std::size_t i = 0; i < std::size(caixas); ++i) {
        EXPECT_TRUE(caixas[i]->checked()) << legendas[i];
        EXPECT_EQ(caixas[i]->caption(), legendas[i]);
    }
    EXPECT_EQ(f.LabelINfoESF.caption(), "Aguardando Replicação...");
    EXPECT_EQ(f.BitBtnIniciaESF.caption(), "&Replicar");
    EXPECT_EQ(f.BitBtn2.caption(), "&Sair");

    // None ticked: the box, and nothing runs.
    for (vcl::CheckBox* c : caixas) c->setChecked(false);
    f.BitBtnIniciaESF.click();
    ASSERT_EQ(dialogs_.messages().size(), 1u);
    EXPECT_EQ(dialogs_.messages()[0].text, transfer::kNenhumaMovimentacaoESF);
    EXPECT_EQ(dialogs_.messages()[0].caption, "Informação");
    EXPECT_EQ(f.LabelINfoESF.caption(), "Aguardando Replicação...");

    // Transport and invoices of the entries tick the entries; the run that cannot read its period
    // ends on the failure caption, never on success.
    dialogs_.clear();
    f.CheckBoxESFMovTranspEnt.setChecked(true);
    f.CheckBoxESFMovFatEnt.setChecked(true);
    f.BitBtnIniciaESF.click();
    EXPECT_TRUE(f.CheckBoxESFMovEnt.checked());
    EXPECT_FALSE(f.CheckBoxESFMovSaida.checked());
    EXPECT_EQ(f.LabelINfoESF.caption(), copiador::kLegendaFalhas);
}

TEST_F(LivrosFiscaisJanela, AValidStartWithNoEndMakesTheEndToday) {
    Hoje(2024, 3, 20);
    Config("[Inicial]\nHabilitarOpcoesAdicionar=S");
    TFPRIN& f = Abre();
    f.PageControlGeral.setActivePage(&f.TabSheetMovESF);
    ASSERT_TRUE(f.EditDtInicioFiscal.setFocus());
    f.userType("01032024");
    ASSERT_TRUE(f.BitBtnIniciaESF.setFocus());
    loop_.processMessages();
    EXPECT_EQ(f.EditDtInicioFiscal.text(), "01/03/2024");
    EXPECT_EQ(f.EditDtFinalFiscal.text(), "20/03/2024");
    EXPECT_TRUE(dialogs_.messages().empty());
}

}  // namespace
}  // namespace talvex::testing
