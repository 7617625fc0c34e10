// The period copies of cancellations, register and cash movements, cheques and receivables without an
// order, each over the whole generated period of company 001 as the movement run calls them, then all
// of them again (everything there), against SQLite's own INSERT ... SELECT of the rows they move.
// Orders: first argument or TALVEX_BENCH_ROWS (3000); the registers they name come from talvexgen
// with 200 rows each, the entries copied earlier with their stock movements.
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "CopyBench.h"
#include "RegisterTable.h"
#include "forms/execucao/PassosCaixa.h"
#include "platform/db/embedded/EmbeddedConnection.h"
#include "support/Scripts.h"

namespace {

namespace fs = std::filesystem;
using talvex::bench::Clock;
using talvex::bench::maxRssKb;
using talvex::bench::seconds;
using namespace talvex;

// The rows the steps move, and the keys the baseline's tables get.
const bench::TabelasDeCopia kTabelas{
    {"TBVENMOVIMENTO", "EMPRESA, REGISTRADORA, OPERACAO"},
    {"TBVENFECHAMENTO", "EMPRESA, REGISTRADORA, FECHAMENTO"},
    {"TBCXALANCTO", "EMPRESA, CAIXA, DATA, CODIGO"},
    {"TBRECPREDATADO", "EMPRESA, BANCO, AGENCIA, CONTA, NR_CHEQUE"},
    {"TBRECORIGEM", "EMPRESA, CLIENTE, SERIE, NR_DOCUMENTO"},
    {"TBRECDOCUMENTO", "EMPRESA, CLIENTE, SERIE, NR_DOCUMENTO, PARCELA"},
    {"TBRECBAIXA", "EMPRESA, CLIENTE, SERIE, NR_DOCUMENTO, PARCELA, DATA_PAGAMENTO"},
};

using Passo = std::pair<const char*, copiador::ResultadoCopia (*)(copiador::ContextoCopia&)>;
const Passo kPassos[] = {{"Entradas Canc.", transfer::passos::EntradasCanceladas},
                         {"Vendas N.F. Canc.", transfer::passos::VendasCanceladas},
                         {"Baixas Cheque", transfer::passos::BaixasCheque},
                         {"Mov.Registradora", transfer::passos::MovRegistradora},
                         {"Mov.Caixa", transfer::passos::MovCaixa},
                         {"Mov.Rec", transfer::passos::MovRec}};

}  // namespace

int main(int argc, char** argv) {
    int n = argc > 1 ? std::atoi(argv[1]) : 0;
    if (n <= 0) n = bench::rowCount(3000);
    const fs::path dir = fs::temp_directory_path() / ("talvex_period_bench_" + std::to_string(std::random_device{}()));
    fs::create_directories(dir / "data");
    db::SetDatabaseEnvironment({dir / "data", dir / "odbc.ini"});
    const fs::path esquema = fs::path(TALVEX_SOURCE_DIR) / "tests" / "fixtures" / "schema";
    const fs::path dados = dir / "dados.sql", entradas = dir / "entradas.sql";
    const std::string gera = bench::gerador(esquema / "business.sql") + " --rows 200 --companies 1 --orders " +
                             std::to_string(n) + " --today 2024-03-20";
    if (std::system((gera + " > " + dados.string()).c_str()) != 0 ||
        std::system((gera + " --tables TBESTENTRADA,TBESTITENSENTRADA,TBUNIMOV_ALMOX > " + entradas.string()).c_str()) != 0)
        return 1;
    // Loaded by other processes: the peak memory measured is the copies'. The files are new.
    const std::string sql = (fs::path(TALVEX_BINARY_DIR) / "src" / "programs" / "talvexsql").string() + " --create ";
    const std::string oficial = (dir / "data" / "OFICIAL.db").string(), cont = (dir / "data" / "CONTINGENCIA.db").string();
    for (const auto& [banco, script] : {std::pair{oficial, esquema / "business.sql"}, std::pair{oficial, dados},
                                        std::pair{cont, esquema / "business.sql"}, std::pair{cont, esquema / "procedures.sql"},
                                        std::pair{cont, entradas}})
        if (std::system((sql + banco + " " + script.string() + " > /dev/null").c_str()) != 0) return 1;

    bench::BancosDeCopia bancos(dir);
    copiador::ContextoCopia ctx = bancos.contexto([](copiador::AjustesCopia& a) {
        a.Automatico = true;
        a.idImpressoInformado = 1;
        a.ExisteUltimaConsNFEOF = a.EXISTEUltimaConsNFEFC = true;
        a.ExisteTabelaDocFiscal = true;
        a.Inicio = "20/02/2024";
        a.Fim = "20/03/2024";
    });
    const long long linhas = bench::contaLinhas(bancos.trabalho(), kTabelas);
    const double plano = bench::plainRate(dir / "data" / "OFICIAL.db", dir, kTabelas, linhas);
    std::printf("orders: %d, rows of the moved tables: %lld; plain SQLite INSERT..SELECT: %.0f rows/s\n", n, linhas, plano);

    bool ok = true;
    const long rssAntes = maxRssKb();
    for (const char* volta : {"first run", "again (everything there)"}) {
        std::printf("%s\n", volta);
        for (const auto& [nome, copia] : kPassos) {
            const unsigned long long textos = bancos.contingencia.textsSent();
            const auto t0 = Clock::now();
            const std::clock_t c0 = std::clock();
            const copiador::ResultadoCopia r = copia(ctx);
            const double s = seconds(t0, Clock::now());
            const double cpu = static_cast<double>(std::clock() - c0) / CLOCKS_PER_SEC;
            ok = ok && r.ok();
            const double porSegundo = static_cast<double>(r.lidos) / s;
            std::printf("  %-18s %7lld read %7lld written %9.0f rows/s %8.1fx %6.1f texts/row (%.2f s, %.2f s CPU, %lld failures)\n",
                        nome, r.lidos, r.copiados, porSegundo, plano / porSegundo,
                        r.lidos ? static_cast<double>(bancos.contingencia.textsSent() - textos) / static_cast<double>(r.lidos)
                                : 0.0,
                        s, cpu, r.falhas);
        }
    }
    return bancos.encerra(ok, rssAntes);
}
