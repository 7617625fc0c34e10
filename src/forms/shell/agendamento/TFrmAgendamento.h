#pragma once
// "Configuração agendamento": the schedule of the automatic run. "OK" writes it to Config.ini; the
// running program keeps the schedule it read at start-up, the new one counts from the next start.
#include "forms/settings/ConfigIni.h"
#include "platform/ini/IniFile.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Form.h"

namespace talvex {

class TFrmAgendamento : public vcl::Form {
public:
    // `configuracao`: what Config.ini held at start-up, shown at every show; `configIni`: the file
    // "OK" writes; `dialogos`: where its boxes go.
    TFrmAgendamento(const ConfiguracaoInicial& configuracao, ini::IniFile& configIni, vcl::Dialogs& dialogos);

    vcl::CheckBox& CheckBoxHabilitaAgendamento = Poe<vcl::CheckBox>(*this, "CheckBoxHabilitaAgendamento", "Habilitar agendamento?", {8, 8, 200, 17});
    vcl::GroupBox& GroupBoxTipoAgendamento = Poe<vcl::GroupBox>(*this, "GroupBoxTipoAgendamento", "Tipo do agendamento:", {8, 30, 280, 46});
    vcl::ComboBox& ComboBoxTipoAgendamento = Poe<vcl::ComboBox>(GroupBoxTipoAgendamento, "ComboBoxTipoAgendamento", "", {8, 16, 264, 21});

    // The three option groups lie in the same place; the type shows one of them.
    vcl::GroupBox& GroupBoxUmaVez = Poe<vcl::GroupBox>(*this, "GroupBoxUmaVez", "Opções:", {8, 80, 280, 64});
    vcl::Label& LabelHorasMinutos = Poe<vcl::Label>(GroupBoxUmaVez, "LabelHorasMinutos", "Horas e minutos", {8, 16, 160, 13});
    vcl::ComboBox& ComboBoxHora = Poe<vcl::ComboBox>(GroupBoxUmaVez, "ComboBoxHora", "", {8, 32, 50, 21});
    vcl::ComboBox& ComboBoxMinutos = Poe<vcl::ComboBox>(GroupBoxUmaVez, "ComboBoxMinutos", "", {64, 32, 50, 21});

    vcl::GroupBox& GroupBoxPorHoras = Poe<vcl::GroupBox>(*this, "GroupBoxPorHoras", "Opções:", {8, 80, 280, 64});
    vcl::Label& LabelACadaHoras = Poe<vcl::Label>(GroupBoxPorHoras, "LabelACadaHoras", "a cada", {8, 35, 40, 13});
    vcl::ComboBox& ComboBoxPorHoras = Poe<vcl::ComboBox>(GroupBoxPorHoras, "ComboBoxPorHoras", "", {52, 32, 50, 21});
    vcl::Label& LabelHoras = Poe<vcl::Label>(GroupBoxPorHoras, "LabelHoras", "hora(s)", {108, 35, 60, 13});

    vcl::GroupBox& GroupBoxPorMinutos = Poe<vcl::GroupBox>(*this, "GroupBoxPorMinutos", "Opções:", {8, 80, 280, 64});
    vcl::Label& LabelACadaMinutos = Poe<vcl::Label>(GroupBoxPorMinutos, "LabelACadaMinutos", "a cada", {8, 35, 40, 13});
    vcl::ComboBox& ComboBoxPorMinutos = Poe<vcl::ComboBox>(GroupBoxPorMinutos, "ComboBoxPorMinutos", "", {52, 32, 50, 21});
    vcl::Label& LabelMinutos = Poe<vcl::Label>(GroupBoxPorMinutos, "LabelMinutos", "minuto(s)", {108, 35, 60, 13});

    vcl::Button& BitBtn1 = Poe<vcl::Button>(*this, "BitBtn1", "OK", {126, 152, 78, 26});
    vcl::Button& BitBtn2 = Poe<vcl::Button>(*this, "BitBtn2", "&Fechar", {210, 152, 78, 26});

    // Both fill the controls from the settings read at start-up.
    void FormCreate();
    void FormShow();
    // Ticked enables the type and the options, unticked disables them.
    void CheckBoxHabilitaAgendamentoClick();
    // Shows the options of the chosen type and hides the other two.
    void ComboBoxTipoAgendamentoChange();
    // Writes the schedule and closes. When Config.ini cannot be written nothing of it is, the
    // reason is shown in a "Validação" box and the dialog stays open.
    void BitBtn1Click();
    void BitBtn2Click();

    static constexpr const char* MensagemGravado =
        "As opções alteradas estão disponiveis na proxima vez que o replicador for executado!";

private:
    void Preenche();

    const ConfiguracaoInicial& configuracao_;
    ini::IniFile& configIni_;
    vcl::Dialogs& dialogos_;
};

}  // namespace talvex
