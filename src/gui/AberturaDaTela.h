#pragma once
// Qt ends the process from inside QApplication's constructor when it cannot open a screen, with a
// text of its own in English. Around that construction the operator is told instead, in
// Portuguese, to run without a screen (--headless), and the program ends with a status of its own.
#include <QtGlobal>

#include <string>
#include <vector>

namespace talvex::gui {

class AberturaDaTela {
public:
    // Before the QApplication is made: with no screen named at all (no QT_QPA_PLATFORM, DISPLAY
    // or WAYLAND_DISPLAY) it says so and ends the process with `status` at once; otherwise Qt's
    // messages are held until `aberta`, and a failure to open the screen ends the process the same
    // way. `programa` begins the message ("talvexfc").
    AberturaDaTela(std::string programa, int status);
    ~AberturaDaTela();
    AberturaDaTela(const AberturaDaTela&) = delete;
    AberturaDaTela& operator=(const AberturaDaTela&) = delete;

    // The QApplication stands: Qt's messages go their usual way again, the held ones first.
    void aberta();

    // The text the operator reads, for what is known of the screen asked for.
    static std::string Mensagem(const std::string& programa);

private:
    bool ativa_ = false;
    std::vector<std::string> retidas_;
    QtMessageHandler anterior_ = nullptr;
};

}  // namespace talvex::gui
