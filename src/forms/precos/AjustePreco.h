#pragma once
// The tab "Atual. Preço": every product of one entry invoice re-priced in the official database
// (its cost plus a percentage, the cents set to 90, the minimum prices below it) and, on request,
// its fiscal description in the contingency database cut to the description's first word. Each
// item is a row of a copy on the frame: each batch goes to the database it writes, with that
// database's trigger switch in it, on again after every way out.
#include <string>

#include "forms/copiador/Contexto.h"
#include "forms/copiador/Lote.h"
#include "platform/vcl/Controls.h"

namespace talvex::tools {

struct ContextoAjustePreco {
    // The databases (QueryTrabalho and QueryPesquisa read the invoice and the price rows), the
    // run's snapshot (SisCodEmpresa: the invoice and the prices; SisCodEmpresaDestino: the
    // descriptions; the trigger user and setting) and the boxes.
    copiador::ContextoCopia& copia;
    vcl::Edit& EditSerieNF;
    vcl::Edit& EditNumeroNF;
    vcl::Edit& EditFornecedor;
    vcl::CurrencyEdit& CurrencyEditAjustePreco;
    vcl::CurrencyEdit& CurrencyEditPercMinimo;
    vcl::CurrencyEdit& CurrencyEditPercMinimoLIb;
    vcl::CheckBox& CheckBoxAlteraPreco;
    vcl::CheckBox& CheckBoxAlterarDescFisc;
    std::string TabelaPreco;  // the configured default price table
};

// "&Ajustar". A failing item is one run-log line and stops there (the items before keep their new
// prices); the error then reaches the caller, and no success message follows.
void BitBtn4Click(ContextoAjustePreco& c);

// The official database's batch of one values row: the sale price (its cents 90) and the minimums
// derived with the two percentages.
void LotePreco(copiador::Lote& l, double preco, double percMinimo, double percMinimoLib, long long idTabPrecoValores);
// The contingency database's batch of one product's fiscal description.
void LoteDescricaoFiscal(copiador::Lote& l, const std::string& descricao, const std::string& empresa,
                         const db::Value& produto);

// Cost plus the percentage (rounded to cents), then the cents set to 90: 123.45 and 123.00 both
// give 123.90.
double PrecoAjustado(double custo, double percentual);
// The price less the percentage of it, rounded to cents.
double PrecoMinimo(double preco, double percentual);
// The description's first word (the whole trimmed text when it has no blank).
std::string DescricaoFiscalCurta(const std::string& descricao);

// The invoice-number and supplier edits: digits only; on leaving, a text is zero-filled to 9 and 6.
void EditNumeroNFExit(vcl::Edit& e);
void EditFornecedorExit(vcl::Edit& e);

}  // namespace talvex::tools
