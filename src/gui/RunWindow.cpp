#include "gui/RunWindow.h"

#include <memory>

#include <QApplication>
#include <QTimer>

#include "gui/FormView.h"
#include "gui/LoopPump.h"
#include "gui/QtDialogs.h"
#include "gui/Traducoes.h"
#include "platform/vcl/Application.h"

namespace talvex::gui {

int RunWindow(int argc, char** argv, vcl::Application& app) {
    std::unique_ptr<QApplication> own;
    if (!QApplication::instance()) {
        own = std::make_unique<QApplication>(argc, argv);
        InstalaTraducoesDoQt();
    }
    QApplication::setQuitOnLastWindowClosed(false);  // the model says when the program ends

    QtDialogs dialogs;
    // The application outlives this window: whatever way out, it gets its own service back.
    struct Restore {
        vcl::Application& app;
        vcl::Dialogs& before;
        ~Restore() { app.setDialogs(before); }
    } restore{app, app.dialogs()};
    app.setDialogs(dialogs);
    int code = 0;
    {
        LoopPump pump(app.loop());
        vcl::Form* main = app.mainForm();
        if (!main) return 1;
        FormView view(*main);
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&app] {
            if (app.terminated() || app.loop().quitting()) QCoreApplication::exit(0);
        });
        watch.start(20);
        if (!main->visible()) {
            try {
                main->show();
            } catch (...) {
                app.handleException(std::current_exception());
            }
        }
        if (!app.terminated() && !app.loop().quitting()) code = QApplication::exec();
    }
    return code;
}

}  // namespace talvex::gui
