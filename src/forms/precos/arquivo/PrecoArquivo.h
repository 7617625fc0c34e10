#pragma once
// Price tables travelling between stations as files: the exporting station writes the company's
// price items and every values row into two dBASE tables, packs them into one package and sends it
// to the file server; a receiving station fetches the package, unpacks it and writes the prices
// into its own database. The packer and the transfer program are outside programs, each waited on.
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include "forms/copiador/Contexto.h"
#include "forms/copiador/Resultado.h"

namespace talvex::replication {

using std::chrono::milliseconds;

// The fixed waits of the exchange, in one place. The window does not breathe while they run, as
// the system has always done; tests shorten them.
struct EsperasPrecoArquivo {
    milliseconds antesDoPacote{2000};   // tables written, before the pack
    milliseconds aposPacote{2000};      // after the pack
    milliseconds emUso{3000};           // each look at a file still in use
    int vezesEmUso = 15;
    milliseconds aposEnvio{10000};      // after the send
    milliseconds aposBusca{12000};      // after the fetch, before the answer is looked for
    milliseconds resposta{3000};        // each further look for the answer file
    int vezesResposta = 21;
    milliseconds aposDescompactar{5000};
};

// The outside programs: a name without a folder is looked for beside the program, then in PATH.
struct ProgramasPrecoArquivo {
    std::string compactador = "7z";
    std::string transferencia = "talvexftp";
};

struct ContextoPrecoArquivo {
    copiador::ContextoCopia copia;
    std::filesystem::path pastaPrograma;  // the package, the tables and RetFTP live here
    std::string cnpjEmpresa;              // siscnpjempresa, masked or not
    bool leitorPreco = false;             // USALerTabPrecoTxt "S": the import writes the official database
    EsperasPrecoArquivo esperas;
    ProgramasPrecoArquivo programas;
    // Blocks for the time given; tests count or skip.
    std::function<void(milliseconds)> dorme;
};

// The fixed names of the exchange.
inline constexpr const char* ArquivoPreco = "Preco.DBF";
inline constexpr const char* ArquivoPrecoValores = "PrecoValores.DBF";
// CNPJ digits + "_banco.7z" in the program's folder.
std::filesystem::path PacotePreco(const ContextoPrecoArquivo& c);

// The export: the two tables, the package, the send. A table row that cannot be written as it is,
// a pack or a send that fails, a package that is not there: one run-log line each, in the result.
// An error of the official database's queries reaches the caller.
copiador::ResultadoCopia ReplicaPrecosArquivo(ContextoPrecoArquivo& c);

struct ResultadoLeituraPreco {
    bool concluida = false;        // both passes ran and nothing failed: the program ends
    copiador::ResultadoCopia valores, itens;
};

// The import of "Ler Preço Arquivo": the confirmation, the fetch (a failed one never reads a package
// fetched before), the unpack, the two tables checked against their layouts (a table that does not
// match is refused, nothing written), then the values pass and the items pass in one transaction of
// the target database with the triggers off inside it and on again on every way out. Rows marked
// deleted are skipped. An error that ends a pass undoes both and reaches the caller after its
// run-log line.
ResultadoLeituraPreco ButtonLerPrecoArqClick(ContextoPrecoArquivo& c);

}  // namespace talvex::replication
