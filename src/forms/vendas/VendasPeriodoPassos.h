#pragma once
// What the period copies of sales share: the movement period as the dates of their selections and
// the selection of a period's sales.
#include <string>
#include <utility>

#include "forms/copiador/Ajustes.h"
#include "platform/db/Query.h"
#include "platform/db/Value.h"

namespace talvex::transfer::vendas {

// Inicio and Fim as dates, both days included; a text that is no date is an error naming it.
std::pair<db::Value, db::Value> Periodo(const copiador::AjustesCopia& a);

// The text of `q` with EMPRESA := `empresa` and DtIni, DtFim := the period's days, inlined.
void PoePeriodo(db::Query& q, const std::string& empresa, const copiador::AjustesCopia& a);

// The sales of the period of `empresa` on `q` (inlined, not opened): the order selection of the
// single order copy, not proposals, not cancelled, with an invoice or an NFC-e (`cupom` false) or
// with a fiscal printer's coupon (`cupom` true), in order number order.
void Selecao(db::Query& q, const std::string& empresa, const copiador::AjustesCopia& a, bool cupom);
// The same sales from order `desde` on, with `colunas` as the select list: a block of them read
// ahead (venda::VendasLidas).
void SelecaoDoBloco(db::Query& q, const std::string& empresa, const copiador::AjustesCopia& a, bool cupom,
                    const std::string& colunas, const std::string& desde);

}  // namespace talvex::transfer::vendas
