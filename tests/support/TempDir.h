#pragma once
// A fresh folder of its own for one test, removed at the end; unique across processes, so
// tests running side by side never share files.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace talvex::test {

// A new folder of its own under the system's temporary folder; the caller removes it.
inline std::filesystem::path PastaNova(const std::string& prefix = "talvex") {
    std::string tmpl = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (!::mkdtemp(tmpl.data())) std::abort();
    return tmpl;
}

// The same, removed when the object goes.
class TempDir {
public:
    explicit TempDir(const std::string& prefix = "talvex") : path_(PastaNova(prefix)) {}
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

}  // namespace talvex::test
