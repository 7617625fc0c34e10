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

// The file written in place (over its old text, then cut to the new length), mode `modo` even when it
// existed with another; a link in its place is refused. For files written often whose loss in a crash
// costs nothing.
void GravaDireto(const std::filesystem::path& arquivo, std::string_view bytes, mode_t modo = 0600);

}  // namespace talvex::arquivo
