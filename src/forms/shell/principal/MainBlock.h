#pragma once
// The main block: one copy per home folder, the application's title, the main window, the
// loop. The loop and the dialog service are given by the caller: a headless loop with the
// run-log dialogs, or the window's own.
#include <functional>
#include <string>

#include "forms/shell/AppHome.h"
#include "platform/vcl/Application.h"

namespace talvex {

class TFPRIN;

inline constexpr const char* MensagemOutraInstancia = "Já existe uma instancia do programa aberto!";

// Exit statuses of the program, for a calling script.
inline constexpr int SaidaOutraInstancia = 1;      // another copy runs, or the lock cannot be taken
inline constexpr int SaidaInicioInterrompido = 3;  // no usable database, a connection that failed, or invalid settings
inline constexpr int SaidaExecucaoFalhou = 4;      // the last scheduled run failed or could not finish
inline constexpr int SaidaLogNaoGravado = 5;       // a run log could not be written
inline constexpr int SaidaParada = 6;              // a stop was asked (SIGTERM, SIGINT): the run ended between records

// The utility unit's messages shown by the current application's dialog service (looked up at each
// message: the window swaps in its own dialogs later), captioned by their icon when they have none.
void LigaMensagensDoUtilitario();

class MainBlock {
public:
    explicit MainBlock(AppHome home);
    ~MainBlock();  // releases the single-instance lock
    MainBlock(const MainBlock&) = delete;
    MainBlock& operator=(const MainBlock&) = delete;

    const AppHome& Home() const { return home_; }

    // Takes the home folder's run-time lock, held until this object goes; the system releases it
    // when the process ends, however it ends, so a lock file left behind never blocks a start.
    // False when another copy holds it, or when the lock file cannot be created, opened or
    // locked: ErroTrava() says so then.
    bool TravaInstancia();
    // Why the last TravaInstancia failed other than by another copy (the path and the reason);
    // empty when another copy holds the lock.
    const std::string& ErroTrava() const { return erroTrava_; }

    // The start up to the main window, on the caller's application: the single-instance test
    // (false, after the message, when another copy runs or the lock fails), the application's
    // dialog service plugged into the utility unit's messages, the title, and the main window
    // created. The caller then runs the loop (app.run(), or the window's loop).
    bool Inicia(vcl::Application& app);

    // Runs after the main window is created and before it is shown.
    using AntesDeMostrar = std::function<void(vcl::Application&, TFPRIN&)>;
    // The whole start on a loop and a dialog service: Inicia, then the loop until the main
    // window closes (also once a stop asked of the process (processo/Parada) finds the window idle:
    // a run under way stops between its records first). 0, SaidaOutraInstancia, or StatusDeSaida().
    int Run(vcl::EventLoop& loop, vcl::Dialogs& dialogs, const AntesDeMostrar& antes = {});

    // Once the main window was shown: SaidaInicioInterrompido when its start stopped (it found no
    // usable database, or the settings were invalid) or its connection reported a failure, else 0.
    // While FPRIN() is valid.
    int StatusDoInicio() const;
    // The status the program ends with once its window closed: StatusDoInicio() when the start
    // stopped; else SaidaLogNaoGravado when a run log could not be written; else SaidaParada when a
    // stop was asked; else SaidaExecucaoFalhou when the last scheduled run did not succeed; else 0.
    // While FPRIN() is valid.
    int StatusDeSaida() const;

    // The main window created by Inicia, while its application lives; nullptr before.
    TFPRIN* FPRIN() const { return fprin_; }

private:
    AppHome home_;
    int lockFd_ = -1;
    std::string erroTrava_;
    TFPRIN* fprin_ = nullptr;
};

}  // namespace talvex
