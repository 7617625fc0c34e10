#pragma once
// What the benchmarks of whole programs share: a home prepared by scripts/demo-home with the
// programs of this build, a program of the build run on it with its time and peak memory, a home
// copied afresh.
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

namespace talvex::bench {

struct Medida {
    double segundos = 0;
    double cpu = 0;  // user and system time: what the machine's other load does not stretch
    long picoKb = 0;
    int status = -1;  // the exit status; -1 when the program did not end by itself
    bool ok() const { return status == 0; }
};

// A program of this build, by its path under the build folder.
inline std::string Programa(const std::string& caminho) {
    return (std::filesystem::path(TALVEX_BINARY_DIR) / caminho).string();
}

// scripts/demo-home HOME ROWS [ORDERS] with the programs of this build, whichever folder it is.
inline bool PreparaCasa(const std::filesystem::path& casa, int linhas, int pedidos = 0) {
    const std::string comando = "TALVEX_BUILD='" + std::string(TALVEX_BINARY_DIR) + "' bash '" +
                                (std::filesystem::path(TALVEX_SOURCE_DIR) / "scripts" / "demo-home").string() + "' '" +
                                casa.string() + "' " + std::to_string(linhas) +
                                (pedidos > 0 ? " " + std::to_string(pedidos) : std::string());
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

}  // namespace talvex::bench
