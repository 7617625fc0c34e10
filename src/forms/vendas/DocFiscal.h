#pragma once
// The fiscal-printer records that hang on sales: the Z reductions with their totalizers, and the
// documents issued for an order (TBVENPEDIDO_DOC_FISCAL), each copied once into the contingency
// database.
#include <string>

#include "forms/copiador/Contexto.h"
#include "forms/copiador/Resultado.h"
#include "platform/db/Query.h"

namespace talvex::transfer {

inline constexpr const char* kTracoReducao = "VEXFCLogDadosPAFEcf.txt";
inline constexpr const char* kTracoDocFiscal = "VEXFCLogMovDocFiscal.txt";
inline constexpr const char* kPrefixoDocFiscal = "Erro no processando docfiscal : ";

// The one reduction an order names, with its totalizers, in one batch written whole or not at all
// when the destination company lacks it. A totalizer whose identifier the destination company
// uses already takes that company's highest plus one. A failure is one run-log line.
copiador::ResultadoCopia CopiaReducaoZ(copiador::ContextoCopia& ctx, const std::string& pEmpresa, long long id);

// `ReducaoEspecifica` not 0: CopiaReducaoZ. 0: every reduction printed in the movement period
// (Inicio to Fim), one step of ProgressBarUni each; an order of a reduction copied now that the
// destination holds without a reduction gets it. Each failure is one run-log line and the next
// reduction goes on.
copiador::ResultadoCopia VerificaDadosPAFECF(copiador::ContextoCopia& ctx, const std::string& pEmpresa,
                                             long long ReducaoEspecifica);

// The fiscal-document rows of one order (`pPedido`) or of the movement period's documents (empty;
// one step of ProgressBarUni each), each after its order (copied with its own number when
// missing). A row is written when the destination lacks it (same order, kind and moment), under
// its own identifier unless the destination company uses it, then under the company's highest
// plus one. The rows of an order that could not be copied are left out, each a failure (the order's
// copy says why, once) and the copy goes on; any other failure ends the copy: its line goes to
// MemoLog (kPrefixoDocFiscal) and the run log. An official database without the table is a failure too.
copiador::ResultadoCopia VerificaMovDocFisal(copiador::ContextoCopia& ctx, const std::string& pEmpresa,
                                             const std::string& pPedido);

// The official reads of the copies above, on `q` (not opened), for what reads them a block at a time:
// one reduction, its totalizers, and one order's fiscal-document rows.
void PoeReducao(db::Query& q, const std::string& empresa, long long id);
void PoeTotaisDaReducao(db::Query& q, const std::string& empresa, const db::Value& id);
void PoeDocFiscalDoPedido(db::Query& q, const std::string& empresa, const std::string& pedido);

}  // namespace talvex::transfer
