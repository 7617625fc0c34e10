#pragma once
// The one order writer: every path that writes an order of the official database into the
// contingency database goes through it (see "One order, one identity" in docs/architecture.md).
#include <functional>
#include <string>

#include "forms/copiador/Resultado.h"
#include "forms/vendas/VendaPassos.h"
#include "platform/db/Query.h"

namespace talvex::copiador {
class Copiador;
}

namespace talvex::transfer::venda {

// The order to write and where the writer reads and writes it.
struct PedidoAEscrever {
    // Official database: the order's header row with the order selection's columns, on the order.
    db::Query& pedidoOficial;
    // Official database: reads the rows that hang on the order.
    db::Query& filhasOficiais;
    // Official database: reads the order's items and a receivable's documents and write-offs.
    db::Query& detalheOficial;
    // Contingency database: the order is looked for there and its batch and record written there.
    db::Query& contingencia;
    const std::string& empresa;  // the official company
    Forma forma = Forma::Especifica;
    bool novoNumero = false;  // written under a number drawn from the contingency database
    Chama chama;              // what a called copy's result becomes
    std::string traco;        // the file in Sqls/ each batch is saved in
    // Inside the order's transaction, with the number the order has there and whether it was there.
    std::function<void(const std::string& numero, bool presente)> depois = {};
};

// What the one order writer did with the order.
struct Escrito {
    copiador::Desfecho desfecho = copiador::Desfecho::SemPasso;
    std::string numero;     // the order's number in the destination
    bool presente = false;  // found there (and given what it lacked)
};

// The one order writer, for the current order of `p.pedidoOficial`: found in the destination
// (VendaIdentidade) and given what it lacks, or written whole under its own number (a free one when
// another order has it, a drawn one with `novoNumero`). Everything it writes, the copies it calls
// included, is one transaction of the destination; `depois` runs inside it.
Escrito EscrevePedido(copiador::Copiador& base, const PedidoAEscrever& p);

}  // namespace talvex::transfer::venda
