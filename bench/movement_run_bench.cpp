// The movement run as a new user runs it: a home of scripts/demo-home (200 rows per register table
// and N orders per company, sold over the last 30 days), the program started once by hand to complete
// Config.ini, then `talvexdemo --movimento` of the last 30 days for company 001 with every step ticked,
// and again with nothing new. Each run is timed with its processor time and peak memory, against the
// floor: SQLite's own INSERT ... SELECT of every table of the official database into a fresh file (the
// best of three, in the same sitting). The stock entries' step fails on such a home (the registers
// run brings their natures of operation first): the run's failures are printed, not counted.
// Sizes: the arguments, orders per company (1000 5000 20000 by default).
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <random>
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

struct Caso {
    int pedidos = 0;
    double piso = 0;  // seconds of the floor
    Medida primeira, denovo;
};

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> tamanhos;
    for (int i = 1; i < argc; ++i) tamanhos.push_back(std::atoi(argv[i]));
    if (tamanhos.empty()) tamanhos = {1000, 5000, 20000};
    const fs::path dir = fs::temp_directory_path() / ("talvex_movement_bench_" + std::to_string(std::random_device{}()));
    fs::create_directories(dir);
    const std::string demo = talvex::bench::Programa("src/programs/talvexdemo/talvexdemo");
    const std::string programa = talvex::bench::Programa("src/app/talvexfc");
    const std::string inicio = Dia(30), fim = Dia(0);

    std::vector<Caso> casos;
    bool ok = true;
    for (const int n : tamanhos) {
        Caso c;
        c.pedidos = n;
        const fs::path casa = dir / "casa";
        if (!talvex::bench::PreparaCasa(casa, 200, n)) return 1;
        // The first start by hand completes Config.ini and writes the data sources.
        if (!talvex::bench::Roda({programa, "--home", casa.string(), "--headless", "--once"}, casa, dir / "inicio.txt").ok())
            return 1;
        const auto [tabelas, linhas] = talvex::bench::tabelasDoArquivo(casa / "data" / "OFICIAL.db");
        c.piso = talvex::bench::plainSeconds(casa / "data" / "OFICIAL.db", dir, tabelas);
        std::printf("%d orders: official database %lld rows in %zu tables, floor INSERT ... SELECT %.3f s (best of three)\n", n,
                    linhas, tabelas.size(), c.piso);
        for (Medida* m : {&c.primeira, &c.denovo}) {
            *m = talvex::bench::Roda({demo, "--home", casa.string(), "--movimento", inicio, fim}, casa, dir / "saida.txt");
            const std::string saida = talvex::bench::LeTexto(dir / "saida.txt");
            // Exit status 1 is a step that failed (said below); anything else is the program's failure.
            if (m->status != 0 && m->status != 1) {
                std::fprintf(stderr, "talvexdemo at %d orders ended with %d:\n%s\n", n, m->status, saida.c_str());
                ok = false;
            }
            std::printf("  %-11s %8.2f s  %6.1fx the floor  cpu %7.2f s  peak %6.1f MB\n      %s\n",
                        m == &c.primeira ? "first run" : "rerun", m->segundos, m->segundos / c.piso, m->cpu,
                        m->picoKb / 1024.0, Resumo(saida).c_str());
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
