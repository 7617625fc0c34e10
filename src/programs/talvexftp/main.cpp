// talvexftp: the file-transfer program of the price files, talking FTP to the file server.
//
//   talvexftp E "<package path>" "<package file name>"
//       sends the package to the server's folder under that name
//   talvexftp B "<package path>" "<package file name>" "<answer file name>"
//       fetches that name from the server's folder into the package path, then writes the answer
//       file in the folder RetFTP beside the package: "OK", or "ERRO" and the reason on a second line
//
// The server comes from the section [FTP] of the Config.ini beside the package: Servidor (host
// name or address), Porta (21), Usuario, Senha, Pasta (the remote folder, "/" when empty), Espera
// (60: the seconds the server may stay silent before the transfer is given up).
// Exit status: 0 done; 1 the transfer failed; 2 wrong arguments or no server configured.
#include <curl/curl.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>

#include "platform/ini/IniFile.h"

namespace fs = std::filesystem;

namespace {

struct Servidor {
    std::string host, porta, usuario, senha, pasta;
    long espera = 60;
};

Servidor leServidor(const fs::path& pasta) {
    talvex::ini::IniFile ini(pasta / "Config.ini");
    Servidor s{ini.ReadString("FTP", "Servidor", ""), ini.ReadString("FTP", "Porta", "21"),
               ini.ReadString("FTP", "Usuario", ""), ini.ReadString("FTP", "Senha", ""),
               ini.ReadString("FTP", "Pasta", "")};
    if (s.host.empty()) throw std::invalid_argument("Config.ini sem [FTP] Servidor em " + pasta.string());
    try {
        s.espera = std::stol(ini.ReadString("FTP", "Espera", "60"));
    } catch (const std::exception&) {
        // Not a number: the default.
    }
    if (s.espera <= 0) s.espera = 60;
    return s;
}

// ftp://host:port/folder/name, every path part escaped.
std::string url(CURL* c, const Servidor& s, const std::string& nome) {
    auto escapa = [&](const std::string& t) {
        std::unique_ptr<char, decltype(&curl_free)> e(curl_easy_escape(c, t.data(), static_cast<int>(t.size())),
                                                      &curl_free);
        return std::string(e.get());
    };
    std::string caminho;
    std::size_t inicio = 0;
    while (inicio < s.pasta.size()) {
        std::size_t fim = s.pasta.find('/', inicio);
        if (fim == std::string::npos) fim = s.pasta.size();
        if (fim > inicio) caminho += escapa(s.pasta.substr(inicio, fim - inicio)) + "/";
        inicio = fim + 1;
    }
    return "ftp://" + s.host + ":" + s.porta + "/" + caminho + escapa(nome);
}

// One transfer; the error text of the library when it fails, empty when done.
std::string transfere(const Servidor& s, const std::string& nome, FILE* arquivo, bool envia, curl_off_t tamanho) {
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> c(curl_easy_init(), &curl_easy_cleanup);
    if (!c) return "falha ao iniciar a biblioteca de transferência";
    char erro[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(c.get(), CURLOPT_ERRORBUFFER, erro);
    const std::string endereco = url(c.get(), s, nome);
    curl_easy_setopt(c.get(), CURLOPT_URL, endereco.c_str());
    curl_easy_setopt(c.get(), CURLOPT_USERNAME, s.usuario.c_str());
    curl_easy_setopt(c.get(), CURLOPT_PASSWORD, s.senha.c_str());
    // A server that stops answering, or stops sending, ends the transfer: the caller waits on us.
    curl_easy_setopt(c.get(), CURLOPT_CONNECTTIMEOUT, s.espera);
    curl_easy_setopt(c.get(), CURLOPT_SERVER_RESPONSE_TIMEOUT, s.espera);
    curl_easy_setopt(c.get(), CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c.get(), CURLOPT_LOW_SPEED_TIME, s.espera);
    curl_easy_setopt(c.get(), CURLOPT_NOSIGNAL, 1L);
    if (envia) {
        curl_easy_setopt(c.get(), CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(c.get(), CURLOPT_READDATA, arquivo);
        curl_easy_setopt(c.get(), CURLOPT_INFILESIZE_LARGE, tamanho);
        curl_easy_setopt(c.get(), CURLOPT_FTP_CREATE_MISSING_DIRS, static_cast<long>(CURLFTP_CREATE_DIR));
    } else {
        curl_easy_setopt(c.get(), CURLOPT_WRITEDATA, arquivo);
    }
    const CURLcode rc = curl_easy_perform(c.get());
    if (rc == CURLE_OK) return {};
    return erro[0] ? std::string(erro) : std::string(curl_easy_strerror(rc));
}

std::string envia(const Servidor& s, const fs::path& pacote, const std::string& nome) {
    FILE* f = std::fopen(pacote.c_str(), "rb");
    if (!f) return "pacote não encontrado: " + pacote.string();
    const auto tamanho = static_cast<curl_off_t>(fs::file_size(pacote));
    std::string erro = transfere(s, nome, f, true, tamanho);
    std::fclose(f);
    return erro;
}

std::string busca(const Servidor& s, const fs::path& pacote, const std::string& nome) {
    FILE* f = std::fopen(pacote.c_str(), "wb");
    if (!f) return "não foi possível gravar " + pacote.string();
    std::string erro = transfere(s, nome, f, false, 0);
    if (std::fclose(f) != 0 && erro.empty()) erro = "falha ao gravar " + pacote.string();
    std::error_code ec;
    if (!erro.empty()) fs::remove(pacote, ec);  // nothing half-fetched is left behind
    return erro;
}

// Written under a temporary name and renamed, so whoever waits for it never reads half of it.
void escreveResposta(const fs::path& pasta, const std::string& nome, const std::string& erro) {
    const fs::path dir = pasta / "RetFTP";
    fs::create_directories(dir);
    const fs::path tmp = dir / ("." + nome + ".tmp");
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << (erro.empty() ? "OK\r\n" : "ERRO\r\n" + erro + "\r\n");
        if (!out.flush()) throw std::runtime_error("não foi possível gravar " + tmp.string());
    }
    fs::rename(tmp, dir / nome);
}

int uso() {
    std::cerr << "uso: talvexftp E PACOTE NOME | talvexftp B PACOTE NOME RESPOSTA\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return uso();
    const std::string comando = argv[1];
    if (!((comando == "E" && argc == 4) || (comando == "B" && argc == 5))) return uso();
    const fs::path pacote = fs::absolute(argv[2]);
    const std::string nome = argv[3];
    const fs::path pasta = pacote.parent_path();
    curl_global_init(CURL_GLOBAL_DEFAULT);
    int status = 0;
    try {
        std::string erro;
        Servidor s;
        try {
            s = leServidor(pasta);
        } catch (const std::exception& e) {
            erro = e.what();
            status = 2;
        }
        if (erro.empty()) erro = comando == "E" ? envia(s, pacote, nome) : busca(s, pacote, nome);
        if (!erro.empty()) {
            std::cerr << erro << "\n";
            if (status == 0) status = 1;
        }
        if (comando == "B") escreveResposta(pasta, argv[4], erro);
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        status = 1;
    }
    curl_global_cleanup();
    return status;
}
