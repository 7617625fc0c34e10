// The movement run as a new user runs it: a home of scripts/demo-home with one company (200 rows per
// register table and N orders, sold over the last 30 days), the program started once by hand to
// complete Config.ini, the registers run (talvexdemo), then `talvexdemo --movimento` of the last 30
// days with every step ticked, and again with nothing new. Each run is timed with its processor time
// and peak memory, and its trips to each database counted (the official one's time across a network
// modelled at 0.5 ms and 20 ms per trip), against the floor: SQLite's own INSERT ... SELECT of exactly the rows the first
// movement run added to the contingency database, into keyed plain tables of a fresh file (the best of
// three, in the same sitting). For history, the floor the benchmark used before (every table of the
// official database) is printed beside it. A step that fails fails the benchmark.
// Sizes: the arguments, orders (1000 5000 20000 by default).
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "Programas.h"

namespace {

namespace fs = std::filesystem;
using talvex::bench::Medida;

// A day `atras` days before today, as the period fields hold it.
std::string Dia(int atras) {
    const std::time_t t = std::time(nullptr) - static_cast<std::time_t>(atras) * 86400;
    std::tm tm{};
    localtime_r(&t, &tm);
    char texto[16];
    std::strftime(texto, sizeof texto, "%d/%m/%Y", &tm);
    return texto;
}

// The summary line talvexdemo prints after the steps ("15 passos em ... falhas N") and its first
// run-log line, if any.
std::string Resumo(const std::string& saida) {
    std::string resumo, log;
    std::size_t de = 0;
    bool noLog = false;
    while (de < saida.size()) {
        const std::size_t ate = std::min(saida.find('\n', de), saida.size());
        const std::string linha = saida.substr(de, ate - de);
        if (linha.find(" passos em ") != std::string::npos) resumo = linha.substr(linha.find_first_not_of(' '));
        if (noLog && log.empty() && !linha.empty()) log = linha.substr(linha.find_first_not_of(' '));
        noLog = noLog || linha.starts_with("-- Log de execu");
        de = ate + 1;
    }
    return resumo + (log.empty() ? "" : "\n      first run-log line: " + log.substr(0, 160));
}

// The trips a run made to each database, as the program wrote them at each close (TALVEX_VIAGENS):
// its texts and its transactions' starts, commits and rollbacks.
struct Viagens {
    unsigned long long textosOficial = 0, transacoesOficial = 0, textosContingencia = 0, transacoesContingencia = 0;
    unsigned long long oficial() const { return textosOficial + transacoesOficial; }
    unsigned long long contingencia() const { return textosContingencia + transacoesContingencia; }
};
Viagens LeViagens(const fs::path& arquivo) {
    Viagens v;
    std::istringstream in(talvex::bench::LeTexto(arquivo));
    std::string banco;
    unsigned long long textos = 0, transacoes = 0;
    while (in >> banco >> textos >> transacoes) {
        if (banco == "OFICIAL") {
            v.textosOficial += textos;
            v.transacoesOficial += transacoes;
        } else if (banco == "CONTINGENCIA") {
            v.textosContingencia += textos;
            v.transacoesContingencia += transacoes;
        }
    }
    return v;
}

struct Caso {
    int pedidos = 0;
    double piso = 0;       // seconds of the floor: the rows the first run added
    double pisoAntigo = 0; // seconds of the old floor: every table of the official database
    Medida primeira, denovo;
};

// The run's own word that nothing failed: exit status 0 and "falhas 0" in its summary.
bool SemFalhas(const Medida& m, const std::string& saida) {
    return m.status == 0 && saida.find(" passos em ") != std::string::npos && saida.find("falhas 0") != std::string::npos;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> tamanhos;
    for (int i = 1; i < argc; ++i) tamanhos.push_back(std::atoi(argv[i]));
    if (tamanhos.empty()) tamanhos = {1000, 5000, 20000};
    const fs::path dir = fs::temp_directory_path() / ("talvex_movement_bench_" + std::to_string(std::random_device{}()));
    fs::create_directories(dir);
    const std::string demo = talvex::test::Programa("talvexdemo").string();
    const std::string programa = talvex::test::Programa("talvexfc").string();
    const std::string inicio = Dia(30), fim = Dia(0);

    std::vector<Caso> casos;
    bool ok = true;
    for (const int n : tamanhos) {
        Caso c;
        c.pedidos = n;
        const fs::path casa = dir / "casa";
        if (!talvex::bench::PreparaCasa(casa, 200, n, 1)) return 1;
        // The first start by hand completes Config.ini and writes the data sources.
        if (!talvex::bench::Roda({programa, "--home", casa.string(), "--headless", "--once"}, casa, dir / "inicio.txt").ok())
            return 1;
        // The registers first, as a store does: the movements name them.
        const Medida cadastros = talvex::bench::Roda({demo, "--home", casa.string()}, casa, dir / "saida.txt");
        if (!SemFalhas(cadastros, talvex::bench::LeTexto(dir / "saida.txt"))) {
            std::fprintf(stderr, "the registers run at %d orders failed:\n%s\n", n,
                         talvex::bench::LeTexto(dir / "saida.txt").c_str());
            return 1;
        }
        const fs::path contingencia = casa / "data" / "CONTINGENCIA.db";
        talvex::bench::Fotografa(contingencia, dir / "antes.db");
        const auto [oficiais, linhasOficiais] = talvex::bench::tabelasDoArquivo(casa / "data" / "OFICIAL.db");
        c.pisoAntigo = talvex::bench::plainSeconds(casa / "data" / "OFICIAL.db", dir, oficiais);
        for (Medida* m : {&c.primeira, &c.denovo}) {
            const fs::path viagens = dir / "viagens.txt";
            fs::remove(viagens);
            setenv("TALVEX_VIAGENS", viagens.c_str(), 1);
            *m = talvex::bench::Roda({demo, "--home", casa.string(), "--movimento", inicio, fim}, casa, dir / "saida.txt");
            unsetenv("TALVEX_VIAGENS");
            const Viagens v = LeViagens(viagens);
            const std::string saida = talvex::bench::LeTexto(dir / "saida.txt");
            if (!SemFalhas(*m, saida)) {
                std::fprintf(stderr, "the movement run at %d orders failed (status %d):\n%s\n", n, m->status, saida.c_str());
                ok = false;
            }
            if (m == &c.primeira) {
                const auto [tabelas, linhas] = talvex::bench::Acrescimo(dir / "antes.db", contingencia, dir / "acrescimo.db");
                c.piso = talvex::bench::plainSeconds(dir / "acrescimo.db", dir, tabelas);
                std::printf("%d orders: the first run added %lld rows in %zu tables, floor INSERT ... SELECT of them %.3f s; "
                            "old floor (official database, %lld rows) %.3f s (best of three each)\n",
                            n, linhas, tabelas.size(), c.piso, linhasOficiais, c.pisoAntigo);
            }
            std::printf("  %-11s %8.2f s  %6.1fx the floor (old floor %5.1fx)  cpu %7.2f s  peak %6.1f MB\n      %s\n",
                        m == &c.primeira ? "first run" : "rerun", m->segundos, m->segundos / c.piso,
                        m->segundos / c.pisoAntigo, m->cpu, m->picoKb / 1024.0, Resumo(saida).c_str());
            // The network's share, by a model: the measured time plus each trip to the official database
            // (a server across a network) at a LAN's and a WAN's latency.
            const double pedidos = static_cast<double>(c.pedidos);
            std::printf("      trips: official %llu (%llu texts, %llu transaction commands; %.3f per order), contingency "
                        "%llu (%llu texts, %llu transaction commands; %.2f per order)\n"
                        "      model: at 0.5 ms per official trip %.2f s (%.2fx local), at 20 ms %.2f s (%.2fx local)\n",
                        v.oficial(), v.textosOficial, v.transacoesOficial, v.oficial() / pedidos, v.contingencia(),
                        v.textosContingencia, v.transacoesContingencia, v.contingencia() / pedidos,
                        m->segundos + v.oficial() * 0.0005, (m->segundos + v.oficial() * 0.0005) / m->segundos,
                        m->segundos + v.oficial() * 0.020, (m->segundos + v.oficial() * 0.020) / m->segundos);
            std::fflush(stdout);
        }
        casos.push_back(c);
        fs::remove_all(casa);
    }
    // How the time grows with the orders: linear is the orders' own ratio.
    for (const Caso& c : casos) {
        if (c.pedidos == casos.front().pedidos) continue;
        const Caso& a = casos.front();
        std::printf("time at %d / time at %d orders (orders %.1f): first run %.1f, rerun %.1f\n", c.pedidos, a.pedidos,
                    static_cast<double>(c.pedidos) / a.pedidos, c.primeira.segundos / a.primeira.segundos,
                    c.denovo.segundos / a.denovo.segundos);
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
    return ok ? 0 : 1;
}
