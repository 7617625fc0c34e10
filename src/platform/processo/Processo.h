#pragma once
// Starting an outside program as a process of its own (the shell's "open" of a program with
// parameters) and waiting for it. The child gets no terminal: standard input, output and error
// go nowhere (the last line of its errors is kept), so a program that would ask a question ends instead of waiting.
// A secret the child needs (a password) goes through its standard input, never its arguments,
// which every user of the machine can read.
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace talvex::processo {

struct ErroProcesso : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A program name without a folder is looked for beside the running executable, then in PATH.
std::filesystem::path LocalizaPrograma(const std::string& programa);

struct Saida {
    int codigo = 0;    // the exit status; a signal gives 128 + its number
    std::string erro;  // the last line the program wrote to its standard error
};

// Runs `programa` with `argumentos`, each passed as it is, in the folder `pasta` (the current one
// when empty) and waits for it. `entrada`, when not empty, is what the child reads on its standard
// input (through a pipe, never a file; at most 4096 bytes). ErroProcesso when the program cannot be
// started.
Saida Executa(const std::string& programa, const std::vector<std::string>& argumentos,
              const std::filesystem::path& pasta = {}, const std::string& entrada = {});

}  // namespace talvex::processo
