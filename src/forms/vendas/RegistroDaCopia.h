#pragma once
// The record of which sale each order of the contingency database is: a table of the program's own
// there (TVFC_COPIA_PEDIDO), one row per order the program wrote, written in the same transaction as
// the order and removed with it. It names the official order the copy came from (company and
// number, the destination company and the number written there) or, for an order a coupon file
// brought, the file's sale (its order number, coupon number, printer series and day). Every path
// that writes or names an order finds it through this record, never by what it looks like.
#include <optional>
#include <string>
#include <vector>

#include "platform/db/Query.h"
#include "platform/db/Value.h"

namespace talvex::copiador {
struct ContextoCopia;
class ConjuntoDoDestino;
}

namespace talvex::transfer::venda {

inline constexpr const char* kTabelaRegistro = "TVFC_COPIA_PEDIDO";

// The table and its indexes as the program creates them (what a store's database needs).
const std::vector<std::string>& DefinicaoDoRegistro();
// The table created on the database of `q` when it lacks it. On a server a CREATE commits the
// connection's open transaction: call it where none is open (the connection's probes do).
void CriaRegistro(db::Query& q);
// The same, at most once in a run of steps (what is learnt in an undone transaction is forgotten,
// so a table created there and undone is created again).
void GaranteRegistro(copiador::ContextoCopia& ctx);

// The sale a coupon file brought, as its writer recorded it.
struct CupomGravado {
    char arquivo = 'N';                 // 'V' a virtual sale ("PV..."), 'N' any other file
    std::string pedido;                 // the order number the file's name gives
    std::string numero;                 // its coupon number; empty: none
    std::optional<std::string> serie;   // the printer series written; none: NULL
    db::Value dia;                      // the day of sale
};

// What one row of the record says of an order of the destination.
struct Registro {
    std::string empresaOrigem;          // the official company (a coupon file's: its own)
    std::string pedidoOrigem;           // the official order; empty: none known yet (a coupon file's sale)
    std::optional<CupomGravado> cupom;  // the coupon file it came from
};

// The number the destination company `destino` holds the copy of official order `pedido` of
// `empresa` under, when the record names one whose order is there; empty otherwise.
std::string CopiaRegistrada(db::Query& sonda, const std::string& empresa, const std::string& pedido,
                            const std::string& destino);

// CopiaRegistrada for the official orders `pedidos` at once (PEDIDO_ORIGEM; PEDIDO), a few hundred
// at a time on the destination's `q`, added to `c`.
void CopiasRegistradas(copiador::ConjuntoDoDestino& c, db::Query& q, const std::string& empresa,
                       const std::string& destino, const std::vector<std::string>& pedidos);

// What the record says of order `numero` of `destino`; none when it names no such order.
std::optional<Registro> RegistroDe(db::Query& sonda, const std::string& destino, const std::string& numero);

// The order of `destino` a coupon file with this sale was written as (the file's kind, order
// number, coupon number and day), when that order is there; empty otherwise.
std::string CopiaDoCupom(db::Query& sonda, const std::string& destino, const CupomGravado& c);

// The orders of `destino` written from coupon files of `empresa` that no official order has been
// found for yet, with this printer series, coupon number and day, in number order.
std::vector<std::string> CuponsSemOrigem(db::Query& sonda, const std::string& destino, const std::string& empresa,
                                         const std::string& serie, const std::string& numero, const db::Value& dia);

// ---- statements for the batch that writes the order (literal lines, values through the literal helpers)
// Records order `numero` of `destino` as `r`, in place of whatever the record held for that order
// or for the same official order there (a record whose order is gone).
std::vector<std::string> Registra(const std::string& destino, const std::string& numero, const Registro& r);
// A coupon file's order found to be official order `pedido` of `empresa`.
std::vector<std::string> RegistraOrigem(const std::string& destino, const std::string& numero,
                                        const std::string& empresa, const std::string& pedido);
// The coupon file `c` found to be the sale of order `numero`, which the record names without a file.
std::vector<std::string> RegistraCupom(const std::string& destino, const std::string& numero, const CupomGravado& c);
// Order :PEDIDO of company :EMPRESA taken out of the record (the order eliminated).
inline constexpr const char* kRemoveRegistro =
    "DELETE FROM DBA.TVFC_COPIA_PEDIDO WHERE EMPRESA = :EMPRESA AND PEDIDO = :PEDIDO";

}  // namespace talvex::transfer::venda
