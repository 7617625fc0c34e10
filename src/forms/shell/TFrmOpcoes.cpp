#include "forms/shell/TFrmOpcoes.h"

#include "forms/settings/Validacao.h"
#include "framework/UniUteis.h"

namespace talvex {

namespace {
constexpr ChaveDeUso Empresa{"ConfigGeral", "Empresa", "001", false, "empresa processada"};
}  // namespace

TFrmOpcoes::TFrmOpcoes(TFPRIN& principal) : principal_(principal) {
    setName("FrmOpcoes");
    setCaption("Opções Gerais");
    setBorderStyle(vcl::BorderStyle::Dialog);
    setPosition(vcl::FormPosition::ScreenCenter);
    setClientWidth(322);
    setClientHeight(214);
    EditEmpresa.setMaxLength(3);
    EditEmpresa.onKeyPress = [](char& k) { KeyPressNumerico(k); };
    onShow = [this] { FormShow(); };
    BitBtn1.onClick = [this] { BitBtn1Click(); };
    BitBtn2.onClick = [this] { BitBtn2Click(); };
    FormShow();
}

void TFrmOpcoes::FormShow() {
    ini::IniFile* ini = principal_.ConfigIni.get();
    // The company comes from its key, not from the company being processed: with "all
    // companies" that one is empty and OK would blank the key.
    EditEmpresa.setText(ini ? LeChave(*ini, Empresa) : std::string(Empresa.padrao));
    EditAlmox.setText(principal_.Configuracao.Almox);
    EditTabela.setText(principal_.Configuracao.Tabela_Preco);
    EditUsuario.setText(principal_.Configuracao.UsuarioPadrao);
    CheckBoxReplicaRegra.setChecked(principal_.Configuracao.UtilizaRegraicms);
    CheckBoxReplicaAlmox.setChecked(principal_.CheckBoxReplicarAlm.visible());
    CheckBoxTodasAsTabelas.setChecked(ini && LeChave(*ini, chaves::AtualizaTodasAsTabelas) == "S");
}

void TFrmOpcoes::BitBtn1Click() {
    const auto empresa = CodigoEmpresa(EditEmpresa.text());
    if (!empresa) {
        principal_.Dialogos().messageBox(MensagemEmpresaInvalida, "Validação", vcl::MsgIcon::Warning);
        EditEmpresa.setFocus();
        return;
    }
    if (ini::IniFile* ini = principal_.ConfigIni.get()) {
        auto sn = [](const vcl::CheckBox& c) { return c.checked() ? "S" : "N"; };
        ini->WriteString("ConfigGeral", "Empresa", *empresa);
        ini->WriteString("ConfigGeral", "Almoxarifado", EditAlmox.text());
        ini->WriteString("ConfigGeral", "TabelaPreco", EditTabela.text());
        ini->WriteString("ConfigGeral", "UsuarioPadrao", EditUsuario.text());
        ini->WriteString("ConfigGeral", "AtualizaTodasAsTabelas", sn(CheckBoxTodasAsTabelas));
        ini->WriteString("ConfigGeral", "ReplicaRegraICMS", sn(CheckBoxReplicaRegra));
        ini->WriteString("ConfigGeral", "ReplicaAlm", sn(CheckBoxReplicaAlmox));
    }
    setModalResult(vcl::mrOk);  // ends the modal show
}

void TFrmOpcoes::BitBtn2Click() {
    close();
}

}  // namespace talvex
