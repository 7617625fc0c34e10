#pragma once
// The program started as a separate process on a prepared home, as a script or the scheduler of the
// machine would start it: its own data-source file, its outputs to files, and a time limit after
// which it is killed.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace talvex::testing {

struct Execucao {
    bool terminou = false;  // ended by itself within the limit (otherwise killed)
    int status = -1;        // its exit status when it ended by itself
    bool interrompido = false;  // the stop was sent to it
};

// A stop sent to the running program (a service manager's SIGTERM, Ctrl+C's SIGINT) once `quando`
// holds, looked at while it runs.
struct Interrupcao {
    std::function<bool()> quando;
    int sinal = SIGTERM;
};

// Runs `programa` with `args`; standard output to `saida`, errors to `erros` (the same file when
// equal). `env` is the whole environment besides ODBCINI and HOME, which point into `home`. With
// `discoCheioEm`, no file of the program can grow past that many bytes: a disk that fills. With
// `interrompe`, its signal goes to the program once its condition holds.
inline Execucao Executa(const std::filesystem::path& programa, const std::filesystem::path& home,
                        std::vector<std::string> args, const std::filesystem::path& saida,
                        const std::filesystem::path& erros, std::chrono::milliseconds limite,
                        std::vector<std::string> env = {}, rlim_t discoCheioEm = 0,
                        const Interrupcao& interrompe = {}) {
    posix_spawn_file_actions_t acoes;
    posix_spawn_file_actions_init(&acoes);
    posix_spawn_file_actions_addopen(&acoes, 1, saida.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (erros == saida)
        posix_spawn_file_actions_adddup2(&acoes, 1, 2);
    else
        posix_spawn_file_actions_addopen(&acoes, 2, erros.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    env.push_back("ODBCINI=" + (home / "odbc.ini").string());
    env.push_back("HOME=" + home.string());
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string p = programa.string();
    std::vector<char*> argv{p.data()};
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    Execucao r;
    pid_t pid = 0;
    // The limit goes with the process image across exec; a write past it fails (EFBIG) instead of
    // ending the program, as a full disk's write fails.
    rlimit antes{};
    ::getrlimit(RLIMIT_FSIZE, &antes);
    struct sigaction ignora {}, sinal {};
    ignora.sa_handler = SIG_IGN;
    if (discoCheioEm) {
        rlimit r2 = antes;
        r2.rlim_cur = discoCheioEm;
        ::sigaction(SIGXFSZ, &ignora, &sinal);
        ::setrlimit(RLIMIT_FSIZE, &r2);
    }
    const int erro = posix_spawn(&pid, p.c_str(), &acoes, nullptr, argv.data(), envp.data());
    if (discoCheioEm) {
        ::setrlimit(RLIMIT_FSIZE, &antes);
        ::sigaction(SIGXFSZ, &sinal, nullptr);
    }
    posix_spawn_file_actions_destroy(&acoes);
    if (erro != 0) return r;
    int status = 0;
    const auto fim = std::chrono::steady_clock::now() + limite;
    while (!r.terminou && std::chrono::steady_clock::now() < fim) {
        r.terminou = ::waitpid(pid, &status, WNOHANG) == pid;
        if (!r.terminou && interrompe.quando && !r.interrompido && interrompe.quando()) {
            ::kill(pid, interrompe.sinal);
            r.interrompido = true;
        }
        if (!r.terminou) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!r.terminou) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    } else if (WIFEXITED(status)) {
        r.status = WEXITSTATUS(status);
    }
    return r;
}

}  // namespace talvex::testing
