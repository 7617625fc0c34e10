// The schedule dialog drawn by the view: its lists, the one visible option group, and a choice
// made in the window reaching the model.
#include <gtest/gtest.h>

#include <filesystem>

#include <QComboBox>
#include <QGroupBox>
#include <QImage>

#include "QtApp.h"
#include "forms/shell/agendamento/TFrmAgendamento.h"
#include "gui/FormView.h"
#include "gui/Screenshot.h"
#include "support/TempDir.h"

namespace {

using namespace talvex;
namespace fs = std::filesystem;

// Members are initialized in declaration order. tmp comes before ini, which takes its path from
// it. cfg and dialogs come before dialogo, which is built from them.
class AgendamentoView : public ::testing::Test {
protected:
    // The shared Qt application is set up before the FormView, which builds Qt widgets for the
    // dialog, and the dialog is shown only after the view is attached.
    void SetUp() override {
        talvex::testing::qtApp();
        view = std::make_unique<gui::FormView>(dialogo);
        dialogo.show();
    }
    // Type "H" with HoraExecucao "4": the test expects this to select "Varias vezes por hora" and
    // put "4" in ComboBoxPorHoras, with only the per-hours group visible.
    static ConfiguracaoInicial Lida() {
        ConfiguracaoInicial c;
        c.ExecucaoAutomatica = true;
        c.TipoAgendamento = "H";
        c.HoraExecucao = "4";
        return c;
    }
    template <class W>
    W* w(const vcl::Component& c) { return view->widgetAs<W>(c); }

    talvex::test::TempDir tmp{"agendamento_view"};
    ini::IniFile ini{tmp / "Config.ini"};
    ConfiguracaoInicial cfg = Lida();
    vcl::ScriptedDialogs dialogs;
    TFrmAgendamento dialogo{cfg, ini, dialogs};
    // Declared last, the view is destroyed first, before the dialog it draws.
    std::unique_ptr<gui::FormView> view;
};

TEST_F(AgendamentoView, TheListsAndTheChosenTypesGroupShow) {
    EXPECT_EQ(view->window()->windowTitle().toStdString(), "Configuração agendamento");
    auto* tipo = w<QComboBox>(dialogo.ComboBoxTipoAgendamento);
    ASSERT_TRUE(tipo);
    EXPECT_TRUE(tipo->isVisible());
    EXPECT_FALSE(tipo->isEditable());
    ASSERT_EQ(tipo->count(), 3);
    EXPECT_EQ(tipo->currentText().toStdString(), "Varias vezes por hora");
    auto* horas = w<QGroupBox>(dialogo.GroupBoxPorHoras);
    ASSERT_TRUE(horas);
    EXPECT_EQ(horas->title().toStdString(), "Opções:");
    EXPECT_TRUE(horas->isVisible());
    EXPECT_EQ(w<QComboBox>(dialogo.ComboBoxPorHoras)->currentText().toStdString(), "4");
    EXPECT_FALSE(w<QGroupBox>(dialogo.GroupBoxUmaVez)->isVisible());
    EXPECT_FALSE(w<QGroupBox>(dialogo.GroupBoxPorMinutos)->isVisible());

    // Chosen in the window: the model shows the other group, the window follows.
    emit tipo->activated(0);
    // The signal from the Qt combo moves the model's index. The group visibilities checked next
    // are set by the model and mirrored into the widgets.
    EXPECT_EQ(dialogo.ComboBoxTipoAgendamento.itemIndex(), 0);
    EXPECT_FALSE(horas->isVisible());
    auto* umaVez = w<QGroupBox>(dialogo.GroupBoxUmaVez);
    EXPECT_TRUE(umaVez->isVisible());
    auto* hora = w<QComboBox>(dialogo.ComboBoxHora);
    ASSERT_EQ(hora->count(), 24);
    EXPECT_EQ(hora->currentText().toStdString(), "19");
    const fs::path shots = fs::path(TALVEX_BINARY_DIR) / "screenshots";
    fs::create_directories(shots);
    const fs::path file = shots / "agendamento.png";
    // The picture goes to the build tree's screenshots folder, and loading it back checks that a
    // readable image was written.
    ASSERT_TRUE(gui::saveScreenshot(*view, file.string()));
    EXPECT_FALSE(QImage(QString::fromStdString(file.string())).isNull());

    // Unticked, the type and the options are greyed.
    dialogo.CheckBoxHabilitaAgendamento.userClick();
    EXPECT_FALSE(tipo->isEnabled());
    EXPECT_FALSE(hora->isEnabled());
}

}  // namespace
