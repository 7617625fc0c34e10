/*
 * Builds copy contexts over two open databases without the main window. Each official query is
 * bound to the official database's name and each contingency query to the contingency database's.
 * Without caller dialogs, boxes go to headless dialogs that write their text to MemoLogExecucao.
 * `contexto` hands out references to these members, so a Componentes must outlive every context it
 * returns.
 */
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
    // MudaRegistro is left empty here, so `probe` does nothing. ConfigIni stays null and each
    // context gets a fresh Execucao.
    return {Bancos{oficial_, contingencia_, QueryPesquisa, QueryTrabalho, QueryTrabalhoProduto, QueryCor, QueryCliente,
                   QueryForProd, QueryPrecoOF, QueryContingencia, QueryContingencia2, QueryForProdCont, QueryPrecoFC},
            Tela{LabelInfoCad, ProgressBarRepCad, ProgressBarSec, LabelInfo, ProgressBarUni, LabelInfoCadP,
                 ProgressBarRepCadP, LabelInfoDocs, ProgressBarInfoDocs, LabelInfoDocsPagar, ProgressBarInfoDocsPagar,
                 MemoLog, MemoLogExecucao, dialogos_},
            std::move(ajustes),
            {},
            std::move(pump)};
}

}  // namespace talvex::copiador
