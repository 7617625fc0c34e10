#pragma once
// The tab "Atual. Preço": every product of one entry invoice re-priced in the official database
// (its cost plus a percentage, the cents set to 90, the minimum prices below it) and, on request,
// its fiscal description in the contingency database cut to the description's first word.
#include <string>

#include "platform/db/Query.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Dialogs.h"

namespace talvex::tools {

struct ContextoAjustePreco {
    db::Query& QueryTrabalho;      // official: the invoice and its items
    db::Query& QueryPesquisa;      // official: the price rows
    db::Query& QueryPesquisaCont;  // contingency: the fiscal descriptions
    vcl::Edit& EditSerieNF;
    vcl::Edit& EditNumeroNF;
    vcl::Edit& EditFornecedor;
    vcl::CurrencyEdit& CurrencyEditAjustePreco;
    vcl::CurrencyEdit& CurrencyEditPercMinimo;
    vcl::CurrencyEdit& CurrencyEditPercMinimoLIb;
    vcl::CheckBox& CheckBoxAlteraPreco;
    vcl::CheckBox& CheckBoxAlterarDescFisc;
    vcl::Dialogs& Dialogos;
    std::string Empresa;          // SisCodEmpresa: the invoice and the prices
    std::string EmpresaDestino;   // SisCodEmpresaDestino: the descriptions
    std::string TabelaPreco;      // the configured default price table
    bool DesabilitarTrigger = true;
    std::string SisUsuarioBD;
};

// "&Ajustar". An error stops at the item it met (the items before keep their new prices) and
// reaches the caller; no success message then.
void BitBtn4Click(ContextoAjustePreco& c);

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
