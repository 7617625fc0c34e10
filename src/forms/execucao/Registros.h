#pragma once
// The registers run of one company as a table of steps, in the order the run takes them: the
// general registers first, then customers, their rules, products, prices, the grid, stock places,
// supplier links, the stock entries of the period and the write-offs.
#include <functional>
#include <vector>

#include "forms/copiador/Passos.h"
#include "platform/db/MemTable.h"

namespace talvex::replication {

// What the window gives the table besides the run's context.
struct GanchosCadastros {
    // The price files instead of the price copy ("Gerar em Arquivo?"); none: that step fails.
    std::function<copiador::ResultadoCopia(copiador::ContextoCopia&)> precosArquivo;
    // The due-documents table of "Baixa Manual"; none: one of the step's own.
    db::MemTable* docVencidos = nullptr;
};

std::vector<copiador::Passo> PassosCadastros(const GanchosCadastros& ganchos = {});

}  // namespace talvex::replication
