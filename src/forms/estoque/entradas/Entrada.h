#pragma once
// The open stock entries of a period, copied with their items, their instalments and additions
// and, unless they go in as cancelled, the stock movements their items made. Before an entry is
// written its supplier, the products of its items, their supplier links and its payment term are
// made present. An entry already in the contingency database is left alone.
#include <string>

#include "forms/copiador/Contexto.h"
#include "forms/copiador/Resultado.h"

namespace talvex::transfer {

inline constexpr const char* kPrefixoEntrada = "Erro no processando de entradas : ";

// The period is the run's movement period (Inicio, Fim). Each entry is one batch written whole or
// not at all. The first failure ends the copy: its line goes to MemoLog and the run log, by hand
// a box shows it, and the trace TVFCentrada.txt holds the failing batch. A nature of operation
// the contingency database lacks ends the copy before any entry is written. `RepUni` changes
// nothing (every entry has its own batch).
copiador::ResultadoCopia VerificaEntrada(copiador::ContextoCopia& ctx, const std::string& pEmpresa, bool Reprocessando,
                                         bool RepUni, bool RepComoCancelado);

}  // namespace talvex::transfer
