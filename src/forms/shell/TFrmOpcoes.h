#pragma once
// "Opções Gerais": the settings the operator may change by hand. They take effect at the next
// start (AtualizaTodasAsTabelas is read again by each price replication).
#include <string>

#include "forms/settings/ConfigIni.h"
#include "platform/ini/IniFile.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Form.h"

namespace talvex {

class TFrmOpcoes : public vcl::Form {
public:
    // `configuracao`: what Config.ini held at start-up; `replicarAlm`: the main window's "Replicar
    // Alm?", shown or not; `configIni`: the file shown and written (none: nothing is written);
    // `dialogos`: where its boxes go.
    TFrmOpcoes(const ConfiguracaoInicial& configuracao, const vcl::CheckBox& replicarAlm, ini::IniFile* configIni,
               vcl::Dialogs& dialogos);

    vcl::GroupBox& GroupBoxEmpresa = Poe<vcl::GroupBox>(*this, "GroupBoxEmpresa", "Empresa Padrão", {8, 8, 150, 46});
    vcl::Edit& EditEmpresa = Poe<vcl::Edit>(GroupBoxEmpresa, "EditEmpresa", "", {8, 16, 60, 21});
    vcl::GroupBox& GroupBoxAlmox = Poe<vcl::GroupBox>(*this, "GroupBoxAlmox", "Almox Padrão", {164, 8, 150, 46});
    vcl::Edit& EditAlmox = Poe<vcl::Edit>(GroupBoxAlmox, "EditAlmox", "", {8, 16, 60, 21});
    vcl::GroupBox& GroupBoxTabela = Poe<vcl::GroupBox>(*this, "GroupBoxTabela", "Tabela Padrão", {8, 58, 150, 46});
    vcl::Edit& EditTabela = Poe<vcl::Edit>(GroupBoxTabela, "EditTabela", "", {8, 16, 60, 21});
    vcl::GroupBox& GroupBoxUsuario = Poe<vcl::GroupBox>(*this, "GroupBoxUsuario", "Usuário Padrão", {164, 58, 150, 46});
    vcl::Edit& EditUsuario = Poe<vcl::Edit>(GroupBoxUsuario, "EditUsuario", "", {8, 16, 134, 21});
    vcl::CheckBox& CheckBoxReplicaRegra = Poe<vcl::CheckBox>(*this, "CheckBoxReplicaRegra", "Replica regra de icms", {8, 112, 300, 17});
    vcl::CheckBox& CheckBoxReplicaAlmox = Poe<vcl::CheckBox>(*this, "CheckBoxReplicaAlmox", "Replica almox", {8, 132, 300, 17});
    vcl::CheckBox& CheckBoxTodasAsTabelas = Poe<vcl::CheckBox>(*this, "CheckBoxTodasAsTabelas", "Replica todas as tabelas de preço", {8, 152, 300, 17});
    vcl::Button& BitBtn1 = Poe<vcl::Button>(*this, "BitBtn1", "OK", {144, 180, 80, 26});
    vcl::Button& BitBtn2 = Poe<vcl::Button>(*this, "BitBtn2", "&Fechar", {232, 180, 80, 26});

    // Fills the controls from the settings file, the settings read at start-up and the window's box.
    void FormShow();
    // Writes the keys in one rewrite and closes; a company that is not 1 to 3 digits is refused
    // with a "Validação" box, nothing is written and the dialog stays open.
    void BitBtn1Click();
    void BitBtn2Click();

    static constexpr const char* MensagemEmpresaInvalida = "Empresa padrão deve ter de 1 a 3 dígitos.";

private:
    const ConfiguracaoInicial& configuracao_;
    const vcl::CheckBox& replicarAlm_;
    ini::IniFile* configIni_;
    vcl::Dialogs& dialogos_;
};

}  // namespace talvex
