#include "platform/arquivo/Leitura.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace talvex::arquivo {

std::string LeArquivoComum(const std::filesystem::path& arquivo, std::size_t maximo) {
    using Causa = ErroLeitura::Causa;
    auto erro = [&](int e) {
        return ErroLeitura(Causa::Sistema, "Não foi possível ler " + arquivo.string() + ": " + std::strerror(e));
    };
    auto pasta = [&] { return ErroLeitura(Causa::Pasta, arquivo.string() + " é uma pasta, não um arquivo"); };
    auto naoComum = [&] { return ErroLeitura(Causa::NaoComum, arquivo.string() + " não é um arquivo comum"); };
    auto grande = [&] {
        return ErroLeitura(Causa::Grande, arquivo.string() + " tem mais de " + std::to_string(maximo) + " bytes");
    };
    // A device is not even opened; and without O_NONBLOCK a pipe with no writer would hold the open
    // itself, should one take the file's place in between.
    struct stat st {};
    if (::stat(arquivo.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) throw pasta();
        if (!S_ISREG(st.st_mode)) throw naoComum();
    }
    const int fd = ::open(arquivo.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        if (errno == EISDIR) throw pasta();
        throw erro(errno);
    }
    struct Fecha {
        int fd;
        ~Fecha() { ::close(fd); }
    } fecha{fd};
    if (::fstat(fd, &st) != 0) throw erro(errno);
    if (S_ISDIR(st.st_mode)) throw pasta();
    if (!S_ISREG(st.st_mode)) throw naoComum();
    if (static_cast<std::uintmax_t>(st.st_size) > maximo) throw grande();
    // Read to its end: a file that grows while it is read is still never read past the bound.
    std::string bytes(static_cast<std::size_t>(st.st_size) + 1, '\0');
    std::size_t lidos = 0;
    for (;;) {
        if (lidos == bytes.size()) {
            if (lidos > maximo) throw grande();
            bytes.resize(std::min(maximo + 1, 2 * bytes.size()));
        }
        const ssize_t n = ::read(fd, bytes.data() + lidos, bytes.size() - lidos);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw erro(errno);
        if (n == 0) break;
        lidos += static_cast<std::size_t>(n);
    }
    bytes.resize(lidos);
    return bytes;
}

}  // namespace talvex::arquivo
