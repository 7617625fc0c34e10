#include "forms/shell/TFrmOpcoes.h"

#include "forms/settings/Validacao.h"
#include "framework/UniUteis.h"

namespace talvex {

namespace {
constexpr ChaveDeUso Empresa{"ConfigGeral", "Empresa", "001", false, "empresa processada"};
}  // namespace

TFrmOpcoes::TFrmOpcoes(const ConfiguracaoInicial& configuracao, const vcl::CheckBox& replicarAlm,
                       ini::IniFile* configIni, vcl::Dialogs& dialogos)
    : configuracao_(configuracao), replicarAlm_(replicarAlm), configIni_(configIni), dialogos_(dialogos) {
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
    ini::IniFile* ini = configIni_;
    // The company comes from its key, not from the company being processed: with "all
    // companies" that one is empty and OK would blank the key.
    EditEmpresa.setText(ini ? LeChave(*ini, Empresa) : std::string(Empresa.padrao));
    EditAlmox.setText(configuracao_.Almox);
    EditTabela.setText(configuracao_.Tabela_Preco);
    EditUsuario.setText(configuracao_.UsuarioPadrao);
    CheckBoxReplicaRegra.setChecked(configuracao_.UtilizaRegraicms);
    CheckBoxReplicaAlmox.setChecked(replicarAlm_.visible());
    CheckBoxTodasAsTabelas.setChecked(ini && LeChave(*ini, chaves::AtualizaTodasAsTabelas) == "S");
}

void TFrmOpcoes::BitBtn1Click() {
    const auto empresa = CodigoEmpresa(EditEmpresa.text());
    if (!empresa) {
        dialogos_.messageBox(MensagemEmpresaInvalida, "Validação", vcl::MsgIcon::Warning);
        EditEmpresa.setFocus();
        return;
    }
    if (configIni_) {
        // One rewrite: a failure leaves the file as it was, and its error goes up as before.
        auto sn = [](const vcl::CheckBox& c) { return c.checked() ? "S" : "N"; };
        configIni_->WriteStrings("ConfigGeral", {{"Empresa", *empresa},
                                                 {"Almoxarifado", EditAlmox.text()},
                                                 {"TabelaPreco", EditTabela.text()},
                                                 {"UsuarioPadrao", EditUsuario.text()},
                                                 {"AtualizaTodasAsTabelas", sn(CheckBoxTodasAsTabelas)},
                                                 {"ReplicaRegraICMS", sn(CheckBoxReplicaRegra)},
                                                 {"ReplicaAlm", sn(CheckBoxReplicaAlmox)}});
    }
    setModalResult(vcl::mrOk);  // ends the modal show
}

void TFrmOpcoes::BitBtn2Click() {
    close();
}

}  // namespace talvex
