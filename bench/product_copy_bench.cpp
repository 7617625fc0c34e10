// The product copy as the registers run makes it: its product step (every product of company 001
// copied one by one with its lookups, grid and stock places, the step's commit group around them),
// then the same step again (every product updated),
// against SQLite's own INSERT ... SELECT of the same rows. Products: first argument or
// TALVEX_BENCH_ROWS (20000); the data comes from talvexgen.
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "CopyBench.h"
#include "RegisterTable.h"
#include "forms/cadastros/Alterados.h"
#include "platform/db/embedded/EmbeddedConnection.h"
#include "support/Scripts.h"

namespace {

namespace fs = std::filesystem;
using talvex::bench::Clock;
using talvex::bench::maxRssKb;
using talvex::bench::seconds;
using namespace talvex;

const bench::TabelasDeCopia kTabelas{{"TBESTPRODUTO", "EMPRESA, CODIGO_INT"},
                                     {"TBESTGRADE", "EMPRESA, PRODUTO, COR, TAMANHO"},
                                     {"TBESTPRODUTO_ALMOX", "EMPRESA, ALMOX, PRODUTO, COR, TAMANHO"}};

}  // namespace

int main(int argc, char** argv) {
    int n = argc > 1 ? std::atoi(argv[1]) : 0;
    if (n <= 0) n = bench::rowCount(20000);
    const fs::path dir = fs::temp_directory_path() / ("talvex_product_bench_" + std::to_string(std::random_device{}()));
    fs::create_directories(dir / "data");
    db::SetDatabaseEnvironment({dir / "data", dir / "odbc.ini"});
    const fs::path schema = fs::path(TALVEX_SOURCE_DIR) / "tests" / "fixtures" / "schema" / "business.sql";
    const fs::path dados = dir / "dados.sql";
    const std::string gera = bench::comandoGerador(schema, n) +
                             "TBESTPRODUTO,TBESTGRADE,TBESTPRODUTO_ALMOX,TBESTCOR,TBESTALMOX > " + dados.string();
    if (std::system(gera.c_str()) != 0) return 1;
    // Loaded by another process: this one's peak memory is the copies'.
    if (!bench::emOutroProcesso([&] {
            auto off = db::openEmbedded(dir / "data" / "OFICIAL.db", "DBA");
            test::runScript(*off, schema);
            bench::carregaScript(*off, dados);
            test::runScript(*db::openEmbedded(dir / "data" / "CONTINGENCIA.db", "DBA"), schema);
        }))
        return 1;

    bench::BancosDeCopia bancos(dir);
    db::Database& contingencia = bancos.contingencia;
    db::Query& trabalho = bancos.trabalho();
    // Both boxes of the product group ticked, the stock places with their stock.
    copiador::ContextoCopia c = bancos.contexto([](copiador::AjustesCopia& a) {
        a.ProdAtualizar = a.RepProduto = a.ReplicarAlm = true;
        a.IgnorarProdutosInativos = false;  // every product, the inactive ones too
    });

    std::vector<std::string> codigos;
    trabalho.SQL().Add("SELECT CODIGO_INT FROM DBA.TBESTPRODUTO WHERE EMPRESA = '001' ORDER BY 1");
    for (trabalho.Open(); !trabalho.Eof(); trabalho.Next()) codigos.push_back(trabalho.Fields(0).AsString());
    trabalho.Close();
    const long long linhas = bench::contaLinhas(trabalho, kTabelas);
    const double base = bench::plainSeconds(dir / "data" / "OFICIAL.db", dir, kTabelas);
    const double plano = static_cast<double>(linhas) / base;
    std::printf("products: %zu, rows with grids and stock places: %lld; plain SQLite INSERT..SELECT: %.0f rows/s, %.3f s "
                "(best of three)\n",
                codigos.size(), linhas, plano, base);

    bool ok = true;
    const long rssAntes = maxRssKb();
    for (const char* nome : {"first copy (insert path)", "second run (update path)"}) {
        const unsigned long long textos = contingencia.textsSent();
        const auto t0 = Clock::now();
        const double cpu0 = bench::cpuSeconds();
        long long falhas = 0;
        {
            bench::Perfilado perfil(nome);
            const copiador::ResultadoCopia r = replication::ReplicaProdutos(c);
            falhas = r.falhas + (r.lidos == static_cast<long long>(codigos.size()) ? 0 : 1);
        }
        const double s = seconds(t0, Clock::now()), cpu = bench::cpuSeconds() - cpu0;
        ok = ok && falhas == 0;
        std::printf("%-26s %9.0f products/s %9.0f rows/s %7.1fx (%.2f s / %.3f s; cpu %.2f s)  %5.1f texts/product  (%lld "
                    "failures)\n",
                    nome, codigos.size() / s, linhas / s, s / base, s, base, cpu,
                    static_cast<double>(contingencia.textsSent() - textos) / static_cast<double>(codigos.size()), falhas);
    }
    return bancos.encerra(ok, rssAntes);
}
