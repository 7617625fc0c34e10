// The copies end to end, as the programs run them on a generated home (scripts/demo-home): talvexdemo
// (the general registers, customers, rule links, products, supplier links and prices of company 001)
// on a fresh home and again with nothing new, and the unattended run (talvexfc --headless --once on
// the continuous schedule) on a fresh home and again. Each is timed with its peak memory, against
// SQLite's own INSERT ... SELECT of exactly the rows the first run of its kind added to the
// contingency database, into keyed plain tables of a fresh file; for history, beside it the baseline
// it had before: every table of the official database (all companies).
// Sizes: the arguments, rows per table (1000 3000 10000 by default).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "Programas.h"

namespace {

namespace fs = std::filesystem;
using talvex::bench::Medida;

// Config.ini switched to the unattended mode on the continuous schedule, as scripts/demo does.
void modoAutomatico(const fs::path& casa) {
    std::ifstream in(casa / "Config.ini", std::ios::binary);
    std::stringstream todo;
    todo << in.rdbuf();
    in.close();
    const std::map<std::string, std::string> novos{{"ExecucaoAutomatica", "S"}, {"HblAgn", "SAG"}, {"TipoAgendamento", "S"}};
    std::string saida, linha;
    std::istringstream linhas(todo.str());
    while (std::getline(linhas, linha)) {
        const auto igual = linha.find('=');
        if (igual != std::string::npos && novos.count(linha.substr(0, igual)))
            linha = linha.substr(0, igual + 1) + novos.at(linha.substr(0, igual)) + "\r";
        saida += linha + "\n";
    }
    std::ofstream(casa / "Config.ini", std::ios::binary) << saida;
}

struct Caso {
    std::string nome;
    int linhas = 0;
    Medida m;
    long long copiadas = 0;  // rows the first run of its kind added to the contingency database
    double base = 0;         // seconds of the baseline: those rows
    double baseOficial = 0;  // seconds of the old baseline: the official database's tables
};

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> tamanhos;
    for (int i = 1; i < argc; ++i) tamanhos.push_back(std::atoi(argv[i]));
    if (tamanhos.empty()) tamanhos = {1000, 3000, 10000};
    const fs::path dir = fs::temp_directory_path() / ("talvex_e2e_bench_" + std::to_string(std::random_device{}()));
    fs::create_directories(dir);
    const std::string demo = talvex::test::Programa("talvexdemo").string();
    const std::string programa = talvex::test::Programa("talvexfc").string();

    std::vector<Caso> casos;
    bool ok = true;
    for (const int n : tamanhos) {
        const fs::path modelo = dir / ("casa" + std::to_string(n));
        if (!talvex::bench::PreparaCasa(modelo, n)) return 1;
        // The first start by hand completes Config.ini and writes the data sources.
        if (!talvex::bench::Roda({programa, "--home", modelo.string(), "--headless", "--once"}, modelo, dir / "inicio.txt").ok())
            return 1;

        const auto [tabelasOficiais, linhasOficiais] = talvex::bench::tabelasDoArquivo(modelo / "data" / "OFICIAL.db");
        const double base = talvex::bench::plainSeconds(modelo / "data" / "OFICIAL.db", dir, tabelasOficiais);
        std::printf("%d rows/table: official database %lld rows, baseline INSERT ... SELECT %.3f s (best of three)\n", n,
                    linhasOficiais, base);
        const fs::path casa = dir / "trabalho";
        for (const bool automatico : {false, true}) {
            talvex::bench::CopiaCasa(modelo, casa);
            if (automatico) modoAutomatico(casa);
            talvex::bench::Fotografa(casa / "data" / "CONTINGENCIA.db", dir / "antes.db");
            long long acrescidas = 0;
            double piso = 0;
            const std::vector<std::string> args = automatico
                                                      ? std::vector<std::string>{programa, "--home", casa.string(), "--headless", "--once"}
                                                      : std::vector<std::string>{demo, "--home", casa.string()};
            for (const bool denovo : {false, true}) {
                Caso c;
                c.nome = std::string(automatico ? "unattended run" : "talvexdemo") + (denovo ? ", rerun" : ", first copy");
                c.linhas = n;
                c.m = talvex::bench::Roda(args, casa, dir / "saida.txt");
                if (!denovo) {
                    const auto [tabelas, linhas] =
                        talvex::bench::Acrescimo(dir / "antes.db", casa / "data" / "CONTINGENCIA.db", dir / "acrescimo.db");
                    acrescidas = linhas;
                    piso = talvex::bench::plainSeconds(dir / "acrescimo.db", dir, tabelas);
                }
                c.copiadas = acrescidas;
                c.base = piso;
                c.baseOficial = base;
                if (!c.m.ok())
                    std::fprintf(stderr, "%s at %d rows failed:\n%s\n", c.nome.c_str(), n,
                                 talvex::bench::LeTexto(dir / "saida.txt").c_str());
                ok = ok && c.m.ok();
                std::printf("%-26s %6d rows/table  %8.2f s  %6.1fx (baseline: the %lld rows the first run added, %.3f s)  "
                            "cpu %.2f s  peak %6.1f MB;  old baseline (official database) %.1fx%s\n",
                            c.nome.c_str(), n, c.m.segundos, c.m.segundos / c.base, c.copiadas, c.base, c.m.cpu,
                            c.m.picoKb / 1024.0, c.m.segundos / c.baseOficial, c.m.ok() ? "" : "  FAILED");
                std::fflush(stdout);
                casos.push_back(c);
            }
        }
        fs::remove_all(modelo);
    }
    // How the time grows with the rows: linear is the rows' own ratio.
    for (const Caso& a : casos)
        for (const Caso& b : casos)
            if (a.nome == b.nome && a.linhas == tamanhos.front() && b.linhas == tamanhos.back() && a.linhas < b.linhas)
                std::printf("%-26s time at %d / time at %d rows: %.1f (rows %.1f)\n", a.nome.c_str(), b.linhas, a.linhas,
                            b.m.segundos / a.m.segundos, static_cast<double>(b.linhas) / a.linhas);
    std::error_code ec;
    fs::remove_all(dir, ec);
    return ok ? 0 : 1;
}
