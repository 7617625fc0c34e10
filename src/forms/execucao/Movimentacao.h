#pragma once
// The movement run of one company as a table of steps, in the order the run takes them: stock
// entries and cancelled entries, sales with an invoice, cancelled sales, coupon sales, write-offs and
// cheques, register and cash movements, receivables without an order, fiscal-document records,
// Z-reduction data, NF-e records, the link of coupon sales to their Z reductions and the monthly
// stock. Each step reads the company (SisCodEmpresa, EmpresaOrigem) and the movement period
// (Inicio, Fim) from the run's settings; a step that fails is in the run log and the run goes on
// with the next one.
#include <string>
#include <vector>

#include "forms/copiador/Passos.h"

namespace talvex::transfer {

std::vector<copiador::Passo> PassosMovimentacao();

// The run log's first and last lines; what the run logged goes between them.
inline constexpr const char* kExecucaoIniciada = "Execucao Iniciada...";
inline constexpr const char* kExecucaoFinalizada = "Execucao Finalizada...";

// The name the run's steps report under, for one company.
std::string NomeDaMovimentacao(const std::string& empresa);
// The run-log line of the one company asked for that the official database lacks: nothing was
// copied, and the run must not end as a success.
std::string EmpresaNaoEncontrada(const std::string& empresa);

}  // namespace talvex::transfer
