#pragma once
// A stock entry cancelled in the official database leaves the contingency database with its items and
// their stock movements. It switches no triggers and saves no text.
#include <string>

#include "forms/copiador/Contexto.h"
#include "forms/copiador/Resultado.h"

namespace talvex::transfer {

inline constexpr const char* kPrefixoEntradaCancelada = "Erro no processando de entradas canceladas : ";

// The company's stock entries cancelled and typed in the movement period, each removed from the
// destination company with its items and their stock movements, all in one transaction: a failure
// (one run-log line, one MemoLog line kPrefixoEntradaCancelada) leaves every entry as it was.
// Copied: entries the destination held; skipped: those it did not.
copiador::ResultadoCopia VerificaEntradaCancelada(copiador::ContextoCopia& ctx, const std::string& pEmpresa);

}  // namespace talvex::transfer
