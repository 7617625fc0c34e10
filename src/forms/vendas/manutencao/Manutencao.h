#pragma once
// The sales maintenance of the tab "Manutenção": one order of the contingency database (company
// SisCodEmpresaDestino) eliminated with everything that hangs on it, marked cancelled, its items
// altered, or its header altered. What leaves the sale gives its quantity back to the official
// database's stock (company SisCodEmpresa, stock place Almox).
//
// Each operation is one record on the copier frame: the contingency batches (with the trigger
// switch) in one transaction, the official stock returns in one transaction of the official
// database, committed right after the contingency's. Stock goes back once: only for an item and an
// order not cancelled before, decided from what the contingency database holds inside the
// transaction, so a second press or a rerun after a failure returns nothing twice.
#include <memory>
#include <optional>
#include <string>

#include "forms/copiador/Contexto.h"
#include "forms/copiador/Resultado.h"
#include "platform/db/MemTable.h"

namespace talvex::tools {

inline constexpr const char* kPassoEliminaVenda = "Elimina venda";
inline constexpr const char* kPassoCancelaVenda = "Cancela venda";
inline constexpr const char* kPassoAlteraItemVenda = "Altera item da venda";
inline constexpr const char* kPassoAlteraVenda = "Altera venda";

// The item table of "Altera Item Ven." (tblAlteraItemVen): Agrupamento, Produto, Cor, Tamanho,
// Descricao, Qtd, Valor, VlrSugerido, Aliquota, BaseCalc, VlrIcms, Totalizador, Canc ("S"/"N"),
// Status, Alterou ("S"/"N").
std::unique_ptr<db::MemTable> NovaTabelaAlteraItemVen();

// Each takes the order number as the tab has it (seven digits). Copied: the order's change is
// written, both databases committed; a failure is a run-log line and a box, and leaves both
// databases as they were.
copiador::ResultadoCopia EliminaVendaEspecifica(copiador::ContextoCopia& ctx, const std::string& Pedido);
copiador::ResultadoCopia CancelaVendaEspecifica(copiador::ContextoCopia& ctx, const std::string& Pedido);

// "Ver Items": the order's items into the table (made empty first), with `TrazendoDados` set
// while they are put in; none when the order is not in the contingency database.
void CarregaItensVenda(copiador::ContextoCopia& ctx, const std::string& Pedido, db::MemTable& t, bool& TrazendoDados);
// Every row the operator edited (Alterou "S") written back, an item cancelled now giving its
// quantity back; then the order's totals from the items that are not cancelled. Nothing loaded:
// nothing written.
copiador::ResultadoCopia AlteraItemVenda(copiador::ContextoCopia& ctx, const std::string& Pedido, db::MemTable& t);

// The header fields of "Altera Ven.".
struct DadosVenda {
    std::string DataVenda, SerieECF, NumeroECF, NumeroCOO;  // the date "dd/mm/yyyy"
    double TotalPedido = 0, Base = 0, ValorIcms = 0;
};
std::optional<DadosVenda> CarregaDadosVenda(copiador::ContextoCopia& ctx, const std::string& Pedido);
copiador::ResultadoCopia AlteraDadosVenda(copiador::ContextoCopia& ctx, const std::string& Pedido, const DadosVenda& d);

}  // namespace talvex::tools
