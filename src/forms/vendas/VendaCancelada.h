#pragma once
// A sale cancelled in the official database ends cancelled in the contingency database too, without
// its receivables and stock movements. It switches no triggers and saves no text.
#include <string>

#include "forms/copiador/Contexto.h"
#include "forms/copiador/Resultado.h"

namespace talvex::transfer {

inline constexpr const char* kPrefixoVendaCancelada = "Erro no processando de vendas com N.F. : ";

// The company's cancelled sales with a document (coupon, invoice, NFC-e or a voided number) sold in
// the movement period (Inicio to Fim), one step of ProgressBarUni each. A sale the contingency
// database lacks is copied first under its own number. Its receivables (write-offs, instalments,
// origins), its status and the stock movements of its items change in one transaction: all or
// nothing. A failing sale is one run-log line and one MemoLog line (kPrefixoVendaCancelada) and stays
// as it was; the next sale goes on. Copied: sales the destination held uncancelled (or lacked).
copiador::ResultadoCopia VerificaVendaCancelada(copiador::ContextoCopia& ctx, const std::string& pEmpresa);

}  // namespace talvex::transfer
