// talvexsql DBFILE [SCRIPT] [--user NAME]: runs a script on an embedded database, batch by batch.
// Batches end at lines holding only "go"; every result row is printed with values separated by '|'.
#include <cctype>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/db/embedded/EmbeddedConnection.h"

namespace {

std::string trim(const std::string& s) {
    std::size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
    return s.substr(a, b - a);
}

bool isGo(const std::string& line) {
    std::string t = trim(line);
    return t.size() == 2 && std::tolower(static_cast<unsigned char>(t[0])) == 'g' &&
           std::tolower(static_cast<unsigned char>(t[1])) == 'o';
}

int usage() {
    std::cerr << "usage: talvexsql DBFILE [SCRIPT] [--user NAME]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string dbFile, script, user = "DBA";
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--user") {
            if (++i >= argc) return usage();
            user = argv[i];
        } else if (a.starts_with("--user=")) {
            user = a.substr(7);
        } else if (dbFile.empty()) {
            dbFile = a;
        } else if (script.empty()) {
            script = a;
        } else {
            return usage();
        }
    }
    if (dbFile.empty()) return usage();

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
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (isGo(line)) {
            batches.push_back(current);
            current.clear();
        } else {
            current += line;
            current += '\n';
        }
    }
    batches.push_back(current);

    try {
        talvex::db::EmbeddedConnection conn(dbFile, user);
        for (std::size_t b = 0; b < batches.size(); ++b) {
            if (trim(batches[b]).empty()) continue;
            try {
                auto rs = conn.execute(batches[b]);
                if (!rs) continue;
                const std::size_t n = rs->columns().size();
                while (rs->next()) {
                    std::string row;
                    for (std::size_t i = 0; i < n; ++i) {
                        if (i) row += '|';
                        const auto& v = rs->value(i);
                        row += v.isNull() ? std::string("NULL") : v.toText();
                    }
                    std::cout << row << '\n';
                }
            } catch (const std::exception& e) {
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
