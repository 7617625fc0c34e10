#pragma once
// The movement run of one company as a table of steps, in the order the run takes them: stock
// entries and cancelled entries, sales with an invoice, cancelled sales, coupon sales, write-offs and
// cheques, register and cash movements, receivables without an order, fiscal-document records,
// Z-reduction data, NF-e records, the link of coupon sales to their Z reductions and the monthly
// stock. Each step reads the company (SisCodEmpresa, EmpresaOrigem) and the movement period
// (Inicio, Fim) from the run's settings; a step that fails is in the run log and the run goes on
// with the next one.
#include <vector>

#include "forms/copiador/Passos.h"

namespace talvex::transfer {

std::vector<copiador::Passo> PassosMovimentacao();

}  // namespace talvex::transfer
