#pragma once
// Where a coupon file goes once its order is decided. A file is never lost: it leaves the folder
// of files to process only once it is whole in its target, a name the target already uses is
// never replaced (the file takes a free one, said in the run log), a name too long for the target
// is cut to one that fits (said too), and every error file is kept. Names reach the run log with
// their control characters written out: one line each.
#include <string>

#include "forms/cupom/arquivo/PastasCupom.h"
#include "platform/vcl/Controls.h"

namespace talvex::cupom {

struct SaidaCupom {
    const PastasCupom& Pastas;
    bool MoveArquivos;        // set by the reprocess loop run by hand
    bool ExecucaoAutomatica;  // the program's mode
    vcl::Memo& MemoLogExecucao;
};

// The order is in the contingency database: with MoveArquivos the file goes to DirProcessados.
void ArquivoGravado(const SaidaCupom& s, const std::string& nome);

// The order was not written (or the file is no coupon file): by hand the file goes to
// DirNaoProcessados; otherwise it stays and a copy goes to DirNaoProcessadosUni when that folder
// exists. The message is the only line of an error file in DirNaoProcessados, "PV" + order +
// "_Erro.txt" ("_para_uni_Erro.txt" without MoveArquivos; the file's own name stands for the
// order when it has none), and, with `linhaNoLog`, a run-log line after the file's name (a writer's
// failure has had its line from the copier frame).
void ArquivoFalhou(const SaidaCupom& s, const std::string& nome, const std::string& pedido, const std::string& mensagem,
                   bool linhaNoLog = true);

}  // namespace talvex::cupom
