#pragma once
// What the export and the import share: the package's name, the fixed waits and the outside
// programs with their parameter texts (parts after the command in double quotes, one blank apart).
#include <filesystem>
#include <string>
#include <vector>

#include "forms/replication/PrecoArquivo.h"

namespace talvex::replication::precoarquivo {

void Espera(ContextoPrecoArquivo& c, milliseconds tempo);
// Waits while the file exists and is held by another, at most the set number of times.
void EsperaEmUso(ContextoPrecoArquivo& c, const std::filesystem::path& arquivo);
void Remove(const std::filesystem::path& arquivo);
// The label's caption, and the window breathes.
void Legenda(ContextoPrecoArquivo& c, const std::string& texto);

// The parameter text: the command, then each part in double quotes.
std::string ParametrosPrograma(const std::string& comando, const std::vector<std::string>& partes);
// Runs the program and waits; its failure (not started, exit status not 0) as text, empty when done.
std::string Roda(const std::string& programa, const std::string& parametros,
                 const std::filesystem::path& pasta = {});

}  // namespace talvex::replication::precoarquivo
