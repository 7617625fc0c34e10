// The program's entry: talvexfc [--home DIR] [--headless] [--once]
//   --once: the main window closes right after it is first shown (a start-up check); on the
//           schedule of the automatic mode, after the first run that ended.
// Exit status: 0; 1 another copy runs or the lock cannot be taken; 2 wrong arguments; 3 the start
// stopped or its connection failed (no usable database, or invalid settings); 4 the last scheduled
// run failed or could not finish; 5 a run log could not be written; 6 headless, a stop was asked
// (SIGTERM, SIGINT): a run under way ended between two records, its run log says where.
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "forms/copiador/Copiador.h"
#include "forms/shell/AppHome.h"
#include "forms/shell/principal/MainBlock.h"
#include "forms/shell/principal/TFPRIN.h"
#include "platform/db/Database.h"
#include "platform/odbcini/OdbcDataSources.h"
#include "platform/processo/Parada.h"
#include "platform/report/pdf/Pdf.h"
#include "platform/vcl/Clock.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/EventLoop.h"

#if defined(TALVEX_WITH_GUI) && __has_include("gui/RunWindow.h")
#include <QApplication>

#include "gui/PreviaRelatorio.h"
#include "gui/QtDialogs.h"
#include "gui/RunWindow.h"
#include "gui/Traducoes.h"
#define TALVEX_HAS_WINDOW 1
#endif

namespace {

int Uso() {
    std::cerr << "uso: talvexfc [--home PASTA] [--headless] [--once]\n";
    return 2;
}

// Nobody at the screen: every box goes to the standard output and the run log, answered with
// its default button.
// After the start-up connection, the connection state and the probes' flags, one per line.
int RunHeadless(talvex::MainBlock& app, bool once) {
    // A service manager's stop (SIGTERM) or Ctrl+C ends a run between two records, never inside one.
    talvex::processo::InstalaParada();
    talvex::vcl::RealClock clock;
    talvex::vcl::EventLoop loop(clock);
    talvex::vcl::HeadlessDialogs dialogs([&app](const std::string& linha) {
        std::cout << linha << std::endl;
        if (talvex::TFPRIN* f = app.FPRIN()) f->MemoLogExecucao.lines().add(linha);
    });
    const int status = app.Run(loop, dialogs, [once](talvex::vcl::Application& a, talvex::TFPRIN& f) {
        // Settings the program refused, each naming its key.
        for (const std::string& erro : f.ErrosConfiguracao) std::cerr << "talvexfc: " << erro << '\n';
        if (!f.Automatico() && !a.terminated() && f.ErrosConfiguracao.empty())
            for (const std::string& linha : f.RelatorioConexao()) std::cout << linha << '\n';
        std::cout.flush();
        // A scheduled run that failed is said when it ends; the run log has the details.
        f.aoTerminarExecucao = [&f, once] {
            if (talvex::processo::ParadaPedida()) {
                // Said once the program ends.
            } else if (!f.UltimaReplicacao.ok())
                std::cerr << "talvexfc: a execução agendada falhou"
                          << (f.UltimaReplicacao.primeiroErro.empty() ? "" : ": " + f.UltimaReplicacao.primeiroErro)
                          << " (ver o log de execução)" << std::endl;
            if (once) f.close();
        };
        // By hand, --once: right after the first show (posted now, it runs once the loop starts).
        if (once && !f.Automatico()) a.loop().post([&f] { f.close(); });
    });
    if (status == talvex::SaidaInicioInterrompido)
        std::cerr << "talvexfc: início interrompido: nenhum banco de dados utilizável ou configuração inválida\n";
    if (status == talvex::SaidaParada)
        std::cerr << "talvexfc: " << talvex::copiador::TextoDaParada() << ": encerrado (ver o log de execução)\n";
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    std::filesystem::path home = talvex::AppHome::ExecutableDir();
    bool headless = false;
    bool once = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--headless") == 0) {
            headless = true;
        } else if (std::strcmp(argv[i], "--once") == 0) {
            once = true;
        } else if (std::strcmp(argv[i], "--home") == 0 && i + 1 < argc) {
            home = argv[++i];
        } else {
            return Uso();
        }
    }
    const talvex::AppHome casa(std::filesystem::absolute(home));
    // The embedded databases live in the home; the data sources are the user's ($ODBCINI or
    // ~/.odbc.ini).
    talvex::db::SetDatabaseEnvironment({casa.data(), talvex::odbcini::OdbcDataSources::defaultPath()});
    talvex::MainBlock bloco{casa};
    // Printed reports: PDF files in the home's "Relatorios" without a screen, the previewer with one.
    if (headless) {
        talvex::report::pdf::SaidaPdf relatorios(casa.dir() / "Relatorios");
        talvex::report::UsaSaida usa(relatorios);
        return RunHeadless(bloco, once);
    }
#ifdef TALVEX_HAS_WINDOW
    {
        // Qt's dialogs from the very start: the second-copy message, the connection dialog and
        // the messages of the window's creation are the operator's, not answered unseen.
        QApplication qt(argc, argv);
        if (!talvex::gui::InstalaTraducoesDoQt())
            std::cerr << "talvexfc: traduções do Qt não encontradas (qtbase_pt_BR.qm, pacote qt6-translations-l10n); "
                         "os textos do próprio Qt ficam em inglês\n";
        talvex::vcl::RealClock clock;
        talvex::vcl::EventLoop loop(clock);
        talvex::gui::QtDialogs dialogos;
        talvex::gui::PreviaRelatorio previa(casa.dir() / "Relatorios");
        talvex::report::UsaSaida relatorios(previa);
        talvex::vcl::Application app(loop, dialogos);
        if (!bloco.Inicia(app)) return talvex::SaidaOutraInstancia;
        const int status = talvex::gui::RunWindow(argc, argv, app);
        return status != 0 ? status : bloco.StatusDeSaida();
    }
#else
    std::cerr << "talvexfc: construído sem janela; executando sem tela (--headless)\n";
    talvex::report::pdf::SaidaPdf relatorios(casa.dir() / "Relatorios");
    talvex::report::UsaSaida usa(relatorios);
    return RunHeadless(bloco, once);
#endif
}
