#pragma once
// The tab "Baixa Manual Pagar": the contingency database's open payable instalments due in the
// period listed in the due-documents dialog, and every one left marked written off in full on the
// date the dialog gives it, one atomic batch each: captured and authorised, paid, its form of
// payment, the instalment closed.
#include "forms/copiador/Contexto.h"
#include "forms/copiador/Lote.h"
#include "forms/copiador/Resultado.h"
#include "platform/db/MemTable.h"

namespace talvex::tools {

// The write-off of the period DtInicioBaixaPagar..DtFinalBaixaPagar, the instalments listed in
// `tabela`. A failure (a batch, the period, the selection) is one run-log line and in the result;
// no success message follows it.
copiador::ResultadoCopia BaixaManualPagar(copiador::ContextoCopia& ctx, db::MemTable& tabela);

// "&Baixar": the same; a failure reaches the caller too.
void BitBtnVerBaixasPagarClick(copiador::ContextoCopia& ctx, db::MemTable& tabela);

// The batch of the table's marked row `r`: every date it writes is the row's "Data a Baixar".
void LoteBaixaPagar(copiador::Lote& l, const copiador::AjustesCopia& a, const db::DataSet& t, int r);

}  // namespace talvex::tools
