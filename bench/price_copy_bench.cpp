// The price copy as the registers run makes it (every valid table): the first run into an empty
// contingency database, a second run with nothing changed (updates off, then on), and a run that
// takes the 10% of values rows changed since a date, against SQLite's own INSERT ... SELECT of the
// same rows. Products: first argument or TALVEX_BENCH_ROWS (17000, about 50 000 price items); the
// data comes from talvexgen.
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "CopyBench.h"
#include "RegisterTable.h"
#include "forms/precos/Precos.h"
#include "platform/db/embedded/EmbeddedConnection.h"
#include "support/Scripts.h"

namespace {

namespace fs = std::filesystem;
using talvex::bench::Clock;
using talvex::bench::maxRssKb;
using talvex::bench::seconds;
using namespace talvex;

const bench::TabelasDeCopia kPrecos{
    {"TBESTITENSTABELAPRECOVALORES", "ID_TABPRECOVALORES"},
    {"TBESTITENSTABELAPRECO", "EMPRESA, CODIGO_TABELA, PRODUTO, COR, TAMANHO"},
    {"TBESTITENSTABELAPRECO_LIG_VALORES", "EMPRESA, CODIGO_TABELA, PRODUTO, COR, TAMANHO, ID_TABPRECOVALORES"}};

}  // namespace

int main(int argc, char** argv) {
    int n = argc > 1 ? std::atoi(argv[1]) : 0;
    if (n <= 0) n = bench::rowCount(17000);
    const fs::path dir = fs::temp_directory_path() / ("talvex_price_bench_" + std::to_string(std::random_device{}()));
    fs::create_directories(dir / "data");
    db::SetDatabaseEnvironment({dir / "data", dir / "odbc.ini"});
    const fs::path schema = fs::path(TALVEX_SOURCE_DIR) / "tests" / "fixtures" / "schema" / "business.sql";
    const std::string gerador = bench::comandoGerador(schema, n);
    // The products are there already, as the registers run copies them before the prices.
    const fs::path produtos = dir / "produtos.sql", precos = dir / "precos.sql";
    if (std::system((gerador + "TBESTPRODUTO,TBESTCOR > " + produtos.string()).c_str()) != 0) return 1;
    std::string tabelas = "TBESTTABELAPRECO";
    for (const auto& t : kPrecos) tabelas += "," + t.first;
    if (std::system((gerador + tabelas + " > " + precos.string()).c_str()) != 0) return 1;
    // Loaded by another process: this one's peak memory is the copies'.
    if (!bench::emOutroProcesso([&] {
            auto off = db::openEmbedded(dir / "data" / "OFICIAL.db", "DBA");
            auto cont = db::openEmbedded(dir / "data" / "CONTINGENCIA.db", "DBA");
            for (db::Connection* c : {off.get(), cont.get()}) {
                test::runScript(*c, schema);
                bench::carregaScript(*c, produtos);
            }
            bench::carregaScript(*off, precos);
            // 10% of the values rows changed today, the rest long ago.
            off->execute("UPDATE DBA.TBESTITENSTABELAPRECOVALORES SET DATA_ULT_ATUALIZACAO = CASE WHEN "
                         "CAST(ID_TABPRECOVALORES AS VARCHAR(10)) LIKE '%0' THEN '2030/01/02' ELSE '2020/01/02' END");
        }))
        return 1;

    bench::BancosDeCopia bancos(dir);
    // Every valid table, as a run not by hand.
    auto contexto = [&](bool atualiza, copiador::Dia desde) {
        return bancos.contexto([&](copiador::AjustesCopia& a) {
            a.TabelaPrecoNova = true;
            a.AtualizaTodasAsTabelas = "S";
            a.AtualizarPrecos = atualiza;
            a.DataVerPreco = desde;
        });
    };

    const long long linhas = bench::contaLinhas(bancos.trabalho(), kPrecos);
    const double base = bench::plainSeconds(dir / "data" / "OFICIAL.db", dir, kPrecos);
    const double plano = static_cast<double>(linhas) / base;
    std::printf("products: %d, price rows (values, items, links): %lld; plain SQLite INSERT..SELECT: %.0f rows/s, %.3f s "
                "(best of three)\n",
                n, linhas, plano, base);

    bool ok = true;
    const long rssAntes = maxRssKb();
    struct Rodada {
        const char* nome;
        bool atualiza;
        bool desdeData;
    };
    for (const Rodada& r : {Rodada{"first run (inserts)", false, false}, Rodada{"no changes, updates off", false, false},
                            Rodada{"no changes, updates on", true, false}, Rodada{"10% changed, by date", true, true}}) {
        copiador::ContextoCopia c = contexto(
            r.atualiza, r.desdeData ? copiador::Dia(std::chrono::year_month_day{std::chrono::year{2030}, std::chrono::month{1},
                                                                                  std::chrono::day{1}})
                                    : std::nullopt);
        const unsigned long long textos = bancos.contingencia.textsSent();
        const auto t0 = Clock::now();
        const double cpu0 = bench::cpuSeconds();
        const copiador::ResultadoCopia res = [&] {
            bench::Perfilado perfil(r.nome);
            return replication::ReplicaPrecos(c, false);
        }();
        const double s = seconds(t0, Clock::now()), cpu = bench::cpuSeconds() - cpu0;
        ok = ok && res.ok();
        std::printf("%-26s %9.0f rows read/s %7.1fx (%.2f s / %.3f s; cpu %.2f s)  read %lld, written %lld  %5.1f texts/row%s\n",
                    r.nome, res.lidos / s, s / base, s, base, cpu, res.lidos, res.copiados,
                    res.lidos ? static_cast<double>(bancos.contingencia.textsSent() - textos) / static_cast<double>(res.lidos) : 0.0,
                    res.ok() ? "" : (" FAILED: " + res.primeiroErro).c_str());
    }
    return bancos.encerra(ok, rssAntes);
}
