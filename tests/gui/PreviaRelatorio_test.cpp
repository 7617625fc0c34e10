// Printed reports in the window: Qt's print preview shows every page of the document.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QTimer>

#include "QtApp.h"
#include "gui/PreviaRelatorio.h"
#include "support/TempDir.h"

namespace {

using namespace talvex;

TEST(PreviaRelatorio, ThePreviewShowsEveryPageOfTheDocument) {
    talvex::testing::qtApp();
    report::Documento d{"Teste", 210, 297, {}};
    for (int i = 0; i < 3; ++i)
        d.paginas.push_back({{{report::Traco::Tipo::Texto, 10, 10, 50, 5, "Página " + std::to_string(i + 1), {}, {}}}});
    int paginas = -1;
    QString titulo;
    QTimer vigia;
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        QPrintPreviewDialog* previa = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<QPrintPreviewDialog*>(w); p && p->isVisible()) previa = p;
        if (!previa) return;
        titulo = previa->windowTitle();
        if (auto* w = previa->findChild<QPrintPreviewWidget*>()) paginas = w->pageCount();
        previa->reject();
    });
    vigia.start(20);
    test::TempDir dir("previa");
    gui::PreviaRelatorio(dir.path()).imprime(d, "Teste");
    EXPECT_EQ(paginas, 3);
    EXPECT_EQ(titulo, "Teste");
}

// Printed from the preview, the PDF names customers: its owner's only, whatever the process's mask.
TEST(PreviaRelatorio, ThePrintedFileIsReadableByItsOwnerOnly) {
    talvex::testing::qtApp();
    report::Documento d{"Teste", 210, 297, {}};
    d.paginas.push_back({{{report::Traco::Tipo::Texto, 10, 10, 50, 5, "Cliente", {}, {}}}});
    QTimer vigia;
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<QPrintPreviewDialog*>(w); p && p->isVisible()) {
                if (auto* pw = p->findChild<QPrintPreviewWidget*>()) pw->print();
                p->accept();
            }
    });
    vigia.start(20);
    test::TempDir dir("previa");
    const mode_t antes = ::umask(022);
    gui::PreviaRelatorio(dir.path()).imprime(d, "Teste");
    ::umask(antes);
    const auto arquivo = dir.path() / "Teste.pdf";
    ASSERT_TRUE(std::filesystem::exists(arquivo));
    EXPECT_GT(std::filesystem::file_size(arquivo), 0u);
    EXPECT_EQ(std::filesystem::status(arquivo).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

}  // namespace
