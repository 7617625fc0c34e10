#include "platform/text/ArquivoAnsi.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

#include "platform/text/Cp1252.h"

namespace talvex::text {

void GravaTextoAnsi(const std::filesystem::path& arquivo, std::string_view utf8) {
    const std::string bytes = Utf8ToCp1252(utf8);
    std::string temporario = arquivo.string() + ".XXXXXX";
    const int fd = ::mkstemp(temporario.data());
    auto falha = [&](const char* passo, bool aberto) {
        const std::string erro = std::strerror(errno);
        if (aberto) ::close(fd);
        ::unlink(temporario.c_str());
        return std::runtime_error(std::string("Não foi possível ") + passo + " " + arquivo.string() + ": " + erro);
    };
    if (fd < 0) throw std::runtime_error("Não foi possível criar " + arquivo.string() + ": " + std::strerror(errno));
    std::size_t escrito = 0;
    while (escrito < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + escrito, bytes.size() - escrito);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw falha("gravar", true);
        escrito += static_cast<std::size_t>(n);
    }
    // The permissions any new file of the user gets (mkstemp makes it the owner's only).
    const mode_t mascara = ::umask(0);
    ::umask(mascara);
    if (::fchmod(fd, 0666 & ~mascara) != 0 || ::fsync(fd) != 0) throw falha("gravar", true);
    if (::close(fd) != 0) throw falha("gravar", false);
    if (::rename(temporario.c_str(), arquivo.c_str()) != 0) throw falha("renomear", false);
}

}  // namespace talvex::text
