#pragma once
// How a copy reports a failure. Every failure is written once in the run log, naming the step, the
// table or record and the database's own text: as the frame's line ("<passo> - <registro>: <erro>"),
// or, for a copy whose step puts its failures in MemoLog, there in the step's own form. The channel
// may add a box.
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "forms/copiador/Contexto.h"
#include "forms/copiador/Resultado.h"

namespace talvex::copiador {

enum class CanalFalha {
    LogExecucao,  // the run-log line alone
    Mensagem,     // the line and a box: prefixo + the error's text
};

struct Falha {
    CanalFalha canal = CanalFalha::LogExecucao;
    std::string prefixo;                // put before the error's text in the box
    std::string legenda = "Validação";  // the box's caption; empty: the application's title
    vcl::MsgIcon icone = vcl::MsgIcon::Information;
    // Written in MemoLog, in its place among the step's lines, as prefixoMemo + the record + ": " +
    // the error's text, instead of the frame's line.
    bool memo = false;
    std::string prefixoMemo;
    // The step's own lines for a failure, given the record and the error's text, written in MemoLog
    // as one addition instead of any other line; none (an empty list): the line above.
    std::function<std::vector<std::string>(const std::string& registro, const std::string& erro)> linhas;
};

// Thrown by a row whose failure a copy it called has reported already: counted, not logged again.
// `segue`: the next row goes on even in a copy that ends at its first failure (a row that only
// names a record the called copy could not write).
struct FalhaRegistrada : std::runtime_error {
    explicit FalhaRegistrada(const std::string& erro, bool continua = false)
        : std::runtime_error(erro), segue(continua) {}
    bool segue;
};

// Thrown where the record that failed is not the row the copy is on (a row it looked up, a record
// the row needs): the run-log line names `registro`. `semCaixa`: the run log only, whatever the
// copy's channel.
struct FalhaDoRegistro : std::runtime_error {
    FalhaDoRegistro(std::string nome, const std::string& erro, bool soLog = false)
        : std::runtime_error(erro), registro(std::move(nome)), semCaixa(soLog) {}
    std::string registro;
    bool semCaixa;
};

// The current exception's text; call from inside a catch block.
std::string TextoDoErro();

// The failure's line (the channel's own lines in MemoLog, or "<passo> - <registro>: <erro>" in
// MemoLogExecucao), the box of the channel, and the count.
void RegistraFalha(ContextoCopia& ctx, const Falha& canal, const std::string& passo, const std::string& registro,
                   const std::string& erro, ResultadoCopia& r);

// A run-log line.
void Loga(vcl::Memo& memo, std::string linha);
// Lines added to a memo as one addition.
void LogaJuntas(vcl::Memo& memo, std::vector<std::string> linhas);

}  // namespace talvex::copiador
