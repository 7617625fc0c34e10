// talvexunload: the database's unload utility, as the tab "Gerar Dados" hands it a script.
//
//   talvexunload -c "dsn=<alias>;eng=<database>;uid=<user>" [-data "<folder>"] [-odbcini "<file>"]
//                READ "<script>"
//
// The script (Windows-1252) holds one query and the line OUTPUT TO "<file>" FORMAT DBASEIII; the
// query's rows become that dBASE III table, which replaces an earlier one only once it is whole.
// The connection's secrets ("pwd=...") come on standard input in the same "key=value;..." form,
// never as a parameter. -data: the embedded engine's data folder; -odbcini: the data-source file.
// Exit status: 0 written; 1 the connection, the query or the file failed (the reason on standard
// error); 2 wrong arguments.
#include <unistd.h>

#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>

#include "platform/db/Database.h"
#include "platform/descarga/Descarga.h"
#include "platform/text/Ascii.h"
#include "platform/text/Cp1252.h"

namespace {

int uso() {
    std::cerr << "uso: talvexunload -c \"dsn=ALIAS;eng=BANCO;uid=USUARIO\" [-data PASTA] [-odbcini ARQUIVO] "
                 "READ SCRIPT\n";
    return 2;
}

std::string minusculas(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

void leParametros(const std::string& texto, std::map<std::string, std::string>& conexao) {
    std::istringstream in(texto);
    std::string parte;
    while (std::getline(in, parte, ';')) {
        while (!parte.empty() && (parte.back() == '\n' || parte.back() == '\r')) parte.pop_back();
        const auto igual = parte.find('=');
        if (igual == std::string::npos) continue;
        std::string chave = minusculas(parte.substr(0, igual));
        chave.erase(0, chave.find_first_not_of(" \n\r"));
        conexao[chave] = parte.substr(igual + 1);
    }
}

std::string leArquivo(const std::string& caminho) {
    std::ifstream in(caminho, std::ios::binary);
    if (!in) throw std::runtime_error("não foi possível ler o script " + caminho);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

int main(int argc, char** argv) {
    std::map<std::string, std::string> conexao;
    std::string dados, odbcini, script;
    bool temConexao = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool temValor = i + 1 < argc;
        if (a == "-c" && temValor) {
            leParametros(argv[++i], conexao);
            temConexao = true;
        } else if (a == "-data" && temValor) {
            dados = argv[++i];
        } else if (a == "-odbcini" && temValor) {
            odbcini = argv[++i];
        } else if (talvex::text::sameAscii(a, "READ") && temValor) {
            script = argv[++i];
        } else {
            return uso();
        }
    }
    if (!temConexao || script.empty()) return uso();
    if (conexao.count("pwd")) {
        std::cerr << "talvexunload: a senha vem pela entrada padrão, nunca nos parâmetros\n";
        return 2;
    }
    if (!::isatty(0)) {
        std::ostringstream entrada;
        entrada << std::cin.rdbuf();
        leParametros(entrada.str(), conexao);
    }
    try {
        talvex::db::SetDatabaseEnvironment({dados, odbcini});
        talvex::db::Database banco("DatabaseDescarga");
        banco.AliasName = conexao["dsn"];
        banco.DatabaseName = conexao["eng"];
        banco.Params = {"USER NAME=" + conexao["uid"], "PASSWORD=" + conexao["pwd"]};
        banco.Open();
        const auto s = talvex::descarga::LeScript(talvex::text::Cp1252ToUtf8(leArquivo(script)));
        const int linhas = talvex::descarga::Descarrega(banco, s);
        std::cout << linhas << " linha(s) em " << s.arquivo.string() << "\n";
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "talvexunload: " << e.what() << "\n";
        return 1;
    }
}
