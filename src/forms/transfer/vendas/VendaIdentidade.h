#pragma once
// One order, one identity: every path that writes an order of the official database into the
// contingency database (the period copies, the single copy and the copies that call it, the fiscal
// books, the proposal dialog, the coupon files) finds it here before it writes, whether the
// contingency database holds it under its own number or under one drawn earlier.
//
// What identifies an order outside its number: its NF-e access key, its NFC-e access key, its
// invoice (number and series), its fiscal-printer coupon (number and day; a printer series the
// copy did not know matches any), the key of one of its receivables or of one of its pre-dated
// cheques. A copy carries each of them as the official order held it when it was written, so:
//   - an order of the destination that holds one of them is the copy;
//   - otherwise the order under the official number is the copy unless it is shown to be another
//     sale: it holds an access key or an invoice the official order lacks or holds otherwise, a
//     coupon of a known printer the official order lacks or holds otherwise, another customer or
//     another day of sale (a document can arrive after the copy, never leave it; a coupon file
//     writes the point of sale's coupon under the settings' printer series, often none);
//   - otherwise the order is not there.
#include <optional>
#include <string>

#include "platform/db/Query.h"

namespace talvex::copiador {
struct ContextoCopia;
}

namespace talvex::transfer::venda {

// What a header row of TBVENPEDIDO says of the order's identity.
struct Marcas {
    std::string nfe, nfce;                   // access keys; empty: none
    std::string nota;                        // invoice number; empty: none ('0000000' or blank)
    std::optional<std::string> serieNota;    // its series; none: NULL
    std::string coo;                         // coupon number (NUMERO_COO, else NUMERO_ECF); empty: none
    std::optional<std::string> serieEcf;     // printer series; none: NULL
    std::optional<std::string> dia;          // day of sale, yyyy/mm/dd (a proposal copy's: of its moment of sale)
    std::string cliente;                     // trimmed; empty: none
    bool proposta = false;
};
Marcas MarcasDe(db::Query& cabecalho);

// The same sale: a document of both is the same.
bool MesmaVenda(const Marcas& oficial, const Marcas& destino);
// Another sale: the destination's order holds what the official order cannot have become.
bool OutraVenda(const Marcas& oficial, const Marcas& destino);

// The number under which the destination company `destino` holds a copy of the current order of
// `pedido` (the official header row), or empty. `filhas` reads the official order's receivables and
// cheques; `sonda` (destination) the lookups.
std::string LocalizaCopia(db::Query& pedido, db::Query& filhas, db::Query& sonda, const std::string& empresa,
                          const std::string& destino);

// The official order `numero` of `empresa` (whatever its nature of operation) found in the
// destination: its number there, or empty when the official database lacks it or the destination
// has no copy of it. `oficial` reads the
// official database, `sonda` the destination's.
std::string LocalizaPorNumero(db::Query& oficial, db::Query& sonda, const std::string& empresa,
                              const std::string& numero, const std::string& destino);

// The next order number of the contingency database (DBA.RetornaUltimoCodigo, seven digits) that
// neither the destination company nor the official company uses: the counter may lag behind the
// official numbers, and an official order must never find another sale under its own number.
std::string NumeroLivre(db::Query& q, db::Query& oficial, const std::string& destino, const std::string& empresa,
                        int impresso);

// The number a missing order is written under: its own when the destination company does not use
// it, otherwise a free one (NumeroLivre).
std::string NumeroParaGravar(db::Query& q, db::Query& oficial, const std::string& proprio, bool novoNumero,
                             const std::string& destino, const std::string& empresa, int impresso);

// What the run knows of orders the order writer found or made whole (copiador::Lembra): an order of
// the destination given every row that hangs on it stays so for the rest of the run of steps (the
// later steps name the orders the period copies wrote: fiscal documents, register movements, NF-e
// records), so a later copy of it finds it under that number and reads its header again, not its
// rows; the single copy, once it found the header whole as well (its columns are its own), reads
// nothing. A sale whose rows a step deletes (a cancelled one) is forgotten.
struct Inteiro {
    std::string numero;       // in the destination
    bool especifica = false;  // the single copy found it whole, header included
};
std::optional<Inteiro> PedidoInteiro(copiador::ContextoCopia& ctx, const std::string& empresa, const std::string& pedido);
void GuardaPedidoInteiro(copiador::ContextoCopia& ctx, const std::string& empresa, const std::string& pedido,
                         const std::string& numero, bool especifica = false);
void EsquecePedido(copiador::ContextoCopia& ctx, const std::string& empresa, const std::string& pedido);

}  // namespace talvex::transfer::venda
