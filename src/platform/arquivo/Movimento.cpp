#include "platform/arquivo/Movimento.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>

namespace talvex::arquivo {

namespace fs = std::filesystem;

namespace {

constexpr int MaximoDeNomes = 100000;

ErroGravacao Erro(const std::string& oque, const fs::path& arquivo, int erro) {
    return ErroGravacao("Não foi possível " + oque + " " + arquivo.string() + ": " + std::strerror(erro));
}

struct Descritor {
    int fd = -1;
    explicit Descritor(int f) : fd(f) {}
    ~Descritor() {
        if (fd >= 0) ::close(fd);
    }
    Descritor(const Descritor&) = delete;
    Descritor& operator=(const Descritor&) = delete;
};

bool MesmoArquivo(const fs::path& a, const fs::path& b) {
    struct stat sa {}, sb {};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

bool MesmoConteudo(const fs::path& a, const fs::path& b) {
    if (MesmoArquivo(a, b)) return true;
    Descritor fa(::open(a.c_str(), O_RDONLY | O_CLOEXEC)), fb(::open(b.c_str(), O_RDONLY | O_CLOEXEC));
    if (fa.fd < 0 || fb.fd < 0) return false;
    struct stat sa {}, sb {};
    if (::fstat(fa.fd, &sa) != 0 || ::fstat(fb.fd, &sb) != 0 || !S_ISREG(sb.st_mode) || sa.st_size != sb.st_size)
        return false;
    std::array<char, 65536> ba{}, bb{};
    for (;;) {
        const ssize_t na = ::read(fa.fd, ba.data(), ba.size());
        if (na < 0) return false;
        if (na == 0) return true;
        ssize_t nb = 0;
        while (nb < na) {
            const ssize_t r = ::read(fb.fd, bb.data() + nb, static_cast<std::size_t>(na - nb));
            if (r <= 0) return false;
            nb += r;
        }
        if (std::memcmp(ba.data(), bb.data(), static_cast<std::size_t>(na)) != 0) return false;
    }
}

void SincronizaPasta(const fs::path& pasta) {
    Descritor d(::open(pasta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (d.fd >= 0) ::fsync(d.fd);
}

// A temporary file in the folder holding the bytes `escreve` writes, flushed to disk.
fs::path Temporario(const fs::path& pasta, mode_t modo, const std::function<int(int)>& escreve) {
    std::string nome = (pasta / ".talvex-XXXXXX").string();
    const int fd = ::mkstemp(nome.data());
    if (fd < 0) throw Erro("criar um arquivo em", pasta, errno);
    int erro = escreve(fd);
    if (!erro && ::fchmod(fd, modo) != 0) erro = errno;
    if (!erro && ::fsync(fd) != 0) erro = errno;
    if (::close(fd) != 0 && !erro) erro = errno;
    if (erro) {
        ::unlink(nome.c_str());
        throw Erro("gravar em", pasta, erro);
    }
    return nome;
}

fs::path CopiaTemporaria(const fs::path& arquivo, const fs::path& pasta) {
    Descritor origem(::open(arquivo.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat st {};
    if (origem.fd < 0 || ::fstat(origem.fd, &st) != 0) throw Erro("ler o arquivo", arquivo, errno);
    return Temporario(pasta, st.st_mode & 0777, [&](int fd) {
        std::array<char, 65536> buf{};
        for (;;) {
            const ssize_t n = ::read(origem.fd, buf.data(), buf.size());
            if (n < 0) {
                if (errno == EINTR) continue;
                return errno;
            }
            if (n == 0) return 0;
            if (int e = EscreveTudo(fd, std::string_view(buf.data(), static_cast<std::size_t>(n)))) return e;
        }
    });
}

// The longest name the folder's file system takes.
std::size_t MaximoDoNome(const fs::path& pasta) {
    const long n = ::pathconf(pasta.c_str(), _PC_NAME_MAX);
    return n > 0 ? static_cast<std::size_t>(n) : 255;
}

// Gives `fonte` (a file on the folder's file system) a name in the folder that nothing held:
// link() never replaces. A name already holding the contents of `original` is taken as it is.
// Sets `semLink` instead of throwing when the file system cannot link `fonte` there. A name too
// long for the folder (a free one numbered, or a file system that takes shorter names) is cut.
Destino Nomeia(const fs::path& fonte, const fs::path& original, const fs::path& pasta, const std::string& nome,
               bool* semLink) {
    std::size_t maximo = MaximoDoNome(pasta);
    for (int n = 1; n <= MaximoDeNomes; ++n) {
        const std::string livre = NomeNumerado(nome, n, maximo);
        const fs::path alvo = pasta / livre;
        const bool encurtado = livre != NomeNumerado(nome, n);
        if (::link(fonte.c_str(), alvo.c_str()) == 0) {
            SincronizaPasta(pasta);
            return {alvo, n > 1, false, encurtado};
        }
        const int erro = errno;
        if (erro == EEXIST) {
            if (MesmoConteudo(original, alvo)) return {alvo, n > 1, true, encurtado};
            continue;
        }
        // A file system that counts otherwise: the same number again, shorter, while it can shrink.
        if (erro == ENAMETOOLONG && livre.size() > 32 &&
            NomeNumerado(nome, n, livre.size() - 1).size() < livre.size()) {
            maximo = livre.size() - 1;
            --n;
            continue;
        }
        if (semLink && (erro == EXDEV || erro == EPERM || erro == ENOTSUP || erro == EMLINK)) {
            *semLink = true;
            return {};
        }
        throw Erro("gravar o arquivo", alvo, erro);
    }
    throw ErroGravacao("Nenhum nome livre para " + nome + " em " + pasta.string());
}

// The file under a name of the folder, from a copy made there.
Destino PorCopia(const fs::path& arquivo, const fs::path& pasta) {
    const fs::path temp = CopiaTemporaria(arquivo, pasta);
    try {
        const Destino d = Nomeia(temp, arquivo, pasta, arquivo.filename().string(), nullptr);
        ::unlink(temp.c_str());
        return d;
    } catch (...) {
        ::unlink(temp.c_str());
        throw;
    }
}

}  // namespace

std::string NomeNumerado(const std::string& nome, int n) {
    if (n <= 1) return nome;
    const std::size_t ponto = nome.rfind('.');
    if (ponto == std::string::npos || ponto == 0) return nome + "." + std::to_string(n);
    return nome.substr(0, ponto) + "." + std::to_string(n) + nome.substr(ponto);
}

std::string NomeNumerado(const std::string& nome, int n, std::size_t maximo) {
    if (NomeNumerado(nome, n).size() <= maximo) return NomeNumerado(nome, n);
    const std::string numero = n > 1 ? "." + std::to_string(n) : "";
    std::size_t ponto = nome.rfind('.');
    if (ponto == std::string::npos || ponto == 0) ponto = nome.size();
    std::string fim = numero + nome.substr(ponto);
    if (fim.size() >= maximo) {  // an extension that leaves no room is cut as the rest
        ponto = nome.size();
        fim = numero;
    }
    std::size_t corte = std::min(ponto, maximo > fim.size() ? maximo - fim.size() : 0);
    while (corte > 0 && (static_cast<unsigned char>(nome[corte]) & 0xC0) == 0x80) --corte;
    return nome.substr(0, corte) + fim;
}

Destino MoveParaPasta(const fs::path& arquivo, const fs::path& pasta) {
    const fs::path proprio = pasta / arquivo.filename();
    if (MesmoArquivo(arquivo, proprio)) return {proprio, false, true};  // already in that folder
    bool semLink = false;
    Destino d = Nomeia(arquivo, arquivo, pasta, arquivo.filename().string(), &semLink);
    if (semLink) d = PorCopia(arquivo, pasta);
    if (::unlink(arquivo.c_str()) != 0 && errno != ENOENT) throw Erro("remover o arquivo", arquivo, errno);
    return d;
}

Destino CopiaParaPasta(const fs::path& arquivo, const fs::path& pasta) {
    const fs::path proprio = pasta / arquivo.filename();
    if (MesmoArquivo(arquivo, proprio)) return {proprio, false, true};
    return PorCopia(arquivo, pasta);
}

Destino GravaNovo(const fs::path& pasta, const std::string& nome, std::string_view bytes, mode_t modo) {
    const fs::path temp = Temporario(pasta, modo, [&](int fd) { return EscreveTudo(fd, bytes); });
    try {
        const Destino d = Nomeia(temp, temp, pasta, nome, nullptr);
        ::unlink(temp.c_str());
        return d;
    } catch (...) {
        ::unlink(temp.c_str());
        throw;
    }
}

}  // namespace talvex::arquivo
