#include "platform/arquivo/Gravacao.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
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

Regravavel::Regravavel(const fs::path& arquivo, mode_t modo) : arquivo_(arquivo), tamanho_(SIZE_MAX) {
    fd_ = ::open(arquivo.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, modo);
    if (fd_ < 0) throw Erro(arquivo, errno);
    if (::fchmod(fd_, modo) != 0) {
        const int erro = errno;
        ::close(fd_);
        throw Erro(arquivo, erro);
    }
}

Regravavel::~Regravavel() {
    if (fd_ >= 0) ::close(fd_);
}

void Regravavel::grava(std::string_view bytes) {
    int erro = ::lseek(fd_, 0, SEEK_SET) < 0 ? errno : EscreveTudo(fd_, bytes);
    if (erro) {
        // nothing is left that reads as whole
        tamanho_ = ::ftruncate(fd_, 0) == 0 ? 0 : SIZE_MAX;
        throw Erro(arquivo_, erro);
    }
    if (bytes.size() < tamanho_ && ::ftruncate(fd_, static_cast<off_t>(bytes.size())) != 0) {
        erro = errno;
        tamanho_ = SIZE_MAX;
        throw Erro(arquivo_, erro);
    }
    tamanho_ = bytes.size();
}

void Regravavel::fecha() {
    const int fd = fd_;
    fd_ = -1;
    if (fd >= 0 && ::close(fd) != 0) throw Erro(arquivo_, errno);
}

void GravaDireto(const fs::path& arquivo, std::string_view bytes, mode_t modo) {
    Regravavel r(arquivo, modo);
    r.grava(bytes);
    r.fecha();
}

}  // namespace talvex::arquivo
