// The program's start in its window, as talvexfc runs it: the boxes of the start are Qt's, shown
// to the operator and open until he answers them (the second copy's message, the connection
// dialog), never answered unseen on the error output.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include "QtApp.h"
#include "forms/shell/AppHome.h"
#include "forms/shell/principal/MainBlock.h"
#include "gui/QtDialogs.h"
#include "gui/RunWindow.h"
#include "platform/db/Database.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Clock.h"
#include "platform/vcl/EventLoop.h"
#include "support/TempDir.h"

namespace {

using namespace talvex;

// The operator: looks at the screen every 50 ms and answers the window that waits for him,
// noting its title and text; boxes with the button they offer, forms by closing them.
class Operador {
public:
    Operador() {
        QObject::connect(&olhar_, &QTimer::timeout, [this] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w || !w->isVisible()) return;
            auto* caixa = qobject_cast<QMessageBox*>(w);
            vistas.push_back(w->windowTitle().toStdString() + ": " + (caixa ? caixa->text().toStdString() : ""));
            if (caixa && caixa->escapeButton()) caixa->escapeButton()->click();
            else if (caixa) caixa->reject();
            else w->close();
        });
        olhar_.start(50);
    }
    std::vector<std::string> vistas;

private:
    QTimer olhar_;
};

struct Janela : ::testing::Test {
    void SetUp() override {
        talvex::testing::qtApp();
        db::SetDatabaseEnvironment({home.path() / "data", home.path() / "odbc.ini"});
    }
    test::TempDir home{"inicio"};
    vcl::RealClock clock;
    vcl::EventLoop loop{clock};
    gui::QtDialogs dialogos;
};

TEST_F(Janela, TheSecondCopysMessageIsABoxForTheOperator) {
    MainBlock primeira{AppHome(home.path())};
    ASSERT_TRUE(primeira.TravaInstancia());
    MainBlock segunda{AppHome(home.path())};
    vcl::Application app(loop, dialogos);
    Operador operador;
    EXPECT_FALSE(segunda.Inicia(app));
    EXPECT_EQ(operador.vistas, std::vector<std::string>{std::string("Validação: ") + MensagemOutraInstancia});
}

TEST_F(Janela, WithoutConexaoIniTheConnectionDialogWaitsForTheOperator) {
    MainBlock bloco{AppHome(home.path())};
    vcl::Application app(loop, dialogos);
    Operador operador;
    // The window's creation connects: the dialog opens there.
    ASSERT_TRUE(bloco.Inicia(app));
    static char nome[] = "talvexfc";
    char* argv[] = {nome, nullptr};
    gui::RunWindow(1, argv, app);
    ASSERT_FALSE(operador.vistas.empty());
    EXPECT_EQ(operador.vistas.front(), "Configura Conexão: ");
}

}  // namespace
