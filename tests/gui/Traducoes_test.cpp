// Qt's own texts in the window are the operators' language: a line edit's context menu, the file
// dialog's question before a file is replaced, the print dialog.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLineEdit>
#include <QMenu>
#include <memory>

#include "QtApp.h"
#include "gui/Traducoes.h"

namespace {

using talvex::testing::qtApp;

TEST(Traducoes, QtsOwnTextsArePortuguese) {
    qtApp();
    ASSERT_TRUE(talvex::gui::InstalaTraducoesDoQt()) << "qtbase_pt_BR.qm of qt6-translations-l10n";
    QLineEdit edit;
    std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QStringList textos;
    for (const QAction* a : menu->actions())
        if (!a->isSeparator()) textos << a->text().section(QLatin1Char('\t'), 0, 0);
    EXPECT_EQ(textos, (QStringList{"&Desfazer", "&Refazer", "Recor&tar", "&Copiar", "C&olar", "Excluir",
                                   "Selecionar tudo"}));
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "%1 already exists.\nDo you want to replace it?"),
              QString("%1 já existe.\nDeseja substituí-la?"));
    EXPECT_EQ(QCoreApplication::translate("QPrintPreviewDialog", "Print Preview"), QString("Visualizar impressão"));
}

}  // namespace
