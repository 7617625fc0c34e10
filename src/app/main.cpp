// The program's entry: talvexfc [--home DIR] [--headless] [--once]
//   --once: the main window closes right after it is first shown (a start-up check); on the
//           schedule of the automatic mode, after the first run that ended.
// Exit status: 0; 1 another copy runs or the lock cannot be taken; 2 wrong arguments; 3 the start
// stopped or its connection failed (no usable database, invalid settings, no screen without
// --headless, or a headless home folder that does not exist); 4 the last scheduled run failed or
// could not finish; 5 a run log could not be written; 6 headless, a stop was asked (SIGTERM,
// SIGINT): a run under way ended between two records, its run log says where.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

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
#include "programs/Argumentos.h"

#if defined(TALVEX_WITH_GUI) && __has_include("gui/RunWindow.h")
#include <QApplication>

#include "gui/AberturaDaTela.h"
#include "gui/PreviaRelatorio.h"
#include "gui/QtDialogs.h"
#include "gui/RunWindow.h"
#include "gui/Traducoes.h"
#define TALVEX_HAS_WINDOW 1
#endif

namespace {

void Uso(std::ostream& o) {
    o << "uso: talvexfc [--home PASTA] [--headless] [--once]\n"
         "  --home PASTA  a pasta do Config.ini, do Conexao.ini, dos logs e dos bancos (padrão: a pasta do programa)\n"
         "  --headless    sem tela: as mensagens vão para a saída padrão e o log de execução\n"
         "  --once        termina logo depois de mostrar a janela ou, no modo automático, depois da primeira "
         "execução agendada\n";
}

int ErroDeUso(const std::string& motivo) { return talvex::programas::RecusaArgumentos("talvexfc", motivo, Uso); }

// The home's Conexao.ini is named when it is not there. Without a screen nobody can answer the
// connection dialog, so a home folder that does not exist stops the start before anything is made
// in it; with one, the dialog writes the file into the new folder.
bool ConfereCasa(const talvex::AppHome& casa, bool headless) {
    std::error_code ec;
    if (std::filesystem::exists(casa.conexaoIni(), ec)) return true;
    const bool pasta = std::filesystem::is_directory(casa.dir(), ec);
    std::cerr << "talvexfc: Conexao.ini não encontrado: " << casa.conexaoIni().string()
              << (pasta ? "" : " (a pasta de --home não existe)") << '\n';
    return pasta || !headless;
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
    const std::vector<std::string> args = talvex::programas::Argumentos(argc, argv);
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (talvex::programas::PedeAjuda(args[i])) {
            Uso(std::cout);
            return 0;
        } else if (args[i] == "--headless") {
            headless = true;
        } else if (args[i] == "--once") {
            once = true;
        } else if (args[i] == "--home" && i + 1 < args.size()) {
            home = args[++i];
        } else {
            return ErroDeUso(args[i] == "--home" ? "--home sem a pasta" : "argumento desconhecido: " + args[i]);
        }
    }
    const talvex::AppHome casa(std::filesystem::absolute(home));
    if (!ConfereCasa(casa, headless)) return talvex::SaidaInicioInterrompido;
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
        talvex::gui::AberturaDaTela tela("talvexfc", talvex::SaidaInicioInterrompido);
        QApplication qt(argc, argv);
        tela.aberta();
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
