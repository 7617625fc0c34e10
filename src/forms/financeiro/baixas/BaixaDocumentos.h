#pragma once
// The write-off through the due-documents dialog, shared by the receivable and the payable tabs:
// the open instalments due in the period listed into the dialog's table, the dialog shown, and
// every instalment left marked written off in full, each a copy's row on the frame: its batch
// saved, then written whole or not at all with the triggers on again after every way out.
#include <functional>
#include <string>
#include <vector>

#include "forms/copiador/Contexto.h"
#include "forms/copiador/Lote.h"
#include "forms/copiador/Resultado.h"
#include "platform/db/MemTable.h"
#include "platform/vcl/Controls.h"

namespace talvex::tools {

class TFerDocVencidos;

// What one tab's write-off is: the rest is the dialog path's.
struct BaixaDocumentos {
    std::string passo;       // names the copy in the run log
    std::string documentos;  // the instalments' table: names a failing one
    std::string parte;       // its column of the customer or supplier
    std::string traco;       // Sqls/<traco>: each instalment's batch
    vcl::Label& rotulo;
    vcl::ProgressBar& barra;
    std::string dtInicio, dtFinal;  // the period, "dd/mm/yyyy"
    // The count's and the selection's texts on the contingency database, with :EMPRESA, :DATAINI
    // and :DATAFIM (bound: the destination company and the period's dates).
    std::vector<std::string> contagem, selecao;
    std::function<void(TFerDocVencidos&)> antesDoDialogo;  // its captions
    // The batch of the table's marked row `r`.
    std::function<void(copiador::Lote&, const copiador::AjustesCopia&, const db::DataSet&, int r)> lote;
};

// The list, the dialog and the write-off. A failure (the period, the selection, a batch) is one
// run-log line and in the result; no success message follows it. An automatic run shows no end
// message.
copiador::ResultadoCopia BaixaPelaLista(copiador::ContextoCopia& ctx, db::MemTable& tabela, const BaixaDocumentos& d);

// The end of a press: "Replicado com SUCESSO" unless it failed (the caption keeps the step it
// stopped at), the bar back to 0.
void FimDaBaixa(const copiador::ResultadoCopia& r, vcl::Label& rotulo, vcl::ProgressBar& barra);

// A value of the table as the batches write it: a quoted text, a date 'yyyy/mm/dd' (NULL when
// none), an amount.
std::string TextoSql(const db::Value& v);
std::string DataSql(const db::Value& v);
std::string ValorSql(const db::Value& v);

}  // namespace talvex::tools
