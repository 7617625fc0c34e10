#pragma once
// The command line of the programs: a long option's value given as "--opcao=valor" reads as
// "--opcao valor", so each program parses one form only.
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

namespace talvex::programas {

// argv[1..argc-1], each "--name=value" split in two ("--name", "value"); anything else as given.
inline std::vector<std::string> Argumentos(int argc, char** argv) {
    std::vector<std::string> r;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        const std::size_t igual = a.find('=');
        if (a.starts_with("--") && igual != std::string::npos && igual > 2) {
            r.push_back(a.substr(0, igual));
            r.push_back(a.substr(igual + 1));
        } else {
            r.push_back(std::move(a));
        }
    }
    return r;
}

// A help option: the usage goes to the standard output and the program ends well.
inline bool PedeAjuda(const std::string& a) { return a == "--help" || a == "-h"; }

// A command line refused: the program and why on the error output, then its usage; the status of
// wrong arguments.
inline int RecusaArgumentos(std::string_view programa, const std::string& motivo, void (*uso)(std::ostream&)) {
    std::cerr << programa << ": " << motivo << '\n';
    uso(std::cerr);
    return 2;
}

}  // namespace talvex::programas
