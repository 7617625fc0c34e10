#pragma once
// The tab "Baixa Manual": by value it hands the period to the receivable write-off copy; otherwise
// it lists the contingency database's open instalments due in the period in the due-documents
// dialog and writes off, in full, every one left marked, one atomic batch per instalment.
#include <string>

#include "forms/copiador/Contexto.h"
#include "forms/copiador/Resultado.h"
#include "platform/db/MemTable.h"
#include "platform/vcl/Controls.h"

namespace talvex::tools {

// The write-off of the run's period (DtInicioBaixa, DtFinalBaixa), by value with BaixaValor, the
// due documents listed in `tabela`. A failure (a batch, the period, the selection) is one run-log
// line and in the result; no success message follows it, and LabelInfoDocs keeps the step it
// stopped at. An automatic run shows no end message.
copiador::ResultadoCopia BaixaManual(copiador::ContextoCopia& ctx, db::MemTable& tabela);

// "&Baixar": the same; a failure of the list reaches the caller.
void BitBtnVerBaixasClick(copiador::ContextoCopia& ctx, db::MemTable& tabela);

}  // namespace talvex::tools
