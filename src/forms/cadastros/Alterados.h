#pragma once
// The steps of the registers run that hand new and changed customers, their commercial-rule links
// and products to the single-record copies.
#include "forms/copiador/Contexto.h"
#include "forms/copiador/Resultado.h"

namespace talvex::replication {

using copiador::ContextoCopia;
using copiador::ResultadoCopia;

// Customers and suppliers of the company registered, changed or with a credit authorization since
// the customer date (all of the company without a date), each to VerificaCliente.
ResultadoCopia ReplicaClientes(ContextoCopia& ctx);
// The active commercial-rule links of the company's customers, each written when missing; a link
// whose customer the contingency database lacks is written after the customer is copied.
ResultadoCopia ReplicaRegraClientes(ContextoCopia& ctx);
// Products of the company new since the product date, and those changed since it, each to
// VerificaProduto as the registers run.
ResultadoCopia ReplicaProdutos(ContextoCopia& ctx);

}  // namespace talvex::replication
