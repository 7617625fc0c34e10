#pragma once
// The record of which sale each order of the contingency database is: a table of the program's own
// there (TVFC_COPIA_PEDIDO), one row per order the program wrote, written in the same transaction as
// the order and removed with it. It names the official order the copy came from (company and
// number, the destination company and the number written there) or, for an order a coupon file
// brought, the file's sale (its order number, coupon number, printer series and day). Every path
// that writes or names an order finds it through this record, never by what it looks like.
//
// A row names a sale, not a number: numbers are deleted, reused and renumbered on both sides. So it
// keeps, for each side, what no tool of the program changes:
//   - of the official sale, its moment of sale, day and customer (a proposal is a quote, named by
//     its number alone until it is sold: its customer and moment change then);
//   - of the order written, its moment of sale, order day, customer, nature of operation, payment
//     condition, salesperson and user as the program wrote them ("Altera Ven." and "Altera Item
//     Ven." never change these).
// A row whose order no longer stands as written names nothing; a row whose official number now
// holds another sale names that number no more (PEDIDO_ORIGEM NULL) but keeps the sale's facts, so
// the sale is found again if it turns up under another number.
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
// The table created on the database of `q` when it lacks it, and one an earlier version made given
// the columns it lacks (its rows whose order is gone dropped, the others' orders taken as written).
// On a server a CREATE commits the connection's open transaction: call it where none is open (the
// connection's probes do).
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

// What identifies an official sale beyond its number.
struct FatosDaVenda {
    bool proposta = false;  // a quote: named by its number alone
    db::Value momento;      // DATA_HORA_VENDA
    db::Value dia;          // DATA_VENDA
    std::string cliente;    // CLIENTE, trimmed; empty for none
};
// The facts of the current row of `q` (a row with TBVENPEDIDO's columns).
FatosDaVenda FatosDe(db::Query& q);
// Whether the sale recorded with `gravados` is the sale `agora`: a proposal by its number; a sale
// by its moment, day and customer, a moment or day unknown when recorded taking any. Nothing
// recorded (a row of an earlier version, a coupon file's sale): by its number.
bool MesmaVenda(const std::optional<FatosDaVenda>& gravados, const FatosDaVenda& agora);
// Whether what the record holds of the sale is `agora` exactly (no facts to record again).
bool FatosIguais(const std::optional<FatosDaVenda>& gravados, const FatosDaVenda& agora);

// What one row of the record says of an order of the destination.
struct Registro {
    std::string empresaOrigem;          // the official company (a coupon file's: its own)
    std::string pedidoOrigem;           // the official order; empty: none known (a coupon file's sale)
    std::optional<CupomGravado> cupom;  // the coupon file it came from
    std::optional<FatosDaVenda> venda;  // the official sale's facts; none: not known
};

// The condition that order `v` (TBVENPEDIDO) is the one the record's row `r` names, standing as the
// program wrote it, for a WHERE or an EXISTS.
std::string ComoEscrita(const std::string& r, const std::string& v);
// The columns of the record's official facts, from `r`, to read with `FatosLidos`.
std::string ColunasDosFatos(const std::string& r);
// The facts read from fields `de` on of the current row of `q` (ColunasDosFatos); none when the
// row records none.
std::optional<FatosDaVenda> FatosLidos(db::Query& q, std::size_t de);

// The number the destination company `destino` holds the copies of official orders `pedidos` of
// `empresa` under (PEDIDO_ORIGEM; PEDIDO), a few hundred at a time, added to `c`: only where the
// record names the order as it stands in `oficial` (the official database, read a block at a time)
// and its copy stands as written. `q` reads the destination.
void CopiasRegistradas(copiador::ConjuntoDoDestino& c, db::Query& q, db::Query& oficial, const std::string& empresa,
                       const std::string& destino, const std::vector<std::string>& pedidos);

// What the record says of order `numero` of `destino`; none when it names no such order, or the
// order there is not the one it names.
std::optional<Registro> RegistroDe(db::Query& sonda, const std::string& destino, const std::string& numero);

// The order of `destino` a coupon file with this sale was written as (the file's kind, order
// number, coupon number and day), when that order stands as written; empty otherwise.
std::string CopiaDoCupom(db::Query& sonda, const std::string& destino, const CupomGravado& c);

// The orders of `destino` written from coupon files of `empresa` that no official order has been
// found for yet, with this printer series, coupon number and day, in number order.
std::vector<std::string> CuponsSemOrigem(db::Query& sonda, const std::string& destino, const std::string& empresa,
                                         const std::string& serie, const std::string& numero, const db::Value& dia);

// ---- statements for the batch that writes the order (literal lines, values through the literal helpers)
// Records order `numero` of `destino` as `r`, in place of whatever the record held for that order.
// The order must be written first: what the record keeps of it is read from it.
std::vector<std::string> Registra(const std::string& destino, const std::string& numero, const Registro& r);
// The record's row of order `numero` of `destino` names official order `pedido` of `empresa`, of
// facts `f` (a coupon file's order found to be that sale, a sale renumbered there), and what it
// keeps of the order is taken again from the order as it stands.
std::vector<std::string> RegistraOrigem(const std::string& destino, const std::string& numero,
                                        const std::string& empresa, const std::string& pedido, const FatosDaVenda& f);
// The coupon file `c` found to be the sale of order `numero`, which the record names without a file.
std::vector<std::string> RegistraCupom(const std::string& destino, const std::string& numero, const CupomGravado& c);
// The record's row of order `numero` of `destino` taken out (its order is gone, or is no copy).
std::vector<std::string> Esquece(const std::string& destino, const std::string& numero);
// The record's row of order `numero` of `destino` no longer naming its official number (another
// sale has it now); what it keeps of that sale stays.
std::vector<std::string> Desliga(const std::string& destino, const std::string& numero);
// Order :PEDIDO of company :EMPRESA taken out of the record (the order eliminated).
inline constexpr const char* kRemoveRegistro =
    "DELETE FROM DBA.TVFC_COPIA_PEDIDO WHERE EMPRESA = :EMPRESA AND PEDIDO = :PEDIDO";

}  // namespace talvex::transfer::venda
