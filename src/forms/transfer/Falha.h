#pragma once
// How a copier reports a failure. Every failure writes one run-log line naming the step, the
// table or record and the database's own text; the channel the copier names may add a box.
#include <string>

#include "forms/transfer/ContextoCopia.h"
#include "forms/transfer/Resultado.h"

namespace talvex::transfer {

enum class CanalFalha {
    LogExecucao,  // the run-log line alone
    Mensagem,     // the line and a "Validação" box: prefixo + the error's text
};

struct Falha {
    CanalFalha canal = CanalFalha::LogExecucao;
    std::string prefixo;  // put before the error's text in the box
    std::string legenda = "Validação";  // the box's caption; empty: the application's title
    vcl::MsgIcon icone = vcl::MsgIcon::Information;
};

// The current exception's text; call from inside a catch block.
std::string TextoDoErro();

// "<passo> - <registro>: <erro>" into the run log, the box of the channel, and the count.
void RegistraFalha(ContextoCopia& ctx, const Falha& canal, const std::string& passo, const std::string& registro,
                   const std::string& erro, ResultadoCopia& r);

// A run-log line.
void Loga(vcl::Memo& memo, std::string linha);

}  // namespace talvex::transfer
