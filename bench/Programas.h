#pragma once
// What the benchmarks of whole programs share: a home prepared by scripts/demo-home with the
// programs of this build (found by support/ProgramasCompilados.h), a program of the build run on it
// with its time and peak memory, a home copied afresh.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "CopyBench.h"
#include "support/ProgramasCompilados.h"

namespace talvex::bench {

struct Medida {
    double segundos = 0;
    double cpu = 0;  // user and system time: what the machine's other load does not stretch
    long picoKb = 0;
    int status = -1;  // the exit status; -1 when the program did not end by itself
    bool ok() const { return status == 0; }
};

// scripts/demo-home HOME ROWS [ORDERS [COMPANIES]] with the programs of this build, whichever folder it is.
inline bool PreparaCasa(const std::filesystem::path& casa, int linhas, int pedidos = 0, int empresas = 0) {
    const std::string comando = "TALVEX_BUILD='" + std::string(TALVEX_BINARY_DIR) + "' bash '" +
                                (std::filesystem::path(TALVEX_SOURCE_DIR) / "scripts" / "demo-home").string() + "' '" +
                                casa.string() + "' " + std::to_string(linhas) +
                                (pedidos > 0 ? " " + std::to_string(pedidos) : std::string()) +
                                (pedidos > 0 && empresas > 0 ? " " + std::to_string(empresas) : std::string());
    return std::system(comando.c_str()) == 0;
}

// Runs a program with the home's own data-source file, its output into `saida`; the time and the
// child's peak memory.
inline Medida Roda(const std::vector<std::string>& argumentos, const std::filesystem::path& casa,
                   const std::filesystem::path& saida) {
    Medida m;
    std::fflush(stdout);  // the child would write what is still buffered again
    const auto t0 = Clock::now();
    const pid_t filho = fork();
    if (filho == 0) {
        setenv("ODBCINI", (casa / "odbc.ini").c_str(), 1);
        if (!std::freopen(saida.c_str(), "w", stdout) || !std::freopen(saida.c_str(), "a", stderr)) _exit(126);
        std::vector<char*> argv;
        for (const auto& a : argumentos) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int estado = 0;
    rusage uso{};
    wait4(filho, &estado, 0, &uso);
    m.segundos = seconds(t0, Clock::now());
    m.picoKb = uso.ru_maxrss;
    m.cpu = static_cast<double>(uso.ru_utime.tv_sec + uso.ru_stime.tv_sec) +
            static_cast<double>(uso.ru_utime.tv_usec + uso.ru_stime.tv_usec) / 1e6;
    if (WIFEXITED(estado)) m.status = WEXITSTATUS(estado);
    return m;
}

inline std::string LeTexto(const std::filesystem::path& arquivo) {
    std::ifstream in(arquivo, std::ios::binary);
    std::stringstream texto;
    texto << in.rdbuf();
    return texto.str();
}

inline void CopiaCasa(const std::filesystem::path& de, const std::filesystem::path& para) {
    std::filesystem::remove_all(para);
    std::filesystem::copy(de, para, std::filesystem::copy_options::recursive);
}

// A copy of a SQLite file as it stands, with what its write-ahead log holds (SQLite's backup).
inline void Fotografa(const std::filesystem::path& arquivo, const std::filesystem::path& copia) {
    for (const char* sufixo : {"", "-wal", "-shm", "-journal"}) std::filesystem::remove(copia.string() + sufixo);
    sqlite3 *de = nullptr, *para = nullptr;
    sqlite3_open_v2(arquivo.string().c_str(), &de, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_open(copia.string().c_str(), &para);
    sqlite3_backup* b = sqlite3_backup_init(para, "main", de, "main");
    if (!b || sqlite3_backup_step(b, -1) != SQLITE_DONE) {
        std::fprintf(stderr, "backup of %s: %s\n", arquivo.c_str(), sqlite3_errmsg(para));
        std::exit(1);
    }
    sqlite3_backup_finish(b);
    sqlite3_close(de);
    sqlite3_close(para);
}

// What a run added to a database: the rows of `depois` that `antes` (its copy from before the run)
// does not hold, table by table, written into the fresh file `acrescimo`. The tables that got rows,
// with the keys they have in `depois`, and how many rows: what the honest floor moves.
inline std::pair<TabelasDeCopia, long long> Acrescimo(const std::filesystem::path& antes,
                                                      const std::filesystem::path& depois,
                                                      const std::filesystem::path& acrescimo) {
    const auto [tabelas, total] = tabelasDoArquivo(depois);
    (void)total;
    for (const char* sufixo : {"", "-wal", "-shm", "-journal"}) std::filesystem::remove(acrescimo.string() + sufixo);
    sqlite3* db = nullptr;
    sqlite3_open(acrescimo.string().c_str(), &db);
    sqlite3_create_collation(db, "SA_NOCASE", SQLITE_UTF8, nullptr, semCaixa);
    exec(db, "ATTACH DATABASE '" + antes.string() + "' AS antes");
    exec(db, "ATTACH DATABASE '" + depois.string() + "' AS depois");
    TabelasDeCopia comLinhas;
    long long linhas = 0;
    exec(db, "BEGIN");
    for (const auto& [t, chave] : tabelas) {
        const bool existia = [&] {
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(db, "SELECT 1 FROM antes.sqlite_schema WHERE type = 'table' AND name = ?", -1, &st, nullptr);
            sqlite3_bind_text(st, 1, t.c_str(), -1, SQLITE_TRANSIENT);
            const bool sim = sqlite3_step(st) == SQLITE_ROW;
            sqlite3_finalize(st);
            return sim;
        }();
        exec(db, "CREATE TABLE main.\"" + t + "\" AS SELECT * FROM depois.\"" + t + "\"" +
                     (existia ? " EXCEPT SELECT * FROM antes.\"" + t + "\"" : std::string()));
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, ("SELECT COUNT(*) FROM main.\"" + t + "\"").c_str(), -1, &st, nullptr);
        const long long n = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : 0;
        sqlite3_finalize(st);
        if (n > 0) {
            comLinhas.emplace_back(t, chave);
            linhas += n;
        } else {
            exec(db, "DROP TABLE main.\"" + t + "\"");
        }
    }
    exec(db, "COMMIT");
    sqlite3_close(db);
    return {comLinhas, linhas};
}

}  // namespace talvex::bench
