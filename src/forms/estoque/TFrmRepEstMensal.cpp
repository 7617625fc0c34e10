/*
 * A dialog that takes a stock place, month and year, pads and checks them, and runs
 * ReprocessaEstoqueMensal with its own label and bar. It reports success in a message box and sets
 * the label and bar back to waiting both after success and after a failure.
 */
#include "forms/estoque/TFrmRepEstMensal.h"

#include "framework/UniUteis.h"
#include "platform/rtl/FloatText.h"

namespace talvex::tools {

TFrmRepEstMensal::TFrmRepEstMensal(ContextoRepEstMensal contexto, vcl::Dialogs& dialogos)
    : contexto_(std::move(contexto)), dialogos_(dialogos) {
    setName("FrmRepEstMensal");
    setCaption("Rep Est Mes");
    setBorderStyle(vcl::BorderStyle::Dialog);
    setPosition(vcl::FormPosition::ScreenCenter);
    setClientWidth(362);
    setClientHeight(112);
    EditAlmox.setMaxLength(3);
    EditMes.setMaxLength(2);
    EditAno.setMaxLength(4);
    EditAlmox.onExit = [this] { EditAlmoxExit(); };
    EditMes.onExit = [this] { EditMesExit(); };
    BitBtn1.onClick = [this] { BitBtn1Click(); };
    BitBtn2.onClick = [this] { BitBtn2Click(); };
    doCreate();
}

void TFrmRepEstMensal::EditAlmoxExit() {
    if (EditAlmox.text().empty()) EditAlmox.setText("001");
    // Text that is not a number is left as typed: "12" becomes "012", while "abc" stays and is
    // refused by BitBtn1Click.
    if (const auto n = rtl::TryStrToInt(EditAlmox.text())) EditAlmox.setText(StrZero(static_cast<double>(*n), 3, 0));
}

void TFrmRepEstMensal::EditMesExit() {
    // An empty month stays empty, so the click refuses it.
    if (EditMes.text().empty()) return;
    if (const auto n = rtl::TryStrToInt(EditMes.text())) EditMes.setText(StrZero(static_cast<double>(*n), 2, 0));
}

void TFrmRepEstMensal::BitBtn1Click() {
    // Both are run again because the click can come without an edit losing focus. This way the
    // text passed on is always padded, so month "3" goes on as "03".
    EditAlmoxExit();
    EditMesExit();
    const auto almox = rtl::TryStrToInt(EditAlmox.text());
    const auto mes = rtl::TryStrToInt(EditMes.text());
    const auto ano = rtl::TryStrToInt(EditAno.text());
    // The month range 1 to 12 keeps EncodeDate and DaysInMonth valid. The year range makes the
    // four-digit padding exact.
    if (!almox || *almox < 0 || !mes || *mes < 1 || *mes > 12 || !ano || *ano < 1900 || *ano > 9999) {
        dialogos_.messageBox("Informe o almoxarifado, o mês (1 a 12) e o ano com 4 dígitos!", "Validação",
                             vcl::MsgIcon::Warning);
        return;
    }
    auto espera = [this] {
        cxLabelInfo.setCaption("Aguardando...");
        cxProgressBarEst.setMax(0);
        cxProgressBarEst.setPosition(0);
    };
    try {
        ReprocessaEstoqueMensal(contexto_, EditAlmox.text(), EditMes.text(), StrZero(static_cast<double>(*ano), 4, 0),
                                cxLabelInfo, cxProgressBarEst);
    } catch (...) {
        // The caption and bar are reset on failure too, and the exception is rethrown unchanged to
        // the caller.
        espera();
        throw;
    }
    dialogos_.messageBox("Reprocessa realizado com sucesso!", "Informação", vcl::MsgIcon::Information);
    EditMes.setFocus();
    espera();
}

}  // namespace talvex::tools
