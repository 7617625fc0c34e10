// The tab "Mov. Fis." as the main window offers it: its boxes ticked at start, its date edits and
// "&Replicar".
#include "forms/comum/CamposDePeriodo.h"
#include "forms/shell/principal/TFPRIN.h"
#include "forms/vendas/LivrosFiscais.h"
#include "framework/UniUteis.h"
#include "platform/rtl/DateTime.h"

namespace talvex {

void TFPRIN::BitBtnIniciaESFClick() {
    // The six movement boxes of the tab are tested together.
    vcl::CheckBox* caixas[] = {&CheckBoxESFMovEnt,    &CheckBoxESFMovSaida,  &CheckBoxESFMovTranspEnt,
                               &CheckBoxESFTranspSAI, &CheckBoxESFMovFatEnt, &CheckBoxESFMovFatSai};
    bool alguma = false;
    for (vcl::CheckBox* c : caixas) alguma = alguma || c->checked();
    // With no box ticked, the operator is told and nothing is replicated.
    if (!alguma) {
        Dialogos().messageBox(transfer::kNenhumaMovimentacaoESF, "Informação", vcl::MsgIcon::Information);
        return;
    }
    // When both the transport entries and the invoice entries are ticked, the plain entry movement
    // is ticked too; the same holds for exits. For example, with TranspEnt and FatEnt ticked and
    // MovEnt not, MovEnt is set before the run.
    if (CheckBoxESFMovTranspEnt.checked() && CheckBoxESFMovFatEnt.checked() && !CheckBoxESFMovEnt.checked())
        CheckBoxESFMovEnt.setChecked(true);
    if (CheckBoxESFTranspSAI.checked() && CheckBoxESFMovFatSai.checked() && !CheckBoxESFMovSaida.checked())
        CheckBoxESFMovSaida.setChecked(true);
    // The copy context is built only after NovaExecucao, from the settings AjustesDaCopia gives at
    // that moment.
    NovaExecucao();
    copiador::ContextoCopia ctx = ContextoDaCopia(AjustesDaCopia());
    transfer::ReplicaLivrosFiscais(ctx, LabelINfoESF, ProgressBarESF);
}

void TFPRIN::LigaLivrosFiscais() {
    // Every movement box starts ticked, so a first press replicates all six movements.
    for (vcl::CheckBox* c : {&CheckBoxESFMovEnt, &CheckBoxESFMovSaida, &CheckBoxESFMovTranspEnt, &CheckBoxESFTranspSAI,
                             &CheckBoxESFMovFatEnt, &CheckBoxESFMovFatSai})
        c->setChecked(true);
    BitBtnIniciaESF.onClick = [this] { BitBtnIniciaESFClick(); };
    BitBtn2.onClick = [this] { BitBtnFecharClick(); };
    for (vcl::Edit* e : {&EditDtInicioFiscal, &EditDtFinalFiscal}) e->onEnter = [e] { tools::DataPeriodoEnter(*e); };
    // The end date is only checked on exit. The start date's exit below also fills the end date.
    EditDtFinalFiscal.onExit = [this] { tools::DataPeriodoExit(EditDtFinalFiscal, Dialogos()); };
    // A valid start with no end: the end is today.
    EditDtInicioFiscal.onExit = [this] {
        tools::DataPeriodoExit(EditDtInicioFiscal, Dialogos());
        if (EditDtFinalFiscal.text().empty() && DataValida(EditDtInicioFiscal.text(), nullptr, false))
            EditDtFinalFiscal.setText(rtl::DateToStr(rtl::Date()));
    };
}

}  // namespace talvex
