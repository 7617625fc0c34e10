#pragma once
// The program's home folder: what the original keeps beside its executable. It holds
// Config.ini, Conexao.ini, Logs/, Sqls/, data/ (the embedded databases), the run-time lock and
// UltimaExecucao.ini.
#include <filesystem>

namespace talvex {

class AppHome {
public:
    AppHome() = default;
    explicit AppHome(std::filesystem::path dir) : dir_(std::move(dir)) {}

    const std::filesystem::path& dir() const { return dir_; }
    std::filesystem::path configIni() const { return dir_ / "Config.ini"; }
    std::filesystem::path conexaoIni() const { return dir_ / "Conexao.ini"; }
    std::filesystem::path logs() const { return dir_ / "Logs"; }
    std::filesystem::path sqls() const { return dir_ / "Sqls"; }
    std::filesystem::path data() const { return dir_ / "data"; }
    std::filesystem::path lockFile() const { return dir_ / ".talvexfc.lock"; }
    // The day of each company's last successful scheduled run.
    std::filesystem::path ultimaExecucao() const { return dir_ / "UltimaExecucao.ini"; }

    // The folder of the running executable (/proc/self/exe); the current folder when unknown.
    static std::filesystem::path ExecutableDir();

private:
    std::filesystem::path dir_;
};

}  // namespace talvex
