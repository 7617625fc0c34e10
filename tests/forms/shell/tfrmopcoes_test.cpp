#include <string>
#include <vector>

#include "ShellFixture.h"
#include "forms/shell/TFrmOpcoes.h"
#include "platform/ini/IniFile.h"

using namespace talvex;
using namespace talvex::testing;

namespace {

const std::vector<std::string> kChavesDoOk{"Empresa", "Almoxarifado", "TabelaPreco", "UsuarioPadrao",
                                          "AtualizaTodasAsTabelas", "ReplicaRegraICMS", "ReplicaAlm"};

class OpcoesTest : public ShellFixture {
protected:
    // The dialog as the menu shows it, with what the operator does in it.
    void Opcoes(std::function<void(TFrmOpcoes&)> acao) {
        dialogs_.onForm("FrmOpcoes", [acao](vcl::Form& f) { acao(dynamic_cast<TFrmOpcoes&>(f)); });
        principal_->MenuItemGeral.click();
    }
    TFPRIN* principal_ = nullptr;
};

TEST_F(OpcoesTest, FillsFromTheSettingsNotFromTheCompanyProcessed) {
    Config("[Inicial]\nTodasAsEmpresasExecucao=S\n[ConfigGeral]\nEmpresa=002\nAlmoxarifado=003\nTabelaPreco=004\n"
           "UsuarioPadrao=ANA\nReplicaRegraICMS=S\nReplicaAlm=S\nAtualizaTodasAsTabelas=S");
    principal_ = &Abre();
    ASSERT_EQ(SisCodEmpresa, "");  // all companies
    Opcoes([](TFrmOpcoes& o) {
        EXPECT_EQ(o.caption(), "Opções Gerais");
        EXPECT_EQ(o.EditEmpresa.text(), "002");
        EXPECT_EQ(o.EditAlmox.text(), "003");
        EXPECT_EQ(o.EditTabela.text(), "004");
        EXPECT_EQ(o.EditUsuario.text(), "ANA");
        EXPECT_TRUE(o.CheckBoxReplicaRegra.checked());
        EXPECT_TRUE(o.CheckBoxReplicaAlmox.checked());
        EXPECT_TRUE(o.CheckBoxTodasAsTabelas.checked());
        o.BitBtn1.click();
    });
    ini::IniFile ini(home_ / "Config.ini");
    EXPECT_EQ(ini.ReadString("ConfigGeral", "Empresa", ""), "002");
}

TEST_F(OpcoesTest, OkWritesTheKeysInOrderWithTheCompanyZeroPadded) {
    principal_ = &Abre();
    ini::IniFile ini(home_ / "Config.ini");
    for (const auto& k : kChavesDoOk) ini.DeleteKey("ConfigGeral", k);  // so each write appends
    Opcoes([](TFrmOpcoes& o) {
        o.EditEmpresa.setText("7");
        o.EditAlmox.setText("002");
        o.EditTabela.setText("");
        o.EditUsuario.setText("JOSE");
        o.CheckBoxReplicaRegra.setChecked(true);
        o.CheckBoxReplicaAlmox.setChecked(false);
        o.CheckBoxTodasAsTabelas.setChecked(true);
        o.BitBtn1.click();
    });
    EXPECT_EQ(dialogs_.records().back().answer, vcl::mrOk);
    std::vector<std::string> chaves = ini.ReadSection("ConfigGeral");
    ASSERT_GE(chaves.size(), kChavesDoOk.size());
    EXPECT_EQ(std::vector<std::string>(chaves.end() - 7, chaves.end()), kChavesDoOk);
    const std::vector<std::string> valores{"007", "002", "", "JOSE", "S", "S", "N"};
    for (std::size_t i = 0; i < kChavesDoOk.size(); ++i)
        EXPECT_EQ(ini.ReadString("ConfigGeral", kChavesDoOk[i], "?"), valores[i]) << kChavesDoOk[i];
    // Nothing changes in the running window.
    EXPECT_EQ(principal_->XTEditEmpresa.text(), "001");
    EXPECT_EQ(principal_->Configuracao.Almox, "001");
}

TEST_F(OpcoesTest, ACompanyThatIsNotOneToThreeDigitsIsRefusedAndNothingIsWritten) {
    principal_ = &Abre();
    const std::string antes = LeArquivo(home_ / "Config.ini");
    for (const char* empresa : {"", "1234", "12a", "abc", " 12"}) {
        SCOPED_TRACE(empresa);
        dialogs_.clear();
        Opcoes([empresa](TFrmOpcoes& o) {
            o.EditEmpresa.setText(empresa);
            o.EditAlmox.setText("999");
            o.BitBtn1.click();
            EXPECT_EQ(o.modalResult(), vcl::mrNone);  // stays open
            EXPECT_EQ(o.activeControl(), &o.EditEmpresa);
        });
        const auto msgs = dialogs_.messages();
        ASSERT_EQ(msgs.size(), 1u);
        EXPECT_EQ(msgs[0].text, TFrmOpcoes::MensagemEmpresaInvalida);
        EXPECT_EQ(msgs[0].caption, "Validação");
        EXPECT_EQ(LeArquivo(home_ / "Config.ini"), antes);
    }
}

TEST_F(OpcoesTest, FecharWritesNothing) {
    principal_ = &Abre();
    const std::string antes = LeArquivo(home_ / "Config.ini");
    Opcoes([](TFrmOpcoes& o) {
        o.EditEmpresa.setText("009");
        o.BitBtn2.click();
    });
    EXPECT_EQ(dialogs_.records().back().answer, vcl::mrCancel);
    EXPECT_EQ(LeArquivo(home_ / "Config.ini"), antes);
    // Typing in the company edit takes three digits at most.
    Opcoes([](TFrmOpcoes& o) {
        o.EditEmpresa.setText("");
        ASSERT_TRUE(o.EditEmpresa.setFocus());
        o.userType("4x567");
        EXPECT_EQ(o.EditEmpresa.text(), "456");
        o.BitBtn2.click();
    });
}

}  // namespace
