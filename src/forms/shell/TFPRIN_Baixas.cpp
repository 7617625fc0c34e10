// The tab "Baixa Manual" as the main window offers it.
#include "forms/shell/TFPRIN.h"
#include "forms/tools/BaixaManual.h"

namespace talvex {

void TFPRIN::BitBtnVerBaixasClick() {
    NovaExecucao();
    copiador::ContextoCopia ctx = ContextoDaCopia(AjustesDaCopia());
    tools::BitBtnVerBaixasClick(ctx, *SQLMemQueryDocVencido);
}

void TFPRIN::LigaBaixaManual() {
    BitBtnVerBaixas.onClick = [this] { BitBtnVerBaixasClick(); };
    BitBtn3.onClick = [this] { BitBtnFecharClick(); };
    for (vcl::Edit* e : {&EditDtInicioBaixa, &EditDtFinalBaixa}) {
        e->onEnter = [e] { tools::DataPeriodoEnter(*e); };
        e->onExit = [this, e] { tools::DataPeriodoExit(*e, Dialogos()); };
    }
}

}  // namespace talvex
