#pragma once
// The movement run of one company as a table of steps, in the order the run takes them: stock
// entries and cancelled entries, cancelled sales, write-offs and cheques, register and cash
// movements, receivables without an order, fiscal-document records, Z-reduction data and the
// monthly stock. Each step reads the company (SisCodEmpresa, EmpresaOrigem) and the movement period
// (Inicio, Fim) from the run's settings; a step that fails is in the run log and the run goes on
// with the next one.
#include <vector>

#include "forms/copiador/Passos.h"

namespace talvex::transfer {

std::vector<copiador::Passo> PassosMovimentacao();

}  // namespace talvex::transfer
