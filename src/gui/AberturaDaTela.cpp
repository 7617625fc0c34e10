#include "gui/AberturaDaTela.h"

#include <QString>

#include <cstdio>
#include <cstdlib>

namespace talvex::gui {

namespace {

// Qt's message handler is a plain function: what it needs lives here while an opening is on.
int g_status = 0;
std::string g_programa;

std::string Variavel(const char* nome) {
    const char* v = std::getenv(nome);
    return v ? v : "";
}

[[noreturn]] void SemTela() {
    const std::string texto = AberturaDaTela::Mensagem(g_programa) + "\n";
    std::fputs(texto.c_str(), stderr);
    std::fflush(stderr);
    std::_Exit(g_status);
}

std::vector<std::string>* g_retidas = nullptr;

void Manipulador(QtMsgType tipo, const QMessageLogContext& contexto, const QString& texto) {
    if (tipo == QtFatalMsg) SemTela();
    if (g_retidas) g_retidas->push_back(qFormatLogMessage(tipo, contexto, texto).toStdString());
}

}  // namespace

std::string AberturaDaTela::Mensagem(const std::string& programa) {
    const std::string plataforma = Variavel("QT_QPA_PLATFORM"), x = Variavel("DISPLAY"),
                      wayland = Variavel("WAYLAND_DISPLAY");
    std::string qual;
    if (!plataforma.empty()) qual = "QT_QPA_PLATFORM=" + plataforma;
    else if (!x.empty()) qual = "DISPLAY=" + x;
    else if (!wayland.empty()) qual = "WAYLAND_DISPLAY=" + wayland;
    return programa + ": " +
           (qual.empty() ? "nenhuma tela indicada (DISPLAY, WAYLAND_DISPLAY e QT_QPA_PLATFORM vazios)"
                         : "não foi possível abrir a tela (" + qual + ")") +
           "; para executar sem tela, use --headless";
}

AberturaDaTela::AberturaDaTela(std::string programa, int status) {
    g_programa = std::move(programa);
    g_status = status;
    if (Variavel("QT_QPA_PLATFORM").empty() && Variavel("DISPLAY").empty() && Variavel("WAYLAND_DISPLAY").empty())
        SemTela();
    g_retidas = &retidas_;
    anterior_ = qInstallMessageHandler(Manipulador);
    ativa_ = true;
}

AberturaDaTela::~AberturaDaTela() { aberta(); }

void AberturaDaTela::aberta() {
    if (!ativa_) return;
    ativa_ = false;
    qInstallMessageHandler(anterior_);
    g_retidas = nullptr;
    for (const std::string& m : retidas_) std::fprintf(stderr, "%s\n", m.c_str());
    retidas_.clear();
}

}  // namespace talvex::gui
