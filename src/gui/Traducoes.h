#pragma once
// Qt's own texts in the window (a line edit's context menu, the print dialog, the file dialog's
// questions) in the operators' language: Qt's Brazilian Portuguese translations, from the Debian
// package qt6-translations-l10n.

namespace talvex::gui {

// Installs qtbase_pt_BR.qm from Qt's translations folder on the running application, once for the
// process; false when the file is not there (Qt's texts then stay in English).
bool InstalaTraducoesDoQt();

}  // namespace talvex::gui
