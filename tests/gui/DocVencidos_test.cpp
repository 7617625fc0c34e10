// The due-documents dialog drawn by the view: a real grid with check boxes, a date editor, the
// footer and the pop-up menu, and the documentation's picture with sample rows.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include <QDateEdit>
#include <QHeaderView>
#include <QImage>
#include <QPixmap>
#include <QStyledItemDelegate>
#include <QTableWidget>

#include "QtApp.h"
#include "forms/financeiro/baixas/DocVencidos.h"
#include "forms/financeiro/baixas/TFerDocVencidos.h"
#include "gui/FormView.h"
#include "gui/Screenshot.h"

namespace {

using namespace talvex;
namespace fs = std::filesystem;

// Returns the folder for the dialog picture, creating it first. With TALVEX_UPDATE_DOCS set to
// exactly "1" it is the docs folder two levels above the fixtures folder. An unset variable or any
// other value picks the build tree's screenshots folder.
fs::path PictureFolder() {
    const char* docs = std::getenv("TALVEX_UPDATE_DOCS");
    fs::path out = docs && std::string(docs) == "1"
                       ? fs::path(TALVEX_FIXTURES_DIR).parent_path().parent_path() / "docs"
                       : fs::path(TALVEX_BINARY_DIR) / "screenshots";
    fs::create_directories(out);
    return out;
}

class DocVencidosView : public ::testing::Test {
protected:
    void SetUp() override {
        talvex::testing::qtApp();
        // The sample rows are appended after recreate and before the view is built, so the grid
        // starts with all five.
        tabela->recreate();
        // Client names mix accents, apostrophes, an ampersand and the word NULL. Every row carries
        // series NF, Sel "S" and DataBaixa 2024-03-20, and only the due day varies.
        const struct {
            const char *cliente, *doc, *parcela, *nome;
            int dia;
            double valor;
        } linhas[] = {
            {"000012", "0000004512", "001", "José D'Ávila Conceição", 2, 150.0},
            {"000012", "0000004512", "002", "José D'Ávila Conceição", 9, 150.0},
            {"000031", "0000004530", "001", "Caixa d'Água Materiais Ltda", 11, 1280.4},
            {"000047", "0000004577", "003", "Márcia Otávio Lúcia", 15, 89.9},
            {"000058", "0000004601", "001", "Loja NULL Açaí & Cia", 18, 2310.75},
        };
        for (const auto& l : linhas)
            tabela->append({{"Cliente", db::Value(l.cliente)},
                            {"Serie", db::Value("NF")},
                            {"Nr_Documento", db::Value(l.doc)},
                            {"Parcela", db::Value(l.parcela)},
                            {"NomeCliente", db::Value(l.nome)},
                            {"Vencimento", db::Value(db::Date{2024, 3, l.dia})},
                            {"Valor", db::Value(l.valor)},
                            {"DataBaixa", db::Value(db::Date{2024, 3, 20})},
                            {"Sel", db::Value("S")}});
        view = std::make_unique<gui::FormView>(dialogo);
        dialogo.show();
    }
    // The grid control is drawn as a widget holding two tables found by object name: "linhas" for
    // the rows and "rodape" for the footer. findChild gives null if no child has that name.
    QTableWidget* linhas() { return view->widget(dialogo.cxGridDoc)->findChild<QTableWidget*>("linhas"); }
    QTableWidget* rodape() { return view->widget(dialogo.cxGridDoc)->findChild<QTableWidget*>("rodape"); }

    // Declared before dialogo so the table exists when the dialog is built over it. view is
    // declared last and so is destroyed first.
    std::unique_ptr<db::MemTable> tabela = tools::NovaTabelaDocVencidos();
    vcl::ScriptedDialogs dialogs;
    tools::TFerDocVencidos dialogo{*tabela, dialogs};
    std::unique_ptr<gui::FormView> view;
};

TEST_F(DocVencidosView, TheGridShowsAndEditsTheTable) {
    QTableWidget* t = linhas();
    ASSERT_TRUE(t);
    ASSERT_EQ(t->rowCount(), 5);
    ASSERT_EQ(t->columnCount(), 9);
    EXPECT_EQ(t->horizontalHeaderItem(3)->text().toStdString(), "N.º Doc");
    EXPECT_EQ(t->horizontalHeaderItem(8)->text().toStdString(), "Data a Baixar");
    // Values use a dot for thousands and a comma for decimals. The footer's column 7 sums Valor:
    // 150 + 150 + 1280.4 + 89.9 + 2310.75 = 3981.05. Its column 1 holds the row count, 5.
    EXPECT_EQ(t->item(2, 7)->text().toStdString(), "1.280,40");
    EXPECT_EQ(t->item(0, 8)->text().toStdString(), "20/03/2024");
    EXPECT_EQ(rodape()->item(0, 7)->text().toStdString(), "3.981,05");
    EXPECT_EQ(rodape()->item(0, 1)->text().toStdString(), "5");
    EXPECT_FALSE(t->item(0, 1)->flags() & Qt::ItemIsEditable);
    EXPECT_TRUE(t->item(0, 8)->flags() & Qt::ItemIsEditable);

    // A click on the check box posts "N" at once.
    t->item(1, 0)->setCheckState(Qt::Unchecked);
    // Row 1 of the widget is row 1 of the table, so the untick lands on the second document.
    EXPECT_EQ(tabela->value(1, "Sel"), db::Value("N"));
    // The date editor: a new date, then a cleared one.
    auto* delegate = qobject_cast<QStyledItemDelegate*>(t->itemDelegateForColumn(8));
    ASSERT_TRUE(delegate);
    QStyleOptionViewItem opt;
    // The editor is made through column 8's delegate, as a view would make it, and the unique_ptr
    // owns it because no view takes it.
    std::unique_ptr<QWidget> editor(delegate->createEditor(t, opt, t->model()->index(3, 8)));
    auto* de = qobject_cast<QDateEdit*>(editor.get());
    ASSERT_TRUE(de);
    de->setDate(QDate(2024, 3, 22));
    delegate->setModelData(de, t->model(), t->model()->index(3, 8));
    EXPECT_EQ(tabela->value(3, "DataBaixa"), db::Value(db::Date{2024, 3, 22}));
    EXPECT_EQ(t->item(3, 8)->text().toStdString(), "22/03/2024");
    // Setting the editor to its minimum date is how a cleared date reaches the table: DataBaixa
    // becomes null.
    de->setDate(de->minimumDate());
    delegate->setModelData(de, t->model(), t->model()->index(3, 8));
    EXPECT_TRUE(tabela->value(3, "DataBaixa").isNull());
    // "Marcar todos" from the model shows at once.
    dialogo.Marcartodos1.click();
    EXPECT_EQ(t->item(1, 0)->checkState(), Qt::Checked);
}

// The documentation's picture: the dialog at its size, its grid with the sample rows and its
// footer drawn where they are.
TEST_F(DocVencidosView, PictureOfTheDialog) {
    // Written under PictureFolder, so the docs copy is replaced only when TALVEX_UPDATE_DOCS is
    // "1".
    const fs::path file = PictureFolder() / "due-documents.png";
    ASSERT_TRUE(gui::saveScreenshot(*view, file.string()));
    QImage picture(QString::fromStdString(file.string()));
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.width(), 772);
    EXPECT_EQ(picture.height(), 473);
    // Desenhado is run once for each table, first the rows, then the footer, against the same
    // saved picture and window.
    EXPECT_TRUE(talvex::testing::Desenhado(picture, view->window(), linhas()));
    EXPECT_TRUE(talvex::testing::Desenhado(picture, view->window(), rodape()));
}

}  // namespace
