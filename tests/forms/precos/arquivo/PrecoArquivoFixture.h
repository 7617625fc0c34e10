/*
 * Sets up price-file tests: a sending station's folder and a receiving station's folder, plus a
 * folder an FTP server serves, all under the copy fixture's directory beside its two databases.
 * contexto() builds the price-file context for one folder. It uses 7z and the built transfer
 * program, sets every wait to zero, and passes a sleep function that only adds up what it was
 * asked for, so wait logic is checked without pausing. ServidorFtp runs pyftpdlib in a python3
 * child on a loopback port, and configuraFtp writes that port into a station's Config.ini, so the
 * server must exist first. conteudo() lists a package's entries through 7z.
 */
#pragma once
// Two stations' folders beside the copy fixture's databases, the price-file context on them with
// waits that do not block, and a real FTP server on 127.0.0.1 started by the test.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "forms/copiador/CopiaFixture.h"
#include "forms/precos/arquivo/PrecoArquivo.h"
#include "support/ProgramasCompilados.h"
#include "support/Scripts.h"

// Passed to posix_spawn so the python3 child gets the test process's environment.
extern char** environ;

namespace talvex::replication::testing {

// A port nothing listens on (taken from the system and let go at once).
inline int PortaLivre() {
    // Binding port 0 lets the kernel pick a free loopback port, getsockname reads which one it
    // gave, and closing the socket releases it, so nothing is listening there when the number is
    // returned.
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    ::bind(s, reinterpret_cast<sockaddr*>(&a), n);
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
    ::close(s);
    return ntohs(a.sin_port);
}

// pyftpdlib serving `pasta` to one user, on a port of its own choosing that it prints first. A mute
// server takes the login and then never answers a fetch.
class ServidorFtp {
public:
    ServidorFtp(const std::filesystem::path& pasta, const std::string& usuario, const std::string& senha,
                bool mudo = false) {
        // With -c, python's sys.argv[0] is "-c", so the folder, user, password and mute flag are
        // argv[1] to argv[4]. Mudo overrides ftp_RETR with a no-op, so a fetch gets no reply at
        // all. The port is printed only after FTPServer has bound its socket, so once the parent
        // has read it the server accepts connections.
        static const char* script =
            "import sys, logging\n"
            "logging.basicConfig(level=logging.CRITICAL)\n"
            "from pyftpdlib.authorizers import DummyAuthorizer\n"
            "from pyftpdlib.handlers import FTPHandler\n"
            "from pyftpdlib.servers import FTPServer\n"
            "a = DummyAuthorizer()\n"
            "a.add_user(sys.argv[2], sys.argv[3], sys.argv[1], perm='elradfmw')\n"
            "FTPHandler.authorizer = a\n"
            "class Mudo(FTPHandler):\n"
            "    def ftp_RETR(self, file):\n"
            "        pass\n"
            "s = FTPServer(('127.0.0.1', 0), Mudo if sys.argv[4] == 'S' else FTPHandler)\n"
            "print(s.address[1], flush=True)\n"
            "s.serve_forever()\n";
        // The child's stdout is the pipe's write end, and that is where the chosen port is
        // printed.
        int fds[2];
        if (::pipe(fds) != 0) throw std::runtime_error("pipe");
        posix_spawn_file_actions_t acoes;
        posix_spawn_file_actions_init(&acoes);
        posix_spawn_file_actions_adddup2(&acoes, fds[1], 1);
        posix_spawn_file_actions_addclose(&acoes, fds[0]);
        const std::string p = pasta.string();
        const char* argv[] = {"/usr/bin/python3", "-c", script, p.c_str(), usuario.c_str(), senha.c_str(),
                              mudo ? "S" : "N", nullptr};
        const int rc = ::posix_spawn(&pid_, argv[0], &acoes, nullptr, const_cast<char**>(argv), environ);
        posix_spawn_file_actions_destroy(&acoes);
        ::close(fds[1]);
        if (rc != 0) throw std::runtime_error("python3 não iniciou");
        FILE* f = ::fdopen(fds[0], "r");
        // Reading the first number blocks until the server is listening, which makes it the
        // constructor's readiness check.
        if (!f || std::fscanf(f, "%d", &porta) != 1) throw std::runtime_error("o servidor FTP não iniciou");
        std::fclose(f);
    }
    // SIGTERM and then waitpid reap the child, so the server has exited and released its port
    // before the next test starts.
    ~ServidorFtp() {
        ::kill(pid_, SIGTERM);
        int st = 0;
        ::waitpid(pid_, &st, 0);
    }
    // Not copyable: two copies would signal and wait for the same child twice.
    ServidorFtp(const ServidorFtp&) = delete;
    ServidorFtp& operator=(const ServidorFtp&) = delete;

    int porta = 0;

private:
    pid_t pid_ = 0;
};

class PrecoArquivoFixture : public transfer::testing::CopiaFixture {
protected:
    // exporta is the sending station's folder, importa is the receiving one, and servidor is the
    // FTP root that ServidorFtp serves.
    void SetUp() override {
        CopiaFixture::SetUp();
        // Every export sends and every import fetches through the transfer program.
        TALVEX_PRECISA_DE("talvexftp");
        for (const char* p : {"exporta", "importa", "servidor"}) std::filesystem::create_directories(dir / p);
        exporta = dir / "exporta";
        importa = dir / "importa";
        servidor = dir / "servidor";
    }

    ContextoPrecoArquivo contexto(const std::filesystem::path& pasta, bool leitor = false) {
        // The reader flag makes the context a reader station, which writes into the official
        // database. Zeroing every named wait keeps the tests fast. A test that resets esperas to
        // {} gets the real waits, which still only go through the recording lambda.
        ContextoPrecoArquivo c{CopiaFixture::contexto(), pasta, "12.345.678/0001-90", leitor, {},
                               {.compactador = "7z", .transferencia = talvexftp()},
                               [this](milliseconds t) {
                                   dormido += t;
                                   ++esperas;
                               }};
        c.esperas = {.antesDoPacote = milliseconds(0), .aposPacote = milliseconds(0), .emUso = milliseconds(0),
                     .aposEnvio = milliseconds(0), .aposBusca = milliseconds(0), .resposta = milliseconds(0),
                     .aposDescompactar = milliseconds(0)};
        return c;
    }
    static std::string talvexftp() { return test::Programa("talvexftp").string(); }
    static std::string pacote() { return "12345678000190_banco.7z"; }

    // The transfer program's server, in the station's Config.ini.
    static void configuraFtp(const std::filesystem::path& pasta, int porta, const std::string& senha = "segredo",
                             const std::string& espera = "") {
        // The CRLF line ends are written as given. Espera is written only when a value is passed,
        // as the mute-server test passes "1".
        std::ofstream out(pasta / "Config.ini", std::ios::binary);
        out << "[FTP]\r\nServidor=127.0.0.1\r\nPorta=" << porta << "\r\nUsuario=loja\r\nSenha=" << senha
            << "\r\nPasta=precos/matriz\r\n";
        if (!espera.empty()) out << "Espera=" << espera << "\r\n";
    }
    void precos(db::Database& d) {
        test::runScript(d.connection(), std::filesystem::path(TALVEX_FIXTURES_DIR) / "precos" / "precos.sql");
    }
    // The names a package holds, as the packer lists them.
    static std::vector<std::string> conteudo(const std::filesystem::path& p) {
        // -slt prints one "Path = " line per entry, and the first one is the archive itself. Stdin
        // from /dev/null keeps 7z from waiting on a prompt. Single quotes keep a double quote in
        // the folder name literal.
        const std::string cmd = "7z l -slt '" + p.string() + "' </dev/null";
        FILE* f = ::popen(cmd.c_str(), "r");
        std::vector<std::string> nomes;
        char linha[4096];
        bool primeiro = true;
        while (f && std::fgets(linha, sizeof linha, f)) {
            std::string s = linha;
            if (s.rfind("Path = ", 0) != 0) continue;
            if (primeiro) primeiro = false;  // the package itself
            else nomes.push_back(s.substr(7, s.find_last_not_of("\r\n") - 6));
        }
        if (f) ::pclose(f);
        return nomes;
    }
    std::string fireTriggersOficial() {
        return one(oficial, "SELECT SETTING FROM SYSOPTIONS WHERE USER_NAME = 'DBA' AND \"OPTION\" = 'FIRE_TRIGGERS'");
    }

    std::filesystem::path exporta, importa, servidor;
    // Total time the code under test asked to sleep, and how many times it asked.
    milliseconds dormido{0};
    int esperas = 0;
};

}  // namespace talvex::replication::testing
