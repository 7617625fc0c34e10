#pragma once
// One order of a company copied into the contingency database with everything that hangs on it:
// the related-order marker, items, consumer, NF-e and NFC-e records, receivables or pre-dated
// cheques, instalments and fiscal-document rows, in one batch written whole or not at all. Its
// salesperson, customer, products, their price items and (a fiscal-printer sale) its Z reduction
// are made present first through their own copies.
#include <string>

#include "forms/copiador/Contexto.h"
#include "forms/copiador/Resultado.h"

namespace talvex::transfer {

inline constexpr const char* kPrefixoVenda = "O seguinte erro ocorreu ao tentar reprocessar vendas ESPECIFICA : ";
inline constexpr const char* kTracoVenda = "VEXFCLogVendaEspecifica.txt";

struct ResultadoVenda {
    copiador::ResultadoCopia copia;  // copied: the batch wrote the order; skipped: it was there already
    std::string pedido;              // the number the order has in the contingency database; empty when none
};

// `GeraNovoNumero`: written under a number drawn from the contingency database, unless a copy of
// the order is found there already (by its NF-e or NFC-e access key, its fiscal-printer coupon,
// its invoice, its receivables or its cheques); otherwise under its own number, when that number
// is free. With `enviandopropostas` the order lands as an open proposal without receivables or
// cheques. An order the official database lacks (or whose nature of operation it lacks) is no
// failure and no row. A failure (a called copy's, the batch's, a drawn number already taken) is
// one run-log line and, by hand, a box (kPrefixoVenda); nothing of the order is written and the
// triggers are on again. The batch is saved in Sqls/kTracoVenda before it runs.
ResultadoVenda VerificaVendaEspecifica(copiador::ContextoCopia& ctx, const std::string& pEmpresa,
                                       const std::string& pPedido, bool GeraNovoNumero);

}  // namespace talvex::transfer
