// talvexdemo --home DIR [--empresa 001] [--movimento DD/MM/YYYY DD/MM/YYYY]
// The registers run of one company on a prepared home, without the main window: the two
// databases of the home's Conexao.ini opened and probed as the window probes them, the run's
// settings made from its Config.ini and the boxes the demo ticks, then the run's table of steps;
// each step's result, the run log and the trigger state are printed. With --movimento, the
// movement run of that period instead, every step ticked (the window hides its tab). A company the
// official database lacks runs nothing and ends in failure. The run log goes to a file of the
// demo's own (Logs/LogDemo_bd_rep<ddmmyyyy>.txt, Logs/LogDemo_bd_uni<ddmmyyyy>.txt): the window's
// file of the day is never replaced. Each step's result is printed as the step ends, and on a terminal a
// count while a step runs. SIGTERM or SIGINT ends the run between two records (the run log says where)
// with exit status 6.
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "forms/copiador/Contexto.h"
#include "forms/copiador/Copiador.h"
#include "forms/copiador/Passos.h"
#include "forms/execucao/Movimentacao.h"
#include "forms/execucao/Registros.h"
#include "forms/settings/AjustesDaConfiguracao.h"
#include "forms/settings/ConfigIni.h"
#include "forms/shell/AppHome.h"
#include "forms/shell/conexao/ConexaoIni.h"
#include "forms/shell/conexao/Sondas.h"
#include "forms/shell/principal/MainBlock.h"
#include "framework/UniUteis.h"
#include "platform/arquivo/Gravacao.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/ini/IniFile.h"
#include "platform/odbcini/OdbcDataSources.h"
#include "platform/processo/Parada.h"
#include "platform/rtl/DateTime.h"
#include "programs/Argumentos.h"

namespace {

namespace copiador = talvex::copiador;
namespace db = talvex::db;

void Uso(std::ostream& o) {
    o << "uso: talvexdemo --home PASTA [--empresa 001] [--movimento DD/MM/AAAA DD/MM/AAAA]\n"
         "Sem --movimento, a replicação de cadastros da empresa; com --movimento, a movimentação do período\n"
         "(data inicial e data final), todos os passos marcados. PASTA guarda o Conexao.ini, o Config.ini e os\n"
         "bancos. Saída: 0 tudo replicado; 1 uma falha; 2 argumentos errados.\n";
}

int ErroDeUso(const std::string& motivo) { return talvex::programas::RecusaArgumentos("talvexdemo", motivo, Uso); }

// The movement period as the window's period edits take it: two valid dates, the start not after
// the end. Empty when it is; otherwise what is wrong with it.
std::string ErroDoPeriodo(const std::string& inicio, const std::string& fim) {
    for (const std::string* d : {&inicio, &fim})
        if (!talvex::DataValida(*d, nullptr, false)) return "--movimento: Data inválida: \"" + *d + "\" (DD/MM/AAAA)";
    if (talvex::rtl::StrToDate(inicio) > talvex::rtl::StrToDate(fim))
        return "--movimento: A Data Inicial não pode ser maior do que a Data Final!!! (" + inicio + " a " + fim + ")";
    return {};
}

// One value of a statement, or "-" when the statement fails (a table the database lacks).
std::string Valor(db::Query& q, const std::string& sql) {
    try {
        q.Reset();
        q.SQL().Add(sql);
        q.Open();
        std::string v = q.Eof() ? "" : q.Fields(0).AsString();
        q.Close();
        return v;
    } catch (const std::exception&) {
        return "-";
    }
}

// While a step runs, on a terminal: its caption and its bar's count, on one line written over.
class Andamento {
public:
    Andamento(const talvex::vcl::Label& legenda, const talvex::vcl::ProgressBar& barra)
        : legenda_(legenda), barra_(barra), terminal_(::isatty(STDOUT_FILENO) == 1) {}
    void operator()() {
        if (!terminal_) return;
        const auto agora = std::chrono::steady_clock::now();
        if (agora - ultima_ < std::chrono::milliseconds(250)) return;
        ultima_ = agora;
        std::cout << "\r\033[K   " << legenda_.caption();
        if (barra_.max() > 0) std::cout << ' ' << barra_.position() << " de " << barra_.max();
        std::cout << std::flush;
        mostrada_ = true;
    }
    // The count's line taken away before a line of its own.
    void limpa() {
        if (mostrada_) std::cout << "\r\033[K";
        mostrada_ = false;
    }

private:
    const talvex::vcl::Label& legenda_;
    const talvex::vcl::ProgressBar& barra_;
    const bool terminal_;
    bool mostrada_ = false;
    std::chrono::steady_clock::time_point ultima_{};
};

void Abre(db::Database& d, const std::string& nome) {
    d.AliasName = "ASA 11.0 Sample";
    d.DatabaseName = nome;
    d.Params = {"USER NAME=DBA", "PASSWORD=sql"};
    d.Open();
}

}  // namespace

int main(int argc, char** argv) {
    std::filesystem::path home;
    std::string empresa = "001";
    std::string inicio, fim;  // the movement period; none: the registers run
    const std::vector<std::string> args = talvex::programas::Argumentos(argc, argv);
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (talvex::programas::PedeAjuda(a)) {
            Uso(std::cout);
            return 0;
        } else if (a == "--home" && i + 1 < args.size()) {
            home = args[++i];
        } else if (a == "--empresa" && i + 1 < args.size()) {
            empresa = args[++i];
        } else if (a == "--movimento" && i + 2 < args.size()) {
            inicio = args[++i];
            fim = args[++i];
        } else {
            return ErroDeUso(a == "--home" || a == "--empresa" || a == "--movimento" ? a + " sem valor"
                                                                                     : "argumento desconhecido: " + a);
        }
    }
    if (home.empty()) return ErroDeUso("falta --home");
    if (!inicio.empty() || !fim.empty())
        if (const std::string erro = ErroDoPeriodo(inicio, fim); !erro.empty()) return ErroDeUso(erro);
    talvex::processo::InstalaParada();
    const talvex::AppHome casa(std::filesystem::absolute(home));
    // The home names the databases: without its Conexao.ini nothing is run on databases it does not name.
    if (std::error_code ec; !std::filesystem::is_regular_file(casa.conexaoIni(), ec)) {
        std::cerr << "talvexdemo: Conexao.ini não encontrado: " << casa.conexaoIni().string()
                  << (std::filesystem::is_directory(casa.dir(), ec) ? "" : " (a pasta de --home não existe)") << '\n';
        return 2;
    }
    db::SetDatabaseEnvironment({casa.data(), talvex::odbcini::OdbcDataSources::defaultPath()});

    std::string oficial = "OFICIAL", contingencia = "CONTINGENCIA";
    db::Database bdOficial{"DatabaseBDQuorvel"}, bdContingencia{"DatabaseContingencia"};
    try {
        talvex::LeConexaoIni(casa.dir() / "Conexao.ini", [&](talvex::ChaveConexao k, const std::string& v) {
            if (k == talvex::ChaveConexao::NmBdOficial && !v.empty()) oficial = v;
            if (k == talvex::ChaveConexao::NmBdContigencia && !v.empty()) contingencia = v;
        });
        Abre(bdOficial, oficial);
        Abre(bdContingencia, contingencia);
    } catch (const std::exception& e) {
        std::cout << "Bancos não abertos: " << e.what() << '\n';
        return 1;
    }
    std::cout << "Oficial " << oficial << " e contingência " << contingencia << " abertos\n";

    // The settings of the home's Config.ini (its defaults when there is none), the company and the
    // boxes of the demo.
    copiador::AjustesCopia a;
    const std::filesystem::path config = casa.dir() / "Config.ini";
    if (std::filesystem::exists(config)) {
        try {
            talvex::ini::IniFile ini(config);
            talvex::ConfiguracaoInicial cfg;
            talvex::LeConfiguracao(ini, cfg);
            talvex::AplicaConfiguracao(cfg, a);
        } catch (const std::exception& e) {
            std::cout << "Config.ini não lido (" << e.what() << "): valores padrão\n";
        }
    }
    a.SisCodEmpresa = a.SisCodEmpresaDestino = a.EmpresaOrigem = empresa;
    a.SisUsuarioBD = "DBA";
    a.DirSql = (casa.dir() / "Sqls").string();
    a.Automatico = true;
    const bool movimento = !inicio.empty();
    if (movimento) {
        a.Inicio = inicio;
        a.Fim = fim;
        a.EntradasNF = a.EntradasNFCanc = a.Vendas = a.VendasCanc = a.Cupom = a.Baixas = true;
        a.MovRegistradora = a.MovCaixa = a.MovRec = a.DocFiscal = a.DadosPAF = a.MovNfeSAI = true;
        a.VinculaReducao = a.EstMensal = true;
    } else {
        a.RepGerais = a.AtualizaCadGerais = a.NBMNCM = true;
        a.RepCliente = a.RepRegraCli = a.RepProduto = a.ReplicaForProd = a.RepPrecos = true;
    }
    copiador::Componentes componentes(bdOficial, bdContingencia);
    // The schema as the window probes it when it connects.
    try {
        talvex::SondasDoEsquema sondas;
        talvex::SondaOficial(componentes.QueryTrabalho, empresa, sondas);
        talvex::SondaContingencia(componentes.QueryContingencia, sondas);
        talvex::AplicaSondas(sondas, a);
        talvex::UsaDescricaoFiscal = sondas.UsaDescricaoFiscal;
    } catch (const std::exception& e) {
        std::cout << "Sondas dos bancos: " << e.what() << '\n';
        return 1;
    }
    if (movimento)
        std::cout << "Empresa " << empresa << "; movimentação de " << inicio << " a " << fim
                  << "; marcados: todos os passos\n";
    else
        std::cout << "Empresa " << empresa << "; marcados: cadastros gerais (com NBM NCM e atualização), clientes novos, "
                                              "regras dos clientes, produtos novos, fornecedores dos produtos, preços\n";

    Andamento andamento(movimento ? componentes.LabelInfo : componentes.LabelInfoCad,
                        movimento ? componentes.ProgressBarUni : componentes.ProgressBarSec);
    copiador::ContextoCopia ctx = componentes.contexto(a, [&andamento] { andamento(); });
    const talvex::rtl::TDateTime comeco = talvex::rtl::Now();
    const std::string nome = movimento ? talvex::transfer::NomeDaMovimentacao(empresa) : "Replicação - " + empresa;
    // The window's company check: a company the official database lacks runs nothing.
    const bool existe = talvex::EmpresaExiste(componentes.QueryTrabalho, empresa);
    // The window's run log: the movement run's between its start and end lines, saved whatever it
    // holds; the registers run's when it logged anything.
    auto& memo = componentes.MemoLog.lines();
    auto& log = componentes.MemoLogExecucao.lines();
    if (movimento) memo.add(talvex::transfer::kExecucaoIniciada);
    copiador::ResultadoPassos r;
    long long ms = 0;
    std::cout << "-- Passos: lidos, copiados, ignorados, falhas" << std::endl;
    if (existe) {
        const auto t0 = std::chrono::steady_clock::now();
        // Each step as it ends: a long run is seen going. With TALVEX_VIAGENS, the trips it made to each
        // database beside it (a text or a transaction's start, commit or rollback is one).
        const bool viagens = std::getenv("TALVEX_VIAGENS") != nullptr;
        const auto ate = [&] {
            return std::array<unsigned long long, 2>{bdOficial.textsSent() + bdOficial.transactionsSent(),
                                                      bdContingencia.textsSent() + bdContingencia.transactionsSent()};
        };
        std::array<unsigned long long, 2> antes = ate();
        const copiador::AoTerminarPasso mostra = [&](const std::string& passo, const copiador::ResultadoCopia& p) {
            andamento.limpa();
            std::cout << "   " << passo << ": " << p.lidos << ", " << p.copiados << ", " << p.ignorados << ", "
                      << p.falhas;
            if (viagens) {
                const std::array<unsigned long long, 2> agora = ate();
                std::cout << " (viagens: oficial " << agora[0] - antes[0] << ", contingência " << agora[1] - antes[1]
                          << ")";
                antes = agora;
            }
            std::cout << std::endl;
        };
        r = movimento ? copiador::ExecutaPassos(ctx, talvex::transfer::PassosMovimentacao(), nome, {},
                                                copiador::Painel::Movimentacao, mostra)
                      : copiador::ExecutaPassos(ctx, talvex::replication::PassosCadastros(), nome, {},
                                                copiador::Painel::Cadastros, mostra);
        andamento.limpa();
        ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
    } else {
        log.add(movimento ? talvex::transfer::EmpresaNaoEncontrada(empresa)
                          : nome + ": empresa não encontrada no banco de dados");
    }
    std::cout << "   " << r.passos.size() << " passos em " << ms << " ms; " << r.total.resumo() << '\n';
    const bool parada = talvex::processo::ParadaPedida();
    if (parada) std::cout << copiador::TextoDaParada() << '\n';

    for (const std::string& l : log.lines()) memo.add(l);
    if (movimento) memo.add(talvex::transfer::kExecucaoFinalizada);
    std::cout << "-- Log de execução (" << memo.count() << " linhas)\n";
    for (const std::string& l : memo.lines()) std::cout << "   " << l << '\n';
    bool gravado = true;
    if (!memo.empty()) {
        // Owner-only, as the program saves its own, beside the window's file of the day.
        const std::filesystem::path arquivo =
            casa.logs() / ((movimento ? "LogDemo_bd_uni" : "LogDemo_bd_rep") +
                           talvex::rtl::FormatDateTime("ddmmyyyy", comeco) + ".txt");
        try {
            std::filesystem::create_directories(arquivo.parent_path());
            talvex::arquivo::GravaSubstituindo(arquivo, memo.text(), 0600);
            std::cout << "Log de execução: " << arquivo.string() << '\n';
        } catch (const std::exception& e) {
            gravado = false;
            std::cerr << "talvexdemo: Log de execução não gravado: " << e.what() << '\n';
        }
    } else {
        std::cout << "Log de execução vazio: nenhum arquivo gravado\n";
    }
    std::cout << "FIRE_TRIGGERS (DBA, contingência) = "
              << Valor(componentes.QueryContingencia,
                       "SELECT SETTING FROM SYSOPTIONS WHERE USER_NAME = 'DBA' AND \"OPTION\" = 'FIRE_TRIGGERS'")
              << '\n';
    if (parada) return talvex::SaidaParada;
    return existe && r.total.ok() && gravado ? 0 : 1;
}
