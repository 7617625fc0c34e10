#pragma once
// "Rep Est Mes": the monthly stock of one stock place rebuilt in the contingency database (see
// RepEstMensal.h).
#include "forms/estoque/RepEstMensal.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Form.h"

namespace talvex::tools {

class TFrmRepEstMensal : public vcl::Form {
public:
    TFrmRepEstMensal(ContextoRepEstMensal contexto, vcl::Dialogs& dialogos);

    vcl::Label& LabelAlmox = Poe<vcl::Label>(*this, "LabelAlmox", "Almox", {16, 12, 60, 13});
    vcl::Edit& EditAlmox = Poe<vcl::Edit>(*this, "EditAlmox", "", {16, 28, 50, 21});
    vcl::Label& LabelMesAno = Poe<vcl::Label>(*this, "LabelMesAno", "Mes/Ano:", {84, 12, 80, 13});
    vcl::Edit& EditMes = Poe<vcl::Edit>(*this, "EditMes", "", {84, 28, 36, 21});
    vcl::Edit& EditAno = Poe<vcl::Edit>(*this, "EditAno", "", {124, 28, 56, 21});
    vcl::Button& BitBtn1 = Poe<vcl::Button>(*this, "BitBtn1", "OK", {190, 24, 75, 28});
    vcl::Button& BitBtn2 = Poe<vcl::Button>(*this, "BitBtn2", "&Fechar", {270, 24, 75, 28});
    vcl::Label& cxLabelInfo = Poe<vcl::Label>(*this, "cxLabelInfo", "Aguardando...", {16, 64, 330, 13});
    vcl::ProgressBar& cxProgressBarEst = Poe<vcl::ProgressBar>(*this, "cxProgressBarEst", "", {16, 82, 330, 16});

    // The rebuild of the place, month and year typed. A month, year or place that is no number is
    // refused before anything changes; a failing rebuild changes nothing and reaches the caller.
    void BitBtn1Click();
    // Empty is "001"; the number with three digits.
    void EditAlmoxExit();
    // The number with two digits.
    void EditMesExit();
    void BitBtn2Click() { close(); }

private:
    ContextoRepEstMensal contexto_;
    vcl::Dialogs& dialogos_;
};

}  // namespace talvex::tools
