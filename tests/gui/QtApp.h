#pragma once
// One QApplication for the gui test program, made when a test first needs it and gone before
// the exit handlers run (Qt's own globals go there, and a static QApplication would outlive them).
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QWidget>

namespace talvex::testing {

inline QApplication*& theQtApp() {
    static QApplication* app = nullptr;
    return app;
}

struct QtEnvironment : ::testing::Environment {
    void TearDown() override {
        delete theQtApp();
        theQtApp() = nullptr;
    }
};

[[maybe_unused]] inline auto* const qtEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

inline QApplication& qtApp() {
    static int argc = 1;
    static char name[] = "gui_tests";
    static char* argv[] = {name, nullptr};
    if (!theQtApp()) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        theQtApp() = new QApplication(argc, argv);
    }
    return *theQtApp();
}

// Whether `picture`, taken of `janela`, shows `w` at its place as `w` draws itself.
inline bool Desenhado(const QImage& picture, QWidget* janela, QWidget* w) {
    const QImage parte = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect onde(w->mapTo(janela, QPoint(0, 0)), parte.size());
    return !parte.isNull() && picture.convertToFormat(QImage::Format_RGB32).copy(onde) == parte;
}

}  // namespace talvex::testing
