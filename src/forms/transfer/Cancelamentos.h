#pragma once
// The cancellations of the movement period carried into the contingency database: a sale cancelled
// in the official database ends cancelled there too, without its receivables and stock movements;
// a cancelled stock entry goes with its items and their stock movements. Neither switches triggers
// or saves its text.
#include <string>

#include "forms/copiador/Contexto.h"
#include "forms/copiador/Resultado.h"

namespace talvex::transfer {

inline constexpr const char* kPrefixoVendaCancelada = "Erro no processando de vendas com N.F. : ";
inline constexpr const char* kPrefixoEntradaCancelada = "Erro no processando de entradas canceladas : ";

// The company's cancelled sales with a document (coupon, invoice, NFC-e or a voided number) sold in
// the movement period (Inicio to Fim), one step of ProgressBarUni each. A sale the contingency
// database lacks is copied first under its own number. Its receivables (write-offs, instalments,
// origins), its status and the stock movements of its items change in one transaction: all or
// nothing. A failing sale is one run-log line and one MemoLog line (kPrefixoVendaCancelada) and stays
// as it was; the next sale goes on. Copied: sales the destination held uncancelled (or lacked).
copiador::ResultadoCopia VerificaVendaCancelada(copiador::ContextoCopia& ctx, const std::string& pEmpresa);

// The company's stock entries cancelled and typed in the movement period, each removed from the
// destination company with its items and their stock movements, all in one transaction: a failure
// (one run-log line, one MemoLog line kPrefixoEntradaCancelada) leaves every entry as it was.
// Copied: entries the destination held; skipped: those it did not.
copiador::ResultadoCopia VerificaEntradaCancelada(copiador::ContextoCopia& ctx, const std::string& pEmpresa);

}  // namespace talvex::transfer
