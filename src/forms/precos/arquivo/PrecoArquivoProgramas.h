#pragma once
// What the export and the import share: the package's name, the fixed waits and the outside
// programs.
#include <filesystem>
#include <string>
#include <vector>

#include "forms/precos/arquivo/PrecoArquivo.h"

namespace talvex::replication::precoarquivo {

void Espera(ContextoPrecoArquivo& c, milliseconds tempo);
// Waits while the file exists and is held by another, at most the set number of times.
void EsperaEmUso(ContextoPrecoArquivo& c, const std::filesystem::path& arquivo);
void Remove(const std::filesystem::path& arquivo);
// The label's caption, and the window breathes.
void Legenda(ContextoPrecoArquivo& c, const std::string& texto);

// Runs the program with its arguments, each as it is, and waits; its failure (not started, exit
// status not 0) as text, empty when done.
std::string Roda(const std::string& programa, const std::vector<std::string>& argumentos,
                 const std::filesystem::path& pasta = {});

}  // namespace talvex::replication::precoarquivo
