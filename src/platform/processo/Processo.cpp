/*
 * Finds an outside program and starts it with posix_spawn. Its standard input comes from a pipe
 * holding `entrada` or from /dev/null, its output goes to /dev/null, and its errors go to an
 * unnamed temporary file. The call then waits for the child, turns its wait status into a code,
 * and keeps the last line of its error text.
 */
#include "platform/processo/Processo.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace talvex::processo {

namespace fs = std::filesystem;

namespace {

// A path counts only when this process may execute it and it is not a folder.
bool executavel(const fs::path& p) { return ::access(p.c_str(), X_OK) == 0 && !fs::is_directory(p); }

}  // namespace

fs::path LocalizaPrograma(const std::string& programa) {
    // A name holding a '/' is used as given, relative to the current folder, with no search.
    if (programa.find('/') != std::string::npos) return programa;
    std::error_code ec;
    // On Linux, /proc/self/exe names the running executable, whose folder is tried before PATH.
    const fs::path proprio = fs::read_symlink("/proc/self/exe", ec);
    if (!ec && executavel(proprio.parent_path() / programa)) return proprio.parent_path() / programa;
    const char* path = std::getenv("PATH");
    // With PATH unset, only /usr/bin and /bin are searched.
    std::string pastas = path ? path : "/usr/bin:/bin";
    std::size_t inicio = 0;
    // Goes through the ':'-separated entries in order, the last one ending at the end of the text;
    // empty entries, as in "a::b", are skipped.
    while (inicio <= pastas.size()) {
        const std::size_t fim = std::min(pastas.find(':', inicio), pastas.size());
        const std::string pasta = pastas.substr(inicio, fim - inicio);
        if (!pasta.empty() && executavel(fs::path(pasta) / programa)) return fs::path(pasta) / programa;
        inicio = fim + 1;
    }
    throw ErroProcesso("programa não encontrado: " + programa);
}

namespace {

// A pipe holding the whole text, its write end closed: the child reads the text, then the end.
// The text fits the pipe's buffer, so nothing waits for the child.
int EntradaEmTubo(const std::string& entrada) {
    // Longer input throws before any pipe is made.
    if (entrada.size() > 4096) throw ErroProcesso("entrada longa demais para o programa");
    int tubo[2];
    // O_CLOEXEC keeps both ends out of the child; it gets the read end only through the dup2
    // below.
    if (::pipe2(tubo, O_CLOEXEC) != 0) throw ErroProcesso(std::string("pipe: ") + std::strerror(errno));
    std::size_t escrito = 0;
    while (escrito < entrada.size()) {
        const ssize_t n = ::write(tubo[1], entrada.data() + escrito, entrada.size() - escrito);
        if (n < 0 && errno == EINTR) continue;
        // A write that stores nothing, or fails with anything other than EINTR, closes both ends
        // and throws with the saved errno.
        if (n <= 0) {
            const int erro = errno;
            ::close(tubo[0]);
            ::close(tubo[1]);
            throw ErroProcesso(std::string("pipe: ") + std::strerror(erro));
        }
        escrito += static_cast<std::size_t>(n);
    }
    ::close(tubo[1]);
    return tubo[0];
}

}  // namespace

Saida Executa(const std::string& programa, const std::vector<std::string>& argumentos, const fs::path& pasta,
              const std::string& entrada) {
    const fs::path caminho = LocalizaPrograma(programa);
    // Each argument reaches the program as it is: no text is joined and split again, so a quote
    // or a blank in a folder's name never becomes a switch.
    std::vector<std::string> partes{caminho.string()};
    // argv[0] is the resolved path, followed by the arguments in order.
    partes.insert(partes.end(), argumentos.begin(), argumentos.end());
    std::vector<char*> argv;
    // argv points into partes, which stays alive until posix_spawn has run.
    for (std::string& p : partes) argv.push_back(p.data());
    argv.push_back(nullptr);

    // The child's errors go to an unnamed temporary file read once it has ended.
    const int erros = ::open(fs::temp_directory_path().c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    // An O_TMPFILE file has no name, so nothing is left on disk once it is closed.
    if (erros < 0) throw ErroProcesso(std::string("arquivo temporário: ") + std::strerror(errno));
    int tubo = -1;
    if (!entrada.empty()) {
        try {
            tubo = EntradaEmTubo(entrada);
        } catch (...) {
            ::close(erros);
            throw;
        }
    }
    posix_spawn_file_actions_t acoes;
    posix_spawn_file_actions_init(&acoes);
    // Without input the child reads /dev/null, so any read ends at once.
    if (tubo >= 0)
        posix_spawn_file_actions_adddup2(&acoes, tubo, 0);
    else
        posix_spawn_file_actions_addopen(&acoes, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&acoes, 1, "/dev/null", O_WRONLY, 0);
    // The child's copy of the temporary file becomes its fd 2 and the extra copy is closed; the
    // parent keeps its own copy to read from later.
    posix_spawn_file_actions_adddup2(&acoes, erros, 2);
    posix_spawn_file_actions_addclose(&acoes, erros);
    // Only the child changes folder, before it runs the program.
    if (!pasta.empty()) posix_spawn_file_actions_addchdir_np(&acoes, pasta.c_str());
    pid_t pid = 0;
    const int rc = ::posix_spawn(&pid, caminho.c_str(), &acoes, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&acoes);
    // The parent closes its read end once the child has its copy, whether or not the spawn worked.
    if (tubo >= 0) ::close(tubo);
    if (rc != 0) {
        ::close(erros);
        throw ErroProcesso("não foi possível iniciar " + caminho.string() + ": " + std::strerror(rc));
    }
    int status = 0;
    // waitpid is retried after EINTR.
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) {
            ::close(erros);
            throw ErroProcesso("falha ao esperar " + caminho.string() + ": " + std::strerror(errno));
        }
    Saida s;
    // An exit with status 3 gives 3, and death by signal 9 gives 137; any other status gives 1.
    s.codigo = WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : 1;
    std::string texto;
    char buf[4096];
    ::lseek(erros, 0, SEEK_SET);
    for (ssize_t n; (n = ::read(erros, buf, sizeof buf)) > 0;) texto.append(buf, static_cast<std::size_t>(n));
    ::close(erros);
    while (!texto.empty() && (texto.back() == '\n' || texto.back() == '\r' || texto.back() == ' ')) texto.pop_back();
    const auto nl = texto.find_last_of('\n');
    s.erro = nl == std::string::npos ? texto : texto.substr(nl + 1);
    return s;
}

}  // namespace talvex::processo
