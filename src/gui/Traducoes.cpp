#include "gui/Traducoes.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace talvex::gui {

bool InstalaTraducoesDoQt() {
    // Read once and kept for the process: an application reads its texts through it while it lives.
    static QTranslator* const traducoes = [] {
        auto* t = new QTranslator;
        if (t->load(QStringLiteral("qtbase_pt_BR"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) return t;
        delete t;
        return static_cast<QTranslator*>(nullptr);
    }();
    return traducoes && QCoreApplication::installTranslator(traducoes);
}

}  // namespace talvex::gui
