#pragma once
// One order of a company copied into the contingency database with everything that hangs on it:
// the related-order marker, items, consumer, NF-e and NFC-e records, receivables or pre-dated
// cheques, instalments and fiscal-document rows, in one batch written whole or not at all. Its
// salesperson, customer, products, their price items and (a fiscal-printer sale) its Z reduction
// are made present first through their own copies.
#include <functional>
#include <string>

#include "forms/copiador/Contexto.h"
#include "forms/copiador/Resultado.h"

namespace talvex::copiador {
class Copiador;
}

namespace talvex::transfer {

inline constexpr const char* kPrefixoVenda = "O seguinte erro ocorreu ao tentar reprocessar vendas ESPECIFICA : ";
inline constexpr const char* kTracoVenda = "VEXFCLogVendaEspecifica.txt";

struct ResultadoVenda {
    copiador::ResultadoCopia copia;  // copied: the batch wrote the order; skipped: it was there already
    std::string pedido;              // the number the order has in the contingency database; empty when none
};

// The order found in the contingency database by what identifies it (venda::LocalizaCopia), under
// whatever number it stands there, gets what it lacks and nothing twice; a missing one is written
// whole under its own number, or, with `GeraNovoNumero` or when another sale has that number, under
// one drawn from the contingency database that no order of either database uses. With
// `enviandopropostas` the order lands as an open proposal without receivables or cheques. An order
// the official database lacks (or whose nature of operation it lacks) is no failure and no row.
// The order, its salesperson, customer, products, price items and Z reduction are one transaction
// of the contingency database. A failure is one run-log line and, by hand, a box (kPrefixoVenda);
// nothing of the order is written and the triggers are on again. Each batch is saved in
// Sqls/kTracoVenda before it runs.
// `depois` writes what the caller adds to the order, through the copy's frame, inside the order's
// transaction and with the number the order has there: its failure is the copy's, and leaves none
// of the order.
using DepoisDaVenda = std::function<void(copiador::Copiador& base, const std::string& numero)>;
ResultadoVenda VerificaVendaEspecifica(copiador::ContextoCopia& ctx, const std::string& pEmpresa,
                                       const std::string& pPedido, bool GeraNovoNumero,
                                       const DepoisDaVenda& depois = {});

}  // namespace talvex::transfer
