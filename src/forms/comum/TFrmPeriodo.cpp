/*
 * The period dialog. Its edits use the shared period-date handlers, and "&OK" closes with mrOk
 * only after PeriodoValido accepts both dates in order. The caller reads Inicio and Fim, which
 * convert the masked text each time they are called.
 */
#include "forms/comum/TFrmPeriodo.h"

#include "forms/comum/CamposDePeriodo.h"
#include "framework/UniUteis.h"

namespace talvex::tools {

TFrmPeriodo::TFrmPeriodo(vcl::Dialogs& dialogos) : dialogos_(dialogos) {
    setName("FrmPeriodo");
    setCaption("Periodo");
    setBorderStyle(vcl::BorderStyle::Single);
    setPosition(vcl::FormPosition::ScreenCenter);
    setClientWidth(357);
    setClientHeight(158);
    ComboBoxPerfil.setStyle(vcl::ComboStyle::DropDownList);
    // The profile offers A, B and T, with A selected.
    ComboBoxPerfil.items().assign({"A", "B", "T"});
    ComboBoxPerfil.setItemIndex(0);
    // Enter presses "&OK" and Esc presses "&Sair".
    BitBtnOK.setDefault(true);
    BitBtn5.setCancel(true);

    EditInicio.onEnter = [this] { EditInicioEnter(); };
    EditFim.onEnter = [this] { EditFimEnter(); };
    EditInicio.onExit = [this] { EditInicioExit(); };
    EditFim.onExit = [this] { EditFimExit(); };
    BitBtnOK.onClick = [this] { BitBtnOKClick(); };
    BitBtn5.onClick = [this] { BitBtn5Click(); };
    // Called after every handler is wired.
    doCreate();
}

void TFrmPeriodo::EditInicioEnter() { DataPeriodoEnter(EditInicio); }
void TFrmPeriodo::EditFimEnter() { DataPeriodoEnter(EditFim); }

void TFrmPeriodo::EditInicioExit() { DataInicioPeriodoExit(EditInicio, EditFim, dialogos_); }

void TFrmPeriodo::EditFimExit() {
    DataPeriodoExit(EditFim, dialogos_);
    // The silent check (false) keeps the order warning back while the end date is invalid.
    // PeriodoValido's result is not used here, only its messages.
    if (DataValida(EditFim.text(), &EditFim, false)) PeriodoValido();
}

bool TFrmPeriodo::PeriodoValido() {
    for (const vcl::Edit* e : {&EditInicio, &EditFim})
        if (!DataValida(e->text(), e, false)) {
            dialogos_.messageBox("Data inválida", "", vcl::MsgIcon::Warning);
            return false;
        }
    // Equal dates are accepted.
    if (Inicio() <= Fim()) return true;
    dialogos_.messageBox(MensagemInicioMaior, "Aviso", vcl::MsgIcon::Warning);
    return false;
}

void TFrmPeriodo::BitBtnOKClick() {
    if (PeriodoValido()) setModalResult(vcl::mrOk);
}

// Converts the masked text of the edit.
rtl::TDateTime TFrmPeriodo::Inicio() const { return rtl::StrToDate(EditInicio.text()); }
rtl::TDateTime TFrmPeriodo::Fim() const { return rtl::StrToDate(EditFim.text()); }

}  // namespace talvex::tools
