// The period copies of sales over a month of one company: the sales with an invoice and the coupon
// sales copied order by order as the movement run copies them (their salespeople, customers,
// products and price items made present on the way, each order with its items' stock movements),
// then again with nothing new (every order there), against SQLite's own INSERT ... SELECT of the
// same order rows. Orders generated: first argument or TALVEX_BENCH_ROWS (33000, of which about
// 20 000 are sales the copies take); the registers they name come from talvexgen with 200 rows each.
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "CopyBench.h"
#include "RegisterTable.h"
#include "forms/vendas/VendasPeriodo.h"

namespace {

namespace fs = std::filesystem;
using talvex::bench::Clock;
using talvex::bench::maxRssKb;
using talvex::bench::seconds;
using namespace talvex;

// The rows of an order and its items' stock movements.
const bench::TabelasDeCopia kTabelas = [] {
    bench::TabelasDeCopia t = bench::kTabelasDoPedido;
    t.emplace_back("TBUNIMOV_ALMOX", "EMPRESA, ORIGEM, IDENTIFICADOR, ALMOX, PRODUTO, COR, TAMANHO");
    return t;
}();

// The sales neither copy takes (proposals, cancelled sales, sales without a document) and what
// hangs on them, the stock entries' movements and the receivables of no order: the official
// database keeps only the rows the copies move.
const char* const kSoAsVendasCopiadas[] = {
    "DELETE FROM DBA.TBVENPEDIDO WHERE PROPOSTA = 'S' OR STATUS = 'C' OR (NOTA_FISCAL = '0000000' AND NUMERO_NFCE IS "
    "NULL AND NUMERO_ECF IS NULL)",
    "DELETE FROM DBA.TBVENITENSPEDIDO WHERE PEDIDO NOT IN (SELECT PEDIDO FROM DBA.TBVENPEDIDO)",
    "DELETE FROM DBA.TBVENCONSUMIDOR WHERE PEDIDO NOT IN (SELECT PEDIDO FROM DBA.TBVENPEDIDO)",
    "DELETE FROM DBA.TBVENNFECORVANE WHERE PEDIDO NOT IN (SELECT PEDIDO FROM DBA.TBVENPEDIDO)",
    "DELETE FROM DBA.TBVENNFCE WHERE PEDIDO NOT IN (SELECT PEDIDO FROM DBA.TBVENPEDIDO)",
    "DELETE FROM DBA.TBVENPEDIDO_PARCELAS WHERE PEDIDO NOT IN (SELECT PEDIDO FROM DBA.TBVENPEDIDO)",
    "DELETE FROM DBA.TBVENPEDIDO_DOC_FISCAL WHERE PEDIDO NOT IN (SELECT PEDIDO FROM DBA.TBVENPEDIDO)",
    "DELETE FROM DBA.TBRECPREDATADO WHERE PEDIDO_VENDA NOT IN (SELECT PEDIDO FROM DBA.TBVENPEDIDO)",
    "DELETE FROM DBA.TBRECBAIXA WHERE SERIE = 'DP'",
    "DELETE FROM DBA.TBRECDOCUMENTO WHERE SERIE = 'DP'",
    "DELETE FROM DBA.TBRECORIGEM WHERE PEDIDO_VENDA IS NULL OR PEDIDO_VENDA NOT IN (SELECT PEDIDO FROM DBA.TBVENPEDIDO)",
    "DELETE FROM DBA.TBRECDOCUMENTO WHERE NOT EXISTS (SELECT NULL FROM DBA.TBRECORIGEM O WHERE O.EMPRESA = "
    "TBRECDOCUMENTO.EMPRESA AND O.CLIENTE = TBRECDOCUMENTO.CLIENTE AND O.SERIE = TBRECDOCUMENTO.SERIE AND "
    "O.NR_DOCUMENTO = TBRECDOCUMENTO.NR_DOCUMENTO)",
    "DELETE FROM DBA.TBRECBAIXA WHERE NOT EXISTS (SELECT NULL FROM DBA.TBRECORIGEM O WHERE O.EMPRESA = "
    "TBRECBAIXA.EMPRESA AND O.CLIENTE = TBRECBAIXA.CLIENTE AND O.SERIE = TBRECBAIXA.SERIE AND O.NR_DOCUMENTO = "
    "TBRECBAIXA.NR_DOCUMENTO)",
    "DELETE FROM DBA.TBUNIMOV_ALMOX WHERE IDENTIFICADOR NOT IN (SELECT IDENTIFICADOR FROM DBA.TBVENITENSPEDIDO)",
};

}  // namespace

int main(int argc, char** argv) {
    int n = argc > 1 ? std::atoi(argv[1]) : 0;
    if (n <= 0) n = bench::rowCount(33000);
    const fs::path dir = fs::temp_directory_path() / ("talvex_period_sales_bench_" + std::to_string(std::random_device{}()));
    if (!bench::PreparaPedidos(dir, n, {std::begin(kSoAsVendasCopiadas), std::end(kSoAsVendasCopiadas)})) return 1;

    bench::BancosDeCopia bancos(dir);
    db::Database& contingencia = bancos.contingencia;
    copiador::ContextoCopia ctx = bancos.contexto([](copiador::AjustesCopia& a) {
        a.Automatico = true;
        a.ExisteUltimaConsNFEOF = a.EXISTEUltimaConsNFEFC = true;
        a.ExisteTabelaDocFiscal = true;
        a.Inicio = "20/02/2024";
        a.Fim = "20/03/2024";
    });
    db::Query& trabalho = bancos.trabalho();
    trabalho.SQL().Add("SELECT COUNT(*) FROM DBA.TBVENPEDIDO");
    trabalho.Open();
    const long long pedidos = trabalho.Fields(0).AsInteger();
    trabalho.Close();
    const long long linhas = bench::contaLinhas(trabalho, kTabelas);
    const double plano = bench::plainRate(dir / "data" / "OFICIAL.db", dir, kTabelas, linhas);
    std::printf("orders generated: %d, sales the copies take: %lld, their rows: %lld; plain SQLite INSERT..SELECT: "
                "%.0f rows/s\n",
                n, pedidos, linhas, plano);

    bool ok = true;
    const long rssAntes = maxRssKb();
    for (const char* nome : {"first copy", "rerun with nothing new"}) {
        const unsigned long long textos = contingencia.textsSent();
        const auto t0 = Clock::now();
        const copiador::ResultadoCopia notas = transfer::VerificaNotas(ctx, "001");
        const copiador::ResultadoCopia cupom = transfer::VerificaCupom(ctx, "001");
        const double s = seconds(t0, Clock::now());
        ok = ok && notas.ok() && cupom.ok() && notas.lidos + cupom.lidos == pedidos;
        std::printf("%-24s %8.0f orders/s %9.0f rows/s %7.1fx  %5.1f texts/order  (%.2f s; copied %lld, left %lld, "
                    "failures %lld)\n",
                    nome, static_cast<double>(pedidos) / s, static_cast<double>(linhas) / s,
                    plano / (static_cast<double>(linhas) / s),
                    static_cast<double>(contingencia.textsSent() - textos) / static_cast<double>(pedidos), s,
                    notas.copiados + cupom.copiados, notas.ignorados + cupom.ignorados, notas.falhas + cupom.falhas);
    }
    return bancos.encerra(ok, rssAntes);
}
