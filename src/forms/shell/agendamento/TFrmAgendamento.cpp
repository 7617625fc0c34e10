/*
 * Holds the schedule dialog. The constructor fills each list and wires the handlers, and Preenche
 * copies the start-up settings into the controls on create and on every show. The checkbox and
 * type handlers keep which option group is visible and enabled in step with the controls. "OK"
 * maps the chosen type back to the four keys of the [Inicial] section and writes them in one call.
 */
#include "forms/shell/agendamento/TFrmAgendamento.h"

#include <string>

namespace talvex {

namespace {

void Itens(vcl::ComboBox& lista, std::initializer_list<const char*> itens) {
    // A drop-down list accepts only its own items, so the hour and the steps read back by "OK" are
    // always listed values.
    lista.setStyle(vcl::ComboStyle::DropDownList);
    for (const char* item : itens) lista.items().add(item);
}

// The item equal to the value, else the default item.
void Escolhe(vcl::ComboBox& lista, const std::string& valor, const char* padrao) {
    // When the value is absent, indexOf gives -1 and the default is chosen instead. Example: a
    // stored minute "5" is not among "0", "15", "30" and "45", so "0" is selected.
    const int i = lista.items().indexOf(valor);
    lista.setItemIndex(i >= 0 ? i : lista.items().indexOf(padrao));
}

}  // namespace

TFrmAgendamento::TFrmAgendamento(const ConfiguracaoInicial& configuracao, ini::IniFile& configIni,
                                 vcl::Dialogs& dialogos)
    : configuracao_(configuracao), configIni_(configIni), dialogos_(dialogos) {
    setName("FrmAgendamento");
    setCaption("Configuração agendamento");
    setBorderStyle(vcl::BorderStyle::Dialog);
    setPosition(vcl::FormPosition::ScreenCenter);
    setClientWidth(296);
    setClientHeight(186);
    Itens(ComboBoxTipoAgendamento, {"1 vez ao dia", "Varias vezes por hora", "Varias vezes por minutos"});
    Itens(ComboBoxHora, {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12",
                         "13", "14", "15", "16", "17", "18", "19", "20", "21", "22", "23", "24"});
    Itens(ComboBoxMinutos, {"0", "15", "30", "45"});
    Itens(ComboBoxPorHoras, {"1", "2", "3", "4", "5", "6"});
    Itens(ComboBoxPorMinutos, {"10", "15", "20", "30", "60"});
    // Every list starts on its default, so "OK" never writes an empty hour or step for a type
    // other than the one read (the scheduler could not convert it, or would run at every tick).
    ComboBoxHora.setText("19");
    ComboBoxMinutos.setText("0");
    ComboBoxPorHoras.setText("2");
    ComboBoxPorMinutos.setText("60");
    CheckBoxHabilitaAgendamento.onClick = [this] { CheckBoxHabilitaAgendamentoClick(); };
    ComboBoxTipoAgendamento.onChange = [this] { ComboBoxTipoAgendamentoChange(); };
    BitBtn1.onClick = [this] { BitBtn1Click(); };
    BitBtn2.onClick = [this] { BitBtn2Click(); };
    // onCreate must be set before doCreate so that FormCreate, and with it Preenche, runs once
    // during construction.
    onCreate = [this] { FormCreate(); };
    onShow = [this] { FormShow(); };
    doCreate();
}

void TFrmAgendamento::FormCreate() { Preenche(); }
void TFrmAgendamento::FormShow() { Preenche(); }

void TFrmAgendamento::Preenche() {
    const ConfiguracaoInicial& c = configuracao_;
    CheckBoxHabilitaAgendamento.setChecked(c.ExecucaoAutomatica);
    if (c.TipoAgendamento == "1") {
        // The three type indexes are 0 for "1", 1 for "H" and 2 for "M". Any other stored type,
        // including an empty one, shows as minutes.
        ComboBoxTipoAgendamento.setItemIndex(0);
        Escolhe(ComboBoxHora, c.HoraExecucao, "19");
        Escolhe(ComboBoxMinutos, c.MinutoExecucao, "0");
    } else if (c.TipoAgendamento == "H") {
        ComboBoxTipoAgendamento.setItemIndex(1);
        Escolhe(ComboBoxPorHoras, c.HoraExecucao, "2");
    } else {
        ComboBoxTipoAgendamento.setItemIndex(2);
        Escolhe(ComboBoxPorMinutos, c.MinutoExecucao, "60");
    }
    // Visibility is set first; the checkbox handler then enables or disables the controls and
    // recomputes visibility from the same index.
    ComboBoxTipoAgendamentoChange();
    CheckBoxHabilitaAgendamentoClick();
}

void TFrmAgendamento::CheckBoxHabilitaAgendamentoClick() {
    const bool habilitado = CheckBoxHabilitaAgendamento.checked();
    for (vcl::Control* c : std::initializer_list<vcl::Control*>{&ComboBoxTipoAgendamento, &GroupBoxUmaVez,
                                                                &GroupBoxPorHoras, &GroupBoxPorMinutos})
        c->setEnabled(habilitado);
    ComboBoxTipoAgendamentoChange();
}

void TFrmAgendamento::ComboBoxTipoAgendamentoChange() {
    const int tipo = ComboBoxTipoAgendamento.itemIndex();
    GroupBoxUmaVez.setVisible(tipo == 0);
    GroupBoxPorHoras.setVisible(tipo == 1);
    // An index of -1, meaning no selection, shows the minutes group, as type "M" does.
    GroupBoxPorMinutos.setVisible(tipo != 0 && tipo != 1);
}

void TFrmAgendamento::BitBtn1Click() {
    // These defaults are the "M" case: hour "0" and the minute step. The two branches below
    // replace them for the other types.
    std::string tipo = "M", hora = "0", minuto = ComboBoxPorMinutos.text();
    if (ComboBoxTipoAgendamento.itemIndex() == 0) {
        tipo = "1";
        hora = ComboBoxHora.text();
        minuto = ComboBoxMinutos.text();
    } else if (ComboBoxTipoAgendamento.itemIndex() == 1) {
        tipo = "H";
        hora = ComboBoxPorHoras.text();
        // For "H" the minute is written as "0"; AgendamentoDevido reads only the hour for that
        // type.
        minuto = "0";
    }
    // Written before the box, in one rewrite: the box never follows a failed write, and a
    // failure leaves the file as it was.
    try {
        configIni_.WriteStrings("Inicial", {{"ExecucaoAutomatica", CheckBoxHabilitaAgendamento.checked() ? "S" : "N"},
                                            {"TipoAgendamento", tipo},
                                            {"HoraExecucaoAutomatica", hora},
                                            {"MinutoExecucaoAutomatica", minuto}});
    } catch (const ini::IniFileError& e) {
        dialogos_.messageBox(e.what(), "Validação", vcl::MsgIcon::Error);
        return;
    }
    dialogos_.messageBox(MensagemGravado, "Informação", vcl::MsgIcon::Information);
    // A modal dialog ends its loop through the modal result, while a modeless one is closed
    // directly.
    if (modal())
        setModalResult(vcl::mrOk);
    else
        close();
}

void TFrmAgendamento::BitBtn2Click() { close(); }

}  // namespace talvex
