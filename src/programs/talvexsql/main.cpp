// talvexsql DBFILE [SCRIPT] [--user NAME] [--create]: runs a script on an embedded database, batch
// by batch. Batches end at lines holding only "go"; every result row is printed with values
// separated by '|'. A database file that does not exist is made only with --create: a mistyped name
// is refused rather than becoming a new empty database.
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/db/embedded/EmbeddedConnection.h"
#include "programs/Argumentos.h"

namespace {

std::string trim(const std::string& s) {
    std::size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
    return s.substr(a, b - a);
}

// True for a line that is "go" in any letter case with only whitespace around it, such as "
// GO\t". "go;" does not end a batch.
bool isGo(const std::string& line) {
    std::string t = trim(line);
    return t.size() == 2 && std::tolower(static_cast<unsigned char>(t[0])) == 'g' &&
           std::tolower(static_cast<unsigned char>(t[1])) == 'o';
}

void Uso(std::ostream& o) {
    o << "uso: talvexsql ARQUIVO_BD [SCRIPT] [--user NOME] [--create]\n"
         "Executa o SCRIPT (sem ele, ou com \"-\", a entrada padrão) no banco embutido ARQUIVO_BD, lote a lote\n"
         "(uma linha só com \"go\" termina o lote), e imprime cada linha de resultado com \"|\" entre os valores.\n"
         "  --user NOME   usuário da conexão (padrão: DBA)\n"
         "  --create      cria ARQUIVO_BD quando ele não existe; sem esta opção um arquivo inexistente é recusado\n"
         "  --help, -h    mostra esta ajuda\n"
         "Saída: 0 tudo executado; 1 um lote falhou, ou o banco ou o script não pôde ser aberto; 2 argumentos "
         "errados.\n";
}

int ErroDeUso(const std::string& motivo) { return talvex::programas::RecusaArgumentos("talvexsql", motivo, Uso); }

}  // namespace

int main(int argc, char** argv) {
    std::string dbFile, script, user = "DBA";
    bool cria = false;
    const std::vector<std::string> args = talvex::programas::Argumentos(argc, argv);
    // The first argument that is not an option names the database and the second the script. A
    // lone "-" is not treated as an option, so it reaches the script slot and means standard
    // input.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (talvex::programas::PedeAjuda(a)) {
            Uso(std::cout);
            return 0;
        } else if (a == "--user") {
            if (++i >= args.size()) return ErroDeUso("--user sem o nome do usuário");
            user = args[i];
        } else if (a == "--create") {
            cria = true;
        } else if (a.size() > 1 && a[0] == '-') {
            return ErroDeUso("opção desconhecida: " + a);
        } else if (dbFile.empty()) {
            dbFile = a;
        } else if (script.empty()) {
            script = a;
        } else {
            return ErroDeUso("argumento a mais: " + a);
        }
    }
    if (dbFile.empty()) return ErroDeUso("falta o arquivo do banco de dados");
    std::error_code ec;
    // The error_code overload does not throw. When the check itself fails, exists returns false
    // and the file is refused unless --create is given.
    if (!cria && !std::filesystem::exists(dbFile, ec)) {
        std::cerr << "talvexsql: banco de dados não encontrado: " << dbFile << " (--create o cria)\n";
        return 1;
    }

    std::string text;
    if (script.empty() || script == "-") {
        std::ostringstream ss;
        ss << std::cin.rdbuf();
        text = ss.str();
    } else {
        std::ifstream in(script, std::ios::binary);
        if (!in) {
            std::cerr << "talvexsql: cannot read '" << script << "'\n";
            return 1;
        }
        std::ostringstream ss;
        ss << in.rdbuf();
        text = ss.str();
    }

    std::vector<std::string> batches;
    std::string current;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        // Dropping '\r' lets scripts with CRLF line ends be split by their "go" lines. The "go"
        // lines themselves belong to no batch.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (isGo(line)) {
            batches.push_back(current);
            current.clear();
        } else {
            current += line;
            current += '\n';
        }
    }
    // Text after the last "go", or a script with no "go" at all, still forms a batch. Empty
    // batches are skipped when run.
    batches.push_back(current);

    try {
        // One connection runs every batch in order. A failure to open it is caught below and gives
        // exit 1.
        talvex::db::EmbeddedConnection conn(dbFile, user);
        for (std::size_t b = 0; b < batches.size(); ++b) {
            if (trim(batches[b]).empty()) continue;
            try {
                auto rs = conn.execute(batches[b]);
                // No result set means the batch returned no rows, so nothing is printed for it.
                if (!rs) continue;
                const std::size_t n = rs->columns().size();
                while (rs->next()) {
                    std::string row;
                    for (std::size_t i = 0; i < n; ++i) {
                        if (i) row += '|';
                        const auto& v = rs->value(i);
                        // A NULL prints as the word NULL, the same as a text value "NULL".
                        row += v.isNull() ? std::string("NULL") : v.toText();
                    }
                    std::cout << row << '\n';
                }
            } catch (const std::exception& e) {
                // Standard output is flushed first, so rows already printed come before the error.
                // The first failing batch ends the run. Its number counts batches from 1,
                // including skipped empty ones.
                std::cout.flush();
                std::cerr << "talvexsql: batch " << (b + 1) << ": " << e.what() << '\n';
                return 1;
            }
        }
    } catch (const std::exception& e) {
        std::cerr << "talvexsql: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
