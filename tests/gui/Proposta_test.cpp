// "Envia. Prop." drawn by the view: its captions, the read-only date, total and name, the total in
// its display format, and the keys of the order edit going through the model (Enter moves on and
// the order is looked up).
#include <gtest/gtest.h>

#include <filesystem>

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "QtApp.h"
#include "forms/vendas/manutencao/TFrmProposta.h"
#include "gui/FormView.h"
#include "platform/db/Database.h"
#include "platform/embedded/EmbeddedTestSupport.h"

namespace {

using namespace talvex;

class PropostaView : public ::testing::Test {
protected:
    void SetUp() override {
        talvex::testing::qtApp();
        dir = db::testing::freshDir();
        std::filesystem::create_directories(dir / "data");
        db::SetDatabaseEnvironment({dir / "data", dir / "odbc.ini"});
        auto c = db::openEmbedded(dir / "data" / "OFICIAL.db", "DBA");
        db::testing::runScript(*c, std::filesystem::path(TALVEX_FIXTURES_DIR) / "schema" / "business.sql");
        c->execute("INSERT INTO DBA.TBVENPEDIDO (EMPRESA, PEDIDO, DATA_VENDA, TOTAL_PEDIDO) VALUES ('001', '0000042', "
                   "'2024/03/19', 1234.5)");
        c.reset();
        oficial.AliasName = "ASA 11.0 Sample";
        oficial.DatabaseName = "OFICIAL";
        oficial.Params = {"USER NAME=DBA", "PASSWORD=sql"};
        oficial.Open();
        QueryPesquisa.DatabaseName = "OFICIAL";
        dialogo = std::make_unique<tools::TFrmProposta>(
            QueryPesquisa, dialogs, tools::AjustesProposta{.SisCodEmpresa = "001"},
            [this](const std::string&, const std::string& pedido, bool, const transfer::DepoisDaVenda&) {
                enviado = pedido;
                transfer::ResultadoVenda v;
                v.copia.falhou("recusado");
                return v;
            });
        view = std::make_unique<gui::FormView>(*dialogo);
        dialogo->show();
    }
    void TearDown() override {
        view.reset();
        dialogo.reset();
        oficial.Close();
        db::SetDatabaseEnvironment({});
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    template <class W>
    W* w(const vcl::Component& c) { return view->widgetAs<W>(c); }
    void press(QWidget* target, int key, const QString& text) {
        QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(target, &e);
    }

    std::filesystem::path dir;
    db::Database oficial{"DatabaseBDQuorvel"};
    db::Query QueryPesquisa{"QueryPesquisa"};
    vcl::ScriptedDialogs dialogs;
    std::string enviado;
    std::unique_ptr<tools::TFrmProposta> dialogo;
    std::unique_ptr<gui::FormView> view;
};

TEST_F(PropostaView, TheDialogIsDrawnFromItsModel) {
    EXPECT_EQ(view->window()->windowTitle(), QString("Envia. Prop."));
    for (const auto& [label, texto] : {std::pair{&dialogo->LabelPedido, "N.º Ped."}, std::pair{&dialogo->LabelData, "Data:"},
                                       std::pair{&dialogo->LabelTotal, "Total:"}, std::pair{&dialogo->LabelNome, "Nome:"}})
        EXPECT_EQ(w<QLabel>(*label)->text(), QString::fromUtf8(texto));
    EXPECT_EQ(w<QPushButton>(dialogo->BitBtn1)->text(), QString("Confirmar"));
    for (vcl::Edit* e : {&dialogo->EditVerVenDtVenda, static_cast<vcl::Edit*>(&dialogo->CurrencyEditVerVenTotalPedido),
                         &dialogo->Edit1})
        EXPECT_TRUE(w<QLineEdit>(*e)->isReadOnly()) << e->name();
    EXPECT_FALSE(w<QLineEdit>(dialogo->EditNrPedidoAltVenda)->isReadOnly());
    EXPECT_EQ(w<QLineEdit>(dialogo->CurrencyEditVerVenTotalPedido)->text(), QString("0,00"));
}

TEST_F(PropostaView, TypingTheNumberAndEnterLooksTheOrderUp) {
    QLineEdit* numero = w<QLineEdit>(dialogo->EditNrPedidoAltVenda);
    dialogo->EditNrPedidoAltVenda.setFocus();
    press(numero, Qt::Key_4, "4");
    press(numero, Qt::Key_2, "2");
    EXPECT_EQ(dialogo->EditNrPedidoAltVenda.text(), "42");
    press(numero, Qt::Key_Return, "\r");
    EXPECT_EQ(dialogo->activeControl(), &dialogo->BitBtn1);
    EXPECT_EQ(numero->text(), QString("0000042"));
    EXPECT_EQ(w<QLineEdit>(dialogo->EditVerVenDtVenda)->text(), QString("19/03/2024"));
    EXPECT_EQ(w<QLineEdit>(dialogo->CurrencyEditVerVenTotalPedido)->text(), QString("1.234,50"));
    EXPECT_EQ(w<QLineEdit>(dialogo->Edit1)->text(), QString("CONSUMIDOR"));
    // A copy that failed: no success, the order still shown.
    w<QPushButton>(dialogo->BitBtn1)->click();
    EXPECT_EQ(enviado, "0000042");
    EXPECT_TRUE(dialogs.messages().empty());
    EXPECT_EQ(numero->text(), QString("0000042"));
}

}  // namespace
