#pragma once
// The selection of a period copy of the movement run: its text with the company and the movement
// period (Inicio to Fim) as dates, on the official database.
#include <string>
#include <vector>

#include "forms/copiador/Copiador.h"

namespace talvex::transfer {

// `linhas` on `q` with EMPRESA := `empresa` and the parameters `inicio` and `fim` := the period's
// first and last day, inlined; counted by its own rows, the official connection probed before it opens.
copiador::Selecao SelecaoDoPeriodo(copiador::ContextoCopia& ctx, db::Query& q, std::vector<std::string> linhas,
                                   const std::string& empresa, const std::string& inicio = "DATAI",
                                   const std::string& fim = "DATAF");

}  // namespace talvex::transfer
