// The single order copy as the period copies make it: every generated order of company 001 copied
// one by one under its own number (its salesperson, customer, products and price items made present
// on the way), then the same orders again (each one there already), against SQLite's own
// INSERT ... SELECT of the same order rows. Orders: first argument or TALVEX_BENCH_ROWS (10000);
// the registers they name come from talvexgen with 200 rows each.
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "CopyBench.h"
#include "RegisterTable.h"
#include "forms/vendas/Venda.h"

namespace {

namespace fs = std::filesystem;
using talvex::bench::Clock;
using talvex::bench::maxRssKb;
using talvex::bench::seconds;
using namespace talvex;

const bench::TabelasDeCopia& kTabelas = bench::kTabelasDoPedido;

}  // namespace

int main(int argc, char** argv) {
    int n = argc > 1 ? std::atoi(argv[1]) : 0;
    if (n <= 0) n = bench::rowCount(10000);
    const fs::path dir = fs::temp_directory_path() / ("talvex_order_bench_" + std::to_string(std::random_device{}()));
    // Only the receivables of orders: what the copy moves.
    if (!bench::PreparaPedidos(dir, n,
                               {"DELETE FROM DBA.TBRECBAIXA WHERE SERIE = 'DP'", "DELETE FROM DBA.TBRECDOCUMENTO WHERE SERIE = 'DP'",
                                "DELETE FROM DBA.TBRECORIGEM WHERE PEDIDO_VENDA IS NULL"}))
        return 1;

    bench::BancosDeCopia bancos(dir);
    db::Database& contingencia = bancos.contingencia;
    copiador::ContextoCopia ctx = bancos.contexto([](copiador::AjustesCopia& a) {
        a.Automatico = true;
        a.CopiarObservacaoPedido = true;
        a.idImpressoInformado = 1;
        a.ExisteUltimaConsNFEOF = a.EXISTEUltimaConsNFEFC = true;
        a.ExisteTabelaDocFiscal = true;
    });
    std::vector<std::string> pedidos;
    db::Query& trabalho = bancos.trabalho();
    trabalho.SQL().Add("SELECT PEDIDO FROM DBA.TBVENPEDIDO WHERE EMPRESA = '001' ORDER BY 1");
    for (trabalho.Open(); !trabalho.Eof(); trabalho.Next()) pedidos.push_back(trabalho.Fields(0).AsString());
    trabalho.Close();
    const long long linhas = bench::contaLinhas(trabalho, kTabelas);
    const double plano = bench::plainRate(dir / "data" / "OFICIAL.db", dir, kTabelas, linhas);
    std::printf("orders: %zu, their rows: %lld; plain SQLite INSERT..SELECT: %.0f rows/s (%.0f orders/s)\n",
                pedidos.size(), linhas, plano, plano * static_cast<double>(pedidos.size()) / static_cast<double>(linhas));

    bool ok = true;
    const long rssAntes = maxRssKb();
    for (const char* nome : {"first copy", "again (every order there)"}) {
        const unsigned long long textos = contingencia.textsSent();
        const auto t0 = Clock::now();
        long long falhas = 0;
        for (const std::string& pedido : pedidos)
            falhas += transfer::VerificaVendaEspecifica(ctx, "001", pedido, false).copia.falhas;
        const double s = seconds(t0, Clock::now());
        ok = ok && falhas == 0;
        std::printf("%-26s %8.0f orders/s %9.0f rows/s %7.1fx  %5.1f texts/order  (%.2f s, %lld failures)\n", nome,
                    static_cast<double>(pedidos.size()) / s, static_cast<double>(linhas) / s,
                    plano / (static_cast<double>(linhas) / s),
                    static_cast<double>(contingencia.textsSent() - textos) / static_cast<double>(pedidos.size()), s,
                    falhas);
    }
    return bancos.encerra(ok, rssAntes);
}
