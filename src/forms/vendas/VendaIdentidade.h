#pragma once
// One order, one identity: every path that writes an order of the official database into the
// contingency database (the period copies, the single copy and the copies that call it, the fiscal
// books, the proposal dialog, the coupon files) finds it here before it writes, through the record
// of the copies (RegistroDaCopia), never by what the orders look like: two sales of the same
// customer, day, number or document are two sales unless the record says one is the other's copy.
//
// Two ways into the record besides a copy's own write, both strict:
//   - adoption: an order the record names as nothing (written before the record existed), under the
//     official number or holding one of the official order's documents (a copy under a drawn
//     number), is taken for the copy only when it holds what the copy writes: customer, days and
//     moment of sale, total, items with their quantities, and no document the official order holds
//     otherwise;
//   - a coupon file's sale: an order a coupon file wrote before the official database had it is
//     that official order only when the official order's printer series (known), coupon number,
//     day, total and items (product, quantity, unit value) are the file's.
// Anything else is another sale: the official order is written whole under a number of its own.
#include <optional>
#include <string>
#include <vector>

#include "forms/vendas/RegistroDaCopia.h"
#include "platform/db/Query.h"

namespace talvex::copiador {
struct ContextoCopia;
class Copiador;
}

namespace talvex::transfer::venda {

enum class Achado {
    Ausente,     // no copy in the destination
    Registrado,  // the record names it
    Renumerado,  // the record names it under the number the sale had before: to be named by this one
    Adotado,     // written before the record existed, and the copy by all it holds: to be recorded
    DoCupom,     // a coupon file's sale that is this official order: its record to name it
};

struct Copia {
    Achado achado = Achado::Ausente;
    std::string numero;         // the copy's number in the destination; none when Ausente
    bool proprioLivre = false;  // Ausente: the destination company does not use the official number
    FatosDaVenda fatos;         // the official sale's, as it stands
    // Registrado: what the record holds of the sale is not what it is now (not known yet, a
    // proposal sold, a moment learnt): the record's row takes it again.
    bool refaz = false;
    // Rows of the record under this official number that name this sale's copy no more (its order
    // gone, or not as written): taken out. Rows naming another sale that had the number: that sale
    // keeps its row, without the number.
    std::vector<std::string> esquecidas, desligadas;
    bool presente() const { return achado != Achado::Ausente; }
};

// Where the destination company `destino` holds the copy of the current official order of `pedido`
// (a header row with TBVENPEDIDO's columns) of `empresa`. `oficial` reads the official database (the
// order's items, the order a record names), `sonda` the destination.
Copia LocalizaCopia(db::Query& pedido, db::Query& oficial, db::Query& sonda, const std::string& empresa,
                    const std::string& destino);

// The record's statements for what LocalizaCopia found, to go in the batch that writes official order
// `pedido` of `empresa` as order `numero` of `destino`: a new record for one written now (Ausente) or
// adopted, the official order named on a coupon file's record or on a renumbered sale's; the facts
// again where the order was given something (`escreveu`) or the record's were not the sale's; the
// rows that name the sale's copy no more taken out.
std::vector<std::string> RegistroDoAchado(const Copia& c, const std::string& destino, const std::string& numero,
                                          const std::string& empresa, const std::string& pedido,
                                          bool escreveu = false);

// The record's rows that name the sale of `c` no more, out of the way of its copy `numero`.
std::vector<std::string> Limpeza(const Copia& c, const std::string& destino, const std::string& numero);

// The official order `numero` of `empresa` found in the destination, for the copies that only name
// it (a cheque, an NF-e record): its number there, or empty when the destination holds no copy of it
// (or the official database lacks it). An order found only now (adopted, a coupon file's, renumbered)
// is recorded at once through `base`. `oficial` reads the official database, `sonda` the destination.
std::string CopiaNoDestino(copiador::Copiador& base, db::Query& oficial, db::Query& sonda, const std::string& empresa,
                           const std::string& numero, const std::string& destino);

// An item as the identity compares it: quantities in thousandths, unit values in ten-thousandths.
struct ItemVendido {
    std::string produto, cor, tamanho;
    std::optional<long long> quantidade, valor;
};
// The items of order `pedido` of `empresa` on the database of `q`.
std::vector<ItemVendido> ItensVendidos(db::Query& q, const std::string& empresa, const std::string& pedido);
// The same sale's items: product, quantity and unit value sold, in any order.
bool MesmosItensVendidos(const std::vector<ItemVendido>& a, const std::vector<ItemVendido>& b);
// An amount to its unit of `casas` decimals.
long long Unidades(double valor, int casas);

// The next order number of the contingency database (DBA.RetornaUltimoCodigo, seven digits) that
// neither the destination company nor the official company uses: the counter may lag behind the
// official numbers.
std::string NumeroLivre(db::Query& q, db::Query& oficial, const std::string& destino, const std::string& empresa,
                        int impresso);

// The number a missing order is written under: its own when the destination company does not use
// it (`proprioLivre`), otherwise, or with `novoNumero`, a free one (NumeroLivre).
std::string NumeroParaGravar(db::Query& q, db::Query& oficial, const std::string& proprio, bool novoNumero,
                             bool proprioLivre, const std::string& destino, const std::string& empresa, int impresso);

// What the run knows of orders the order writer found or made whole (copiador::Lembra): an order of
// the destination given every row that hangs on it stays so for the rest of the run of steps (the
// later steps name the orders the period copies wrote: fiscal documents, register movements, NF-e
// records), so a later copy of it finds it under that number and reads its header again, not its
// rows; the single copy, once it found the header whole as well (its columns are its own), reads
// nothing. A sale cancelled in the run stays as known: its cancellation takes only what no copy gives
// a cancelled sale back.
struct Inteiro {
    std::string numero;       // in the destination
    bool especifica = false;  // the single copy found it whole, header included
};
std::optional<Inteiro> PedidoInteiro(copiador::ContextoCopia& ctx, const std::string& empresa, const std::string& pedido);
void GuardaPedidoInteiro(copiador::ContextoCopia& ctx, const std::string& empresa, const std::string& pedido,
                         const std::string& numero, bool especifica = false);
void EsquecePedido(copiador::ContextoCopia& ctx, const std::string& empresa, const std::string& pedido);

}  // namespace talvex::transfer::venda
