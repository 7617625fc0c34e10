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

// Writes every byte to the open file; the errno of the write that failed (a full disk gives ENOSPC
// or EFBIG), 0 when all went.
int EscreveTudo(int fd, std::string_view bytes);

// The file's new contents replace the old at once: they are written to a temporary file made
// safely in the same folder (a name nobody can guess or take first, no link followed), flushed to
// disk and renamed over the old file. A crash or a failed write leaves the old file whole. The new
// file takes `modo`, or the old file's mode when `mantemModo` and there is one.
void GravaSubstituindo(const std::filesystem::path& arquivo, std::string_view bytes, mode_t modo = 0600,
                       bool mantemModo = false);

// A file written in place again and again (the trace of the last batch of a kind), through one
// descriptor: mode `modo` even when it existed with another, a link in its place refused. Never
// emptied when opened (ext4 flushes a file emptied and written again to disk when it is closed,
// milliseconds each time): each write goes over the old text from the start and cuts the file to
// the new length, so that after it the file holds exactly those bytes; after a write that failed it
// holds nothing. For files written often whose loss in a crash costs nothing.
class Regravavel {
public:
    explicit Regravavel(const std::filesystem::path& arquivo, mode_t modo = 0600);  // ErroGravacao
    ~Regravavel();
    Regravavel(const Regravavel&) = delete;
    Regravavel& operator=(const Regravavel&) = delete;
    void grava(std::string_view bytes);  // ErroGravacao
    void fecha();                        // ErroGravacao; the destructor closes without a word

private:
    std::filesystem::path arquivo_;
    int fd_ = -1;
    std::size_t tamanho_;  // the file's length after the last write; unknown before the first
};

// The file written once through a Regravavel and closed.
void GravaDireto(const std::filesystem::path& arquivo, std::string_view bytes, mode_t modo = 0600);

}  // namespace talvex::arquivo
