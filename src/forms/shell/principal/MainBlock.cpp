/*
 * Starts the program once per home folder and turns how it ended into an exit status.
 * TravaInstancia holds an exclusive flock on the home's lock file through a descriptor that lives
 * as long as the MainBlock; the destructor removes the message hook and closes the descriptor.
 * Inicia sets the title, takes the lock, plugs the utility unit's messages into the current
 * application's dialogs and creates the main window. Run builds the Application on the caller's
 * loop and dialogs, calls Inicia and then the caller's hook, polls for a process stop with a
 * timer, and reads the window's flags into StatusDeSaida.
 */
#include "forms/shell/principal/MainBlock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "forms/shell/principal/TFPRIN.h"
#include "framework/UniUteis.h"
#include "platform/processo/Parada.h"

namespace talvex {

namespace {
vcl::MsgIcon IconeVcl(MsgIcon i) {
    switch (i) {
        case MsgIcon::Information: return vcl::MsgIcon::Information;
        case MsgIcon::Warning: return vcl::MsgIcon::Warning;
        case MsgIcon::Error: return vcl::MsgIcon::Error;
        case MsgIcon::None: break;
    }
    return vcl::MsgIcon::None;
}

// A message with no caption gets the word for its icon; with no icon it gets the application's
// title, which Inicia sets.
std::string CaptionPadrao(MsgIcon i) {
    switch (i) {
        case MsgIcon::Information: return "Informação";
        case MsgIcon::Warning: return "Aviso";
        case MsgIcon::Error: return "Erro";
        case MsgIcon::None: break;
    }
    return AplicativoVer;
}
}  // namespace

void LigaMensagensDoUtilitario() {
    // The application is looked up at every message. When none is current, the message is dropped.
    SetMessageHook([](const std::string& text, const std::string& caption, MsgIcon icon) {
        if (vcl::Application* a = vcl::Application::current())
            a->dialogs().messageBox(text, caption.empty() ? CaptionPadrao(icon) : caption, IconeVcl(icon));
    });
}

MainBlock::MainBlock(AppHome home) : home_(std::move(home)) {}

MainBlock::~MainBlock() {
    SetMessageHook({});
    if (lockFd_ >= 0) ::close(lockFd_);  // closing the descriptor releases the lock
}

// After a successful lock, a second call returns true at once without reopening the file.
bool MainBlock::TravaInstancia() {
    if (lockFd_ >= 0) return true;
    erroTrava_.clear();
    std::error_code ec;
    // The error is ignored here; a folder that could not be made shows up as the open failure
    // below.
    std::filesystem::create_directories(home_.dir(), ec);
    const std::filesystem::path arquivo = home_.lockFile();
    const auto falha = [&](const char* passo, int erro) {
        erroTrava_ = std::string("Não foi possível ") + passo + " o arquivo de trava " + arquivo.string() + ": " +
                     std::strerror(erro);
        return false;
    };
    int fd = ::open(arquivo.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        const int erro = errno;
        // A lock file this user may only read (another user's, a read-only home) locks all the same.
        if (erro == EACCES || erro == EPERM || erro == EROFS) fd = ::open(arquivo.c_str(), O_RDONLY | O_CLOEXEC);
        // The error reported is the first open's errno, not the read-only retry's.
        if (fd < 0) return falha("criar ou abrir", erro);
    }
    // flock, not the file's existence: the lock goes with the process that held it.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int erro = errno;
        ::close(fd);
        // EWOULDBLOCK means another process holds the lock: the result is false with erroTrava_
        // left empty, which Inicia shows as the other-instance warning. Any other errno fills
        // erroTrava_ and is shown as an error.
        if (erro != EWOULDBLOCK) return falha("travar", erro);
        return false;
    }
    lockFd_ = fd;
    return true;
}

bool MainBlock::Inicia(vcl::Application& app) {
    AplicativoVer = "TAL - VEX";
    if (!TravaInstancia()) {
        if (erroTrava_.empty())
            app.dialogs().messageBox(MensagemOutraInstancia, "Validação", vcl::MsgIcon::Warning);
        else
            app.dialogs().messageBox(erroTrava_, "Validação", vcl::MsgIcon::Error);
        return false;
    }
    // The hook is plugged in only after the lock succeeded, so a refused start leaves the utility
    // unit's messages untouched.
    LigaMensagensDoUtilitario();
    app.setTitle(AplicativoVer);
    fprin_ = &app.createForm<TFPRIN>(home_);
    return true;
}

int MainBlock::Run(vcl::EventLoop& loop, vcl::Dialogs& dialogs, const AntesDeMostrar& antes) {
    vcl::Application app(loop, dialogs);
    // app is declared before esquece, so esquece is destroyed first: fprin_ is cleared on every
    // way out of Run, including exceptions, before the window goes with app.
    struct Esquece {
        MainBlock& mb;
        ~Esquece() { mb.fprin_ = nullptr; }
    } esquece{*this};
    if (!Inicia(app)) return SaidaOutraInstancia;
    if (antes) antes(app, *fprin_);
    // A stop asked of the process: a run under way ends between two records on its own, then the
    // window closes as soon as it waits for nothing (never inside a run's breath).
    vcl::Timer parada;
    parada.setInterval(200);
    parada.onTimer = [&app, this] {
        // A tick does nothing while the loop is inside a run's breath, before the window exists,
        // or during a scheduled run. The check repeats every 200 ms until the window is idle.
        if (!processo::ParadaPedida() || app.breathing() || !fprin_ || fprin_->EmExecucaoAgendada) return;
        fprin_->close();
    };
    app.run();
    // Evaluated before the destructors run, so fprin_ is still valid here.
    return StatusDeSaida();
}

int MainBlock::StatusDoInicio() const {
    // Example: with PodeContinuarQk true but ConexaoDoInicioFalhou true, the result is 3. With no
    // window yet, the result is 0.
    return fprin_ && (!fprin_->PodeContinuarQk || fprin_->ConexaoDoInicioFalhou) ? SaidaInicioInterrompido : 0;
}

int MainBlock::StatusDeSaida() const {
    // The checks are in order of precedence. For example, a stop that came after a log write
    // failed still ends with 5, not 6.
    if (const int s = StatusDoInicio()) return s;
    if (!fprin_) return 0;
    if (fprin_->LogNaoGravado) return SaidaLogNaoGravado;
    if (processo::ParadaPedida()) return SaidaParada;
    if (fprin_->ExecucaoAgendadaFalhou) return SaidaExecucaoFalhou;
    return 0;
}

}  // namespace talvex
