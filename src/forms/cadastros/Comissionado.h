#pragma once
// One salesperson of a company copied into the contingency database before an order that names
// it is written there, with the salesperson's type when the contingency database lacks it.
#include <string>

#include "forms/copiador/Contexto.h"
#include "forms/copiador/Resultado.h"

namespace talvex::transfer {

using copiador::ContextoCopia;
using copiador::ResultadoCopia;

// Copied: the batch wrote the salesperson. Skipped: it was there already, or the official database
// has no such salesperson with a type (nothing is written). A failure is shown in a box.
// `Reprocessando` has no effect.
ResultadoCopia VerificaComissionado(ContextoCopia& ctx, const std::string& pEmpresa, const std::string& PCodigo,
                                    bool Reprocessando);

// The handler bound to no control: asks for a code ("Novo Comissionado") and copies that
// salesperson of `empresa` (the text of XTEditEmpresa).
void CadastraComissionadoNovo1Click(ContextoCopia& ctx, const std::string& empresa);

}  // namespace talvex::transfer
