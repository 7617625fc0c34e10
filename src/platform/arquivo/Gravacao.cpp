#include "platform/arquivo/Gravacao.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace talvex::arquivo {

namespace fs = std::filesystem;

namespace {

ErroGravacao Erro(const fs::path& arquivo, int erro) {
    return ErroGravacao("Não foi possível gravar o arquivo " + arquivo.string() + ": " + std::strerror(erro));
}

}  // namespace

int EscreveTudo(int fd, std::string_view bytes) {
    std::size_t feito = 0;
    while (feito < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + feito, bytes.size() - feito);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        feito += static_cast<std::size_t>(n);
    }
    return 0;
}

void GravaSubstituindo(const fs::path& arquivo, std::string_view bytes, mode_t modo, bool mantemModo) {
    if (mantemModo) {
        struct stat st {};
        if (::stat(arquivo.c_str(), &st) == 0 && S_ISREG(st.st_mode)) modo = st.st_mode & 07777;
    }
    // mkstemp: O_CREAT | O_EXCL under a random name, mode 0600 from its first moment.
    std::string temporario = arquivo.string() + ".XXXXXX";
    const int fd = ::mkstemp(temporario.data());
    if (fd < 0) throw Erro(arquivo, errno);
    int erro = EscreveTudo(fd, bytes);
    if (!erro && ::fchmod(fd, modo) != 0) erro = errno;
    if (!erro && ::fsync(fd) != 0) erro = errno;
    if (::close(fd) != 0 && !erro) erro = errno;
    if (!erro && ::rename(temporario.c_str(), arquivo.c_str()) != 0) erro = errno;
    if (erro) {
        ::unlink(temporario.c_str());
        throw Erro(arquivo, erro);
    }
}

void GravaDireto(const fs::path& arquivo, std::string_view bytes, mode_t modo) {
    // Not truncated when opened: a file emptied and written again is flushed to disk when it is
    // closed (ext4's guard for files replaced by truncation), milliseconds for every trace.
    const int fd = ::open(arquivo.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, modo);
    if (fd < 0) throw Erro(arquivo, errno);
    int erro = ::fchmod(fd, modo) != 0 ? errno : 0;
    if (!erro) erro = EscreveTudo(fd, bytes);
    // The old text past the new end goes; after a failure nothing is left that reads as whole.
    if (::ftruncate(fd, erro ? 0 : static_cast<off_t>(bytes.size())) != 0 && !erro) erro = errno;
    if (::close(fd) != 0 && !erro) erro = errno;
    if (erro) throw Erro(arquivo, erro);
}

}  // namespace talvex::arquivo
