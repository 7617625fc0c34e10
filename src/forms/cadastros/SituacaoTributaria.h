#pragma once
// The update half of the tax-situation step, and the probe for an order in the contingency
// database.
#include <string>

#include "forms/copiador/Contexto.h"
#include "forms/copiador/Resultado.h"

namespace talvex::transfer {

using copiador::ContextoCopia;
using copiador::ResultadoCopia;

// Overwrites the tax situations the contingency database already has (destination company) with
// the official ones (source company). Missing rows are not inserted. The first failing row ends
// the update; rows before it stay updated.
ResultadoCopia AtualizaSituacaoTributaria(ContextoCopia& ctx, const std::string& passo = "Situação");

// True when the order (digits as typed, padded to seven) exists for the destination company;
// otherwise the box "Pedido não encontrado no banco de dados contigencia!", also before an error
// goes on to the caller.
bool PedidoExisteContigencia(ContextoCopia& ctx, const std::string& Pedido);

}  // namespace talvex::transfer
