#pragma once
// The fiscal books of a period copied into the contingency database (tab "Mov. Fis."): the entry
// documents with their items and, as ticked, their transport rows, freight totals and invoices with
// the instalments of every invoice; the exit documents with their items and, as ticked, their
// transport and invoices, the Z reduction of a fiscal printer's exit and the order of an exit that
// comes from one (copied under a number of the contingency database, which the document then
// carries). Each document is written in a transaction of its own; the exit's identifier is the
// contingency database's own, read back by the document's key inside that transaction. A document
// that fails is one line of Logs/ErroEntradaESF.txt (and of the run log) and the next is copied.
#include <string>

#include "forms/copiador/Contexto.h"
#include "forms/copiador/Resultado.h"

namespace talvex::transfer {

inline constexpr const char* kArquivoErroESF = "ErroEntradaESF.txt";
inline constexpr const char* kAvisoErroESF =
    "Houve erro ao rodar a movimentacao de ent esf. Arquivo com erro criado no diretorio Logs.";
inline constexpr const char* kNenhumaMovimentacaoESF = "Pelo menos uma movimentação deve ser informada!";

// The documents dated DtI to DtF ("dd/mm/yyyy", both days included) of the company EmpresaOrigem,
// written under SisCodEmpresaDestino; `Pg` steps once per document. `acrescenta`: the error file
// keeps the lines an earlier copy of the same run wrote.
copiador::ResultadoCopia ReplicaEntradaESF(copiador::ContextoCopia& ctx, const std::string& DtI,
                                           const std::string& DtF, vcl::ProgressBar* Pg, bool acrescenta = false);
copiador::ResultadoCopia ReplicaSaidaESF(copiador::ContextoCopia& ctx, const std::string& DtI, const std::string& DtF,
                                         vcl::ProgressBar* Pg, bool acrescenta = false);

// "&Replicar" of the tab with the ticks of the snapshot (the window has ticked a movement box that
// its transport and invoice boxes ask for): the entries, then the exits, the captions on `rotulo`;
// it ends on "Replicado com SUCESSO" only when neither copy failed.
copiador::ResultadoCopia ReplicaLivrosFiscais(copiador::ContextoCopia& ctx, vcl::Label& rotulo, vcl::ProgressBar& Pg);

}  // namespace talvex::transfer
