// The period edits of the group "Mov Ent": digits on entering, a date on leaving, and the
// warnings of a text that is no date.
#include "forms/shell/ShellFixture.h"

namespace talvex::testing {
namespace {

class TfprinEstoqueTest : public ShellFixture {
protected:
    // The utility unit's warnings reach the dialogs as the main block routes them.
    void SetUp() override {
        ShellFixture::SetUp();
        SetMessageHook([this](const std::string& t, const std::string& c, MsgIcon i) {
            dialogs_.messageBox(t, c, static_cast<vcl::MsgIcon>(i), vcl::MsgButtons::Ok, 0);
        });
    }
    void TearDown() override {
        SetMessageHook(nullptr);
        ShellFixture::TearDown();
    }
};

TEST_F(TfprinEstoqueTest, ThePeriodEditsOfEntriesMaskOnEnterAndExit) {
    TFPRIN& f = Abre();
    struct Caso {
        std::string digitado, fica;
        std::vector<std::string> avisos;
    };
    for (vcl::Edit* e : {&f.EditDtInicioEnt, &f.EditDtFinalEnt}) {
        // A refused date: the focus comes back and shows its digits again.
        for (const Caso& caso : {Caso{"01022024", "01/02/2024", {}}, Caso{"", "", {}},
                                 Caso{"31022024", "31022024", {"Data inválida", "Data Inválida"}}}) {
            dialogs_.clear();
            // An edit still holding no date keeps the focus until it is emptied.
            if (auto* preso = dynamic_cast<vcl::Edit*>(f.activeControl())) preso->setText("");
            ASSERT_TRUE(f.CheckBoxRepMovEnt.setFocus());
            e->setText("99/99/9999");
            ASSERT_TRUE(e->setFocus());
            EXPECT_EQ(e->text(), "99999999") << e->name();
            e->setText(caso.digitado);
            f.CheckBoxRepMovEnt.setFocus();
            loop_.processMessages();
            EXPECT_EQ(e->text(), caso.fica) << e->name();
            std::vector<std::string> avisos;
            for (const auto& m : dialogs_.messages()) avisos.push_back(m.text);
            EXPECT_EQ(avisos, caso.avisos) << caso.digitado;
            // A text that is no date keeps the focus.
            EXPECT_EQ(f.activeControl() == e, !caso.avisos.empty()) << caso.digitado;
        }
    }
}

}  // namespace
}  // namespace talvex::testing
