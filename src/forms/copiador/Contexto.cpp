#include "forms/copiador/Contexto.h"

namespace talvex::copiador {

Componentes::Componentes(db::Database& oficial, db::Database& contingencia, vcl::Dialogs* dialogos)
    : oficial_(oficial),
      contingencia_(contingencia),
      padrao_([this](const std::string& linha) { MemoLogExecucao.lines().add(linha); }),
      dialogos_(dialogos ? *dialogos : padrao_) {
    nomeia();
}

void Componentes::nomeia() {
    for (db::Query* q : {&QueryPesquisa, &QueryTrabalho, &QueryTrabalhoProduto, &QueryCor, &QueryCliente, &QueryForProd,
                         &QueryPrecoOF})
        q->DatabaseName = oficial_.DatabaseName;
    for (db::Query* q : {&QueryContingencia, &QueryContingencia2, &QueryForProdCont, &QueryPrecoFC})
        q->DatabaseName = contingencia_.DatabaseName;
}

ContextoCopia Componentes::contexto(AjustesCopia ajustes, std::function<void()> pump) {
    // The databases' names as they are now: they may have been opened after these were made.
    nomeia();
    return {Bancos{oficial_, contingencia_, QueryPesquisa, QueryTrabalho, QueryTrabalhoProduto, QueryCor, QueryCliente,
                   QueryForProd, QueryPrecoOF, QueryContingencia, QueryContingencia2, QueryForProdCont, QueryPrecoFC},
            Tela{LabelInfoCad, ProgressBarRepCad, ProgressBarSec, LabelInfo, ProgressBarUni, LabelInfoCadP,
                 ProgressBarRepCadP, LabelInfoDocs, ProgressBarInfoDocs, LabelInfoDocsPagar, ProgressBarInfoDocsPagar,
                 MemoLog, MemoLogExecucao, dialogos_},
            std::move(ajustes),
            {},
            std::move(pump)};
}


namespace {
// The memory, first forgotten when the destination lost a group since it was learnt.
Execucao& memoria(ContextoCopia& ctx) {
    Execucao& e = *ctx.execucao;
    const unsigned long perdas = ctx.DatabaseContingencia.groupState().losses;
    if (perdas != e.perdasVistas) {
        e.esqueceTudo();
        e.perdasVistas = perdas;
    }
    return e;
}
bool naTransacaoDoFrame(ContextoCopia& ctx) {
    return ctx.execucao->transacoesDoFrame > 0 && ctx.DatabaseContingencia.InTransaction();
}
}  // namespace

void Lembra(ContextoCopia& ctx, const std::string& chave, std::string valor) {
    if (ctx.execucao->passosEmCurso == 0) return;
    Execucao& e = memoria(ctx);
    if (!ctx.DatabaseContingencia.InTransaction())
        e.lembrancas[chave] = std::move(valor);
    else if (naTransacaoDoFrame(ctx))
        e.pendentes[chave] = std::move(valor);
}

std::optional<std::string> Lembrado(ContextoCopia& ctx, const std::string& chave) {
    if (ctx.execucao->passosEmCurso == 0) return std::nullopt;
    Execucao& e = memoria(ctx);
    if (naTransacaoDoFrame(ctx))
        if (const auto it = e.pendentes.find(chave); it != e.pendentes.end()) return it->second;
    if (const auto it = e.lembrancas.find(chave); it != e.lembrancas.end()) return it->second;
    return std::nullopt;
}

void Esquece(ContextoCopia& ctx, const std::string& chave) {
    ctx.execucao->lembrancas.erase(chave);
    ctx.execucao->pendentes.erase(chave);
}

std::string ChaveLembrada(std::initializer_list<std::string_view> partes) {
    std::string k;
    for (std::string_view p : partes) {
        k += p;
        k += '\x1f';
    }
    return k;
}

}  // namespace talvex::copiador
