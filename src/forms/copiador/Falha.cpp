/*
 * Records one copy failure by counting it in the result and writing one log line. The line is the
 * channel's own lines, the MemoLog prefixed line, or the frame's line in MemoLogExecucao. A
 * Mensagem channel also shows a box.
 */
#include "forms/copiador/Falha.h"

#include "platform/db/Connection.h"

namespace talvex::copiador {

std::string TextoDoErro() { return db::currentErrorText(); }

void RegistraFalha(ContextoCopia& ctx, const Falha& canal, const std::string& passo, const std::string& registro,
                   const std::string& erro, ResultadoCopia& r) {
    r.falhou(erro);
    std::vector<std::string> proprias;
    if (canal.linhas) {
        try {
            // A throwing line builder must not lose the failure: its lines are dropped, so the
            // fallback line below is written instead.
            proprias = canal.linhas(registro, erro);
        } catch (...) {
            proprias.clear();  // the frame's line says it instead
        }
    }
    if (!proprias.empty())
        LogaJuntas(ctx.MemoLog, std::move(proprias));
    else if (canal.memo)
        Loga(ctx.MemoLog, canal.prefixoMemo + registro + ": " + erro);
    else
        Loga(ctx.MemoLogExecucao, passo + " - " + registro + ": " + erro);
    if (canal.canal == CanalFalha::Mensagem) ctx.Dialogos.messageBox(canal.prefixo + erro, canal.legenda, canal.icone);
}

void Loga(vcl::Memo& memo, std::string linha) { memo.lines().add(std::move(linha)); }

void LogaJuntas(vcl::Memo& memo, std::vector<std::string> linhas) {
    if (linhas.empty()) return;
    memo.lines().beginUpdate();
    for (auto& l : linhas) memo.lines().add(std::move(l));
    memo.lines().endUpdate();
}

}  // namespace talvex::copiador
