#pragma once
// The fiscal-printer records that hang on sales: the Z reductions with their totalizers, and the
// documents issued for an order (TBVENPEDIDO_DOC_FISCAL), each copied once into the contingency
// database.
#include <string>

#include "forms/transfer/Venda.h"
#include "platform/vcl/Controls.h"

namespace talvex::transfer {

inline constexpr const char* kTracoReducao = "VEXFCLogDadosPAFEcf.txt";
inline constexpr const char* kTracoDocFiscal = "VEXFCLogMovDocFiscal.txt";
inline constexpr const char* kPrefixoDocFiscal = "Erro no processando docfiscal : ";

// The period forms read the movement tab.
struct ContextoDocFiscal {
    ContextoVenda venda;               // the order a fiscal-document row belongs to is copied first
    vcl::Edit& EditInicio;             // the period, "dd/mm/yyyy"
    vcl::Edit& EditFim;
    vcl::ProgressBar& ProgressBarUni;  // one step per reduction or row
    vcl::Memo& MemoLog;                // the fiscal-document step's own line
};

// The one reduction an order names, with its totalizers, in one batch written whole or not at all
// when the destination company lacks it. A totalizer whose identifier the destination company
// uses already takes that company's highest plus one. A failure is one run-log line.
ResultadoCopia CopiaReducaoZ(ContextoCopia& ctx, const std::string& pEmpresa, long long id);

// `ReducaoEspecifica` not 0: CopiaReducaoZ. 0: every reduction printed in the period; an order of
// a reduction copied now that the destination holds without a reduction gets it. Each failure is
// one run-log line and the next reduction goes on.
ResultadoCopia VerificaDadosPAFECF(ContextoDocFiscal& c, const std::string& pEmpresa, long long ReducaoEspecifica);

// The fiscal-document rows of one order (`pPedido`) or of the period's documents (empty), each
// after its order (copied with its own number when missing). A row is written when the destination
// lacks it (same order, kind and moment), under its own identifier unless the destination company
// uses it, then under the company's highest plus one. The first failure ends the copy: its line
// goes to MemoLog (kPrefixoDocFiscal) and the run log. An official database without the table is a
// failure too.
ResultadoCopia VerificaMovDocFisal(ContextoDocFiscal& c, const std::string& pEmpresa, const std::string& pPedido);

}  // namespace talvex::transfer
