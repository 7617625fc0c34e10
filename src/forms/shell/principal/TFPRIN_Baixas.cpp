// The tabs "Baixa Manual" and "Baixa Manual Pagar" as the main window offers them.
#include "forms/comum/CamposDePeriodo.h"
#include "forms/financeiro/baixas/BaixaManual.h"
#include "forms/financeiro/baixas/BaixaManualPagar.h"
#include "forms/shell/principal/TFPRIN.h"

namespace talvex {

// Each press calls NovaExecucao first, then builds a copy context from AjustesDaCopia and hands
// it, with the overdue-documents query, to the tools routine.
void TFPRIN::BitBtnVerBaixasClick() {
    NovaExecucao();
    copiador::ContextoCopia ctx = ContextoDaCopia(AjustesDaCopia());
    tools::BitBtnVerBaixasClick(ctx, *SQLMemQueryDocVencido);
}

// Same path as the receivables view, but through the payables routine and the same query.
void TFPRIN::BitBtnVerBaixasPagarClick() {
    NovaExecucao();
    copiador::ContextoCopia ctx = ContextoDaCopia(AjustesDaCopia());
    tools::BitBtnVerBaixasPagarClick(ctx, *SQLMemQueryDocVencido);
}

void TFPRIN::LigaBaixaManual() {
    BitBtnVerBaixas.onClick = [this] { BitBtnVerBaixasClick(); };
    BitBtnVerBaixasPagar.onClick = [this] { BitBtnVerBaixasPagarClick(); };
    for (vcl::Button* b : {&BitBtn3, &BitBtn16}) b->onClick = [this] { BitBtnFecharClick(); };
    // Both boxes are hidden but still run the all-companies handler if clicked in code.
    for (vcl::CheckBox* c : {&CheckBox1, &CheckBox2}) {
        c->hide();
        c->onClick = [this] { CheckBoxTodasasEmpresasClick(); };
    }
    for (vcl::Edit* e : {&EditDtInicioBaixa, &EditDtFinalBaixa, &EditDtInicioBaixaPagar, &EditDtFinalBaixaPagar}) {
        // Each lambda captures its own edit's pointer, so all four share one pair of period
        // handlers.
        e->onEnter = [e] { tools::DataPeriodoEnter(*e); };
        e->onExit = [this, e] { tools::DataPeriodoExit(*e, Dialogos()); };
    }
}

}  // namespace talvex
