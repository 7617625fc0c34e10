#pragma once
// "Periodo": the period of the state sales report and of the SPED item, with the profile, company
// name and IBGE code the SPED generation would take. "&OK" confirms a valid period; "&Sair" and
// closing the window give up, and the caller then does nothing.
#include "platform/rtl/DateTime.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Form.h"

namespace talvex::tools {

class TFrmPeriodo : public vcl::Form {
public:
    explicit TFrmPeriodo(vcl::Dialogs& dialogos);

    vcl::Label& LabelInicio = Poe<vcl::Label>(*this, "LabelInicio", "Data Início:", {16, 12, 80, 13});
    vcl::Edit& EditInicio = Poe<vcl::Edit>(*this, "EditInicio", "", {16, 28, 100, 21});
    vcl::Label& LabelFim = Poe<vcl::Label>(*this, "LabelFim", "Data Final:", {128, 12, 80, 13});
    vcl::Edit& EditFim = Poe<vcl::Edit>(*this, "EditFim", "", {128, 28, 100, 21});
    vcl::Label& LabelPerfil = Poe<vcl::Label>(*this, "LabelPerfil", "Perfil:", {240, 12, 60, 13});
    vcl::ComboBox& ComboBoxPerfil = Poe<vcl::ComboBox>(*this, "ComboBoxPerfil", "", {240, 28, 100, 21});
    vcl::Label& LabelEmpresa = Poe<vcl::Label>(*this, "LabelEmpresa", "Nome da Empresa", {16, 56, 200, 13});
    vcl::Edit& EditEmpresa = Poe<vcl::Edit>(*this, "EditEmpresa", "", {16, 72, 212, 21});
    vcl::Label& LabelIBGE = Poe<vcl::Label>(*this, "LabelIBGE", "Código IBGE", {240, 56, 100, 13});
    vcl::Edit& EditIBGE = Poe<vcl::Edit>(*this, "EditIBGE", "", {240, 72, 100, 21});
    vcl::Button& BitBtnOK = Poe<vcl::Button>(*this, "BitBtnOK", "&OK", {170, 118, 84, 28});
    vcl::Button& BitBtn5 = Poe<vcl::Button>(*this, "BitBtn5", "&Sair", {260, 118, 84, 28});

    // The date rule of the write-off periods, and: leaving a valid start date with no end date
    // puts today's date there; leaving a valid end date checks both and warns when the start is
    // later. The focus stays where it goes.
    void EditInicioEnter();
    void EditFimEnter();
    void EditInicioExit();
    void EditFimExit();
    // Closes with mrOk only for a valid period; otherwise says why and stays open.
    void BitBtnOKClick();
    void BitBtn5Click() { setModalResult(vcl::mrCancel); }

    // After "&OK": the two dates.
    rtl::TDateTime Inicio() const;
    rtl::TDateTime Fim() const;

    static constexpr const char* MensagemInicioMaior = "A Data Inicial não pode ser maior do que a Data Final!!!";

private:
    // Both dates valid (the message of an invalid one shown) and in order (the warning shown).
    bool PeriodoValido();
    vcl::Dialogs& dialogos_;
};

}  // namespace talvex::tools
