#pragma once
// Writing whole files the way the program's own files must be written: every byte or an error,
// never a silent short file, and readable by their owner only where they hold customers' data or
// passwords.
#include <filesystem>
#include <stdexcept>
#include <string_view>
#include <sys/types.h>

namespace talvex::arquivo {

struct ErroGravacao : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The file's new contents replace the old at once: they are written to a temporary file made
// safely in the same folder (a name nobody can guess or take first, no link followed), flushed to
// disk and renamed over the old file. A crash or a failed write leaves the old file whole. The new
// file takes `modo`, or the old file's mode when `mantemModo` and there is one.
void GravaSubstituindo(const std::filesystem::path& arquivo, std::string_view bytes, mode_t modo = 0600,
                       bool mantemModo = false);

// The file written in place (truncated first), mode `modo` even when it existed with another; a
// link in its place is refused. For files written often whose loss in a crash costs nothing.
void GravaDireto(const std::filesystem::path& arquivo, std::string_view bytes, mode_t modo = 0600);

// A file written whole again and again (the trace of the last batch of a kind): opened once as
// GravaDireto opens it; each write puts the new bytes at its start and cuts what is left of the old
// ones, so that after every write it holds exactly those bytes, without an open, a truncation and a
// close each time.
class Regravavel {
public:
    explicit Regravavel(const std::filesystem::path& arquivo, mode_t modo = 0600);  // ErroGravacao
    ~Regravavel();
    Regravavel(const Regravavel&) = delete;
    Regravavel& operator=(const Regravavel&) = delete;
    void grava(std::string_view bytes);  // ErroGravacao

private:
    std::filesystem::path arquivo_;
    int fd_ = -1;
    std::size_t tamanho_ = 0;
};

}  // namespace talvex::arquivo
