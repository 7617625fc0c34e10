#pragma once
// The general registers: the company-independent pass and the per-company pass of the list.
#include <string>
#include <vector>

#include "forms/cadastros/gerais/ListaCadastrosGerais.h"
#include "forms/copiador/Copiador.h"

namespace talvex::replication {

// What one copy or update of a step did.
struct ResultadoTabela {
    std::string legenda;  // the step's caption
    std::string tabela;    // empty for a step's own copier (users)
    ResultadoCopia resultado;
    bool atualizacao = false;  // a column update: "copiados" are rows overwritten
};

struct ResultadoCadastrosGerais {
    std::vector<ResultadoTabela> tabelas;  // in the order they ran
    ResultadoCopia total;
    bool ok() const { return total.ok(); }
};

using copiador::kLegendaFalhas;
using copiador::kLegendaSucesso;

// Runs the steps of one pass in order. A step's failure is in the run log (the stock places also
// show theirs in a box) and the next step goes on; a forced delete that fails ends the pass. With
// DesabilitarTrigger the database user's triggers are off for the pass and on again at its end,
// whatever happened. A forced refresh deletes the company's links and copies them again in one
// contingency transaction: when a copy of the group fails, the delete is undone too. The caption
// at the end says success only when nothing failed.
ResultadoCadastrosGerais ReplicaCadastrosGerais(ContextoCopia& ctx, bool SemEmpresa);

// Whether the step's gate lets it run with the run's settings, flags and check boxes.
bool PortaoAberto(const copiador::AjustesCopia& a, const PassoCadastro& p);

}  // namespace talvex::replication
