#pragma once
// The pieces of the order copy: its source selection, what identifies a copy of an order, the
// numbering of the destination and the batch the order's rows become. The rows that hang on an order
// are a table of their own (FilhasDoPedido.h), the one order writer a header of its own (EscrevePedido.h).
#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <string>
#include <vector>

#include "forms/copiador/Ajustes.h"
#include "forms/copiador/Contexto.h"
#include "forms/copiador/Copiador.h"
#include "forms/copiador/Resultado.h"
#include "forms/vendas/FilhasDoPedido.h"
#include "forms/vendas/Venda.h"
#include "platform/db/Query.h"
#include "platform/db/SqlText.h"

namespace talvex::transfer::venda {

// "SELECT TBVENPEDIDO.*, ..." with its two joins, up to its WHERE: the order selection.
std::vector<std::string> SelecaoDoPedido();

// The order with its nature's GERA_ICMS and its payment condition's CREDIARIO and CLIENTE_FAT,
// opened on `q` (official). An order whose nature of operation is missing is not found.
void AbrePedido(db::Query& q, const std::string& empresa, const std::string& pedido);
// The same text on `q`, not opened.
void PoePedido(db::Query& q, const std::string& empresa, const std::string& pedido);

// The destination company's next order number (DBA.RetornaUltimoCodigo), seven digits.
std::string NovoNumero(db::Query& q, const std::string& destino, int impresso);

// Which copy the batch is for: the single order copy, or the period copies of sales with an invoice
// and of coupon sales, whose header, items and fiscal records differ from it and whose items bring
// their stock movements.
enum class Forma { Especifica, Notas, Cupom };

struct Fonte {
    db::Query& pedido;    // the order's row (AbrePedido)
    db::Query& filhas;    // official: the rows that hang on the order
    db::Query& detalhe;   // official: a receivable's instalments and write-offs
    const std::string& empresa;  // source company
    const std::string& numero;   // the number the order is written under
    bool novoNumero;
    const copiador::AjustesCopia& a;  // the destination company, the trigger switch, what is copied
    Forma forma = Forma::Especifica;
    // The destination, where a receivable or cheque key the order writes is found held by another
    // order (an error: the batch would take it from that order); none: not looked at.
    db::Query* destino = nullptr;
};

// What is made present while the batch is built: the order's Z reduction (a non-zero identifier)
// before its header, each item's product and price item before the item's statement.
struct Antes {
    std::function<void(long long reducao)> reducao;
    std::function<void(db::Query& item)> item;
};

// What a called copy's result becomes: nothing when it went well; it throws when it failed.
using Chama = std::function<void(const copiador::ResultadoCopia&)>;
// The order's salesperson and its customer (when it names one), each through its own copy.
void CopiaPessoas(copiador::ContextoCopia& ctx, db::Query& pedido, const std::string& empresa, const Chama& chama);
// The copies made while the batch is built: the Z reduction (with `reducao`), each item's product
// and price item.
Antes Chamadas(copiador::ContextoCopia& ctx, const std::string& empresa, const Chama& chama, bool reducao);

// The batch as it is built: each statement added with parameters of its own, its values set.
using Texto = copiador::LoteComValores;

// One NF-e (`nfce` false) or NFC-e transmission record of the order as its batch writes it, filled
// from the current row of `linha` (parameters set, not inlined).
db::SqlText RegistroNfe(const Fonte& f, db::Query& linha, bool nfce);

// "INSERT INTO DBA.TBRECPREDATADO " of one pre-dated cheque, its values parameters named like its
// columns (the cost-centre, application, custody and accounting ones written NULL).
db::SqlText InsercaoPreDatado();

// The whole batch of the current order, into `t` (the copy's, with its switch): each statement
// filled by name from its source row; every row carries the number the order is written under. Its
// parameters are the batch's own: inlined (Parametros) it is the text the batch saves, bound it is
// the text the batch runs.
void Lote(const Fonte& f, const Antes& antes, Texto& t);

// What an order the destination holds (under f.numero) lacks of what the batch would write: header
// columns it holds NULL where the copy writes a value, the sale a proposal copy has become, and the
// rows of each table that hangs on it (kFilhasDoPedido), told by counting both sides.
struct Falta {
    std::vector<std::pair<std::string, db::Value>> cabecalho;  // column, the value the copy writes
    // A proposal copy whose order is a sale now: the sale takes its place whole (its header, every
    // row that hangs on it), under the copy's number.
    bool venda = false;
    std::array<bool, kNumeroDeFilhas> filhas{};  // in the order of kFilhasDoPedido
    // The identifiers of the destination's items that move stock, when its items stay as they are:
    // only their movements are written (an item the copy lacks moves no stock).
    std::vector<long long> comMovimento;
    // Items the destination holds without the average tax-burden rate the official item has: the
    // item's key (PRODUTO, COR, TAMANHO, AGRUPAMENTO, as literals) and the rate.
    std::vector<std::pair<std::vector<std::string>, db::Value>> aliquotas;
    // The single copy (Forma::Especifica) would find nothing to write in the header.
    bool cabecalhoDaEspecifica = false;
    bool algo() const {
        return !cabecalho.empty() || venda || std::ranges::find(filhas, true) != filhas.end() || !aliquotas.empty();
    }
};
// `sonda` reads the destination. `filhasInteiras`: the rows hanging on the order are known to be
// there whole; only the header is read.
Falta OQueFalta(const Fonte& f, db::Query& sonda, bool filhasInteiras = false);

// The destination's header row of an order, read with others: its values by column name.
class CabecalhoLido {
public:
    using Nomes = std::map<std::string, std::size_t, std::less<>>;  // upper-case name -> place
    CabecalhoLido(std::shared_ptr<const Nomes> nomes, std::vector<db::Value> valores)
        : nomes_(std::move(nomes)), valores_(std::move(valores)) {}
    // The columns of `q` from field `de` on, for the rows it gives.
    static std::shared_ptr<const Nomes> NomesDe(db::Query& q, std::size_t de);
    // The current row of `q` from field `de` on.
    static CabecalhoLido Da(db::Query& q, const std::shared_ptr<const Nomes>& nomes, std::size_t de);
    // None: no such column.
    const db::Value* campo(std::string_view nome) const;

private:
    std::shared_ptr<const Nomes> nomes_;
    std::vector<db::Value> valores_;
};
// What OQueFalta would find for an order whose destination header and counts (both sides) were
// read ahead: the same answer, or none where OQueFalta would read more than that (which items move
// stock, which items lack the tax-burden rate).
std::optional<Falta> OQueFaltaLido(const Fonte& f, const CabecalhoLido& cabecalho, const Contagem& oficial,
                                   const Contagem& destino, bool filhasInteiras = false);

// Whether the single copy would find nothing to write in the header of the order of `f` just written
// whole by its batch (Lote): told from what the batch wrote, not read again.
bool CabecalhoEscritoDaEspecifica(const Fonte& f);

// The batch that gives a present order what it lacks, into `t`, each row only when the destination
// has not got it: the same statements as Lote, guarded.
void Complemento(const Fonte& f, const Antes& antes, const Falta& falta, Texto& t);

// The record's lines (VendaIdentidade), written through the frame on `q` (the destination's) in the
// transaction open there: the order's own batch stays the text it always was.
void Registra(copiador::Copiador& base, db::Query& q, std::vector<std::string> registro);

}  // namespace talvex::transfer::venda
