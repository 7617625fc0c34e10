/*
 * Tests the scheduling dialog in two settings: built directly over a Config.ini in a temporary
 * folder, and opened from the main window's menu inside ShellFixture's home. AgendamentoLido
 * writes the file, reads it into a ConfiguracaoInicial and builds the dialog over that config and
 * the same IniFile. EsperaEscolha checks the chosen type, which single option group is visible and
 * the texts of that group's lists. The menu tests script the operator's steps with
 * dialogs_.onForm, then check the records the scripted dialogs kept and the keys written to
 * Config.ini.
 */
#include <unistd.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "forms/settings/ConfigIni.h"
#include "forms/shell/ShellFixture.h"
#include "forms/shell/agendamento/TFrmAgendamento.h"
#include "platform/ini/IniFile.h"
#include "support/DiscoCheio.h"
#include "support/TempDir.h"

using namespace talvex;
using namespace talvex::testing;

namespace {

// The dialog as a start-up with this Config.ini fills it.
class AgendamentoLido {
public:
    // cfg_ is filled by calling Le from the initializer list, which is sound only because tmp_ and
    // ini_ are declared, and so built, before cfg_.
    explicit AgendamentoLido(const std::string& linhas) : cfg_(Le(linhas)) {}
    TFrmAgendamento& dialogo() { return dialogo_; }

private:
    // The lines go to the file byte for byte, with no CRLF added, so each case must write its own
    // line ends.
    ConfiguracaoInicial Le(const std::string& linhas) {
        std::ofstream(tmp_ / "Config.ini", std::ios::binary) << linhas;
        ConfiguracaoInicial cfg;
        LeConfiguracao(ini_, cfg);
        return cfg;
    }
    // Declaration order is construction order: the folder, then the IniFile on its Config.ini,
    // then cfg_, then the dialog that takes cfg_ and ini_.
    talvex::test::TempDir tmp_{"agendamento"};
    ini::IniFile ini_{tmp_ / "Config.ini"};
    ConfiguracaoInicial cfg_;
    vcl::ScriptedDialogs dialogs_;
    TFrmAgendamento dialogo_{cfg_, ini_, dialogs_};
};

// These values are compared with ComboBoxTipoAgendamento.itemIndex(), so they must stay 0, 1 and 2
// in the list's order.
enum Tipo { UmaVez, PorHoras, PorMinutos };

// The type, the one visible option group and the texts of its lists.
void EsperaEscolha(TFrmAgendamento& d, Tipo tipo, const std::string& texto1, const std::string& texto2 = "") {
    EXPECT_EQ(d.ComboBoxTipoAgendamento.itemIndex(), tipo);
    EXPECT_EQ(d.GroupBoxUmaVez.visible(), tipo == UmaVez);
    EXPECT_EQ(d.GroupBoxPorHoras.visible(), tipo == PorHoras);
    EXPECT_EQ(d.GroupBoxPorMinutos.visible(), tipo == PorMinutos);
    if (tipo == UmaVez) {
        EXPECT_EQ(d.ComboBoxHora.text(), texto1);
        EXPECT_EQ(d.ComboBoxMinutos.text(), texto2);
    } else {
        // For the hour and minute types, only the list of the visible group is checked, and texto2
        // is ignored.
        EXPECT_EQ((tipo == PorHoras ? d.ComboBoxPorHoras : d.ComboBoxPorMinutos).text(), texto1);
    }
}

TEST(AgendamentoPreenchimento, ShowsTheScheduleReadAtStartUp) {
    // Among the expected results: "07" and "5" fall back to 19 and 0 just as an empty file does.
    // ExecucaoAutomatica=S without HblAgn=SAG leaves the box unchecked. An hour of 9 shows as "2"
    // and a minute of 45 shows as "60". Type S shows as minutes, and a lowercase "h" also falls to
    // the minutes group.
    const struct {
        const char* linhas;
        bool habilitado;
        Tipo tipo;
        // texto2 is set only in the once-a-day rows; it is null elsewhere and becomes "" when
        // passed to EsperaEscolha.
        const char *texto1, *texto2;
    } casos[] = {
        {"", false, UmaVez, "19", "0"},  // the written defaults "00" and "00"
        {"[Inicial]\r\nExecucaoAutomatica=S\r\nHblAgn=SAG\r\nHoraExecucaoAutomatica=7\r\nMinutoExecucaoAutomatica=45\r\n",
         true, UmaVez, "7", "45"},
        {"[Inicial]\r\nHoraExecucaoAutomatica=24\r\nMinutoExecucaoAutomatica=15\r\n", false, UmaVez, "24", "15"},
        {"[Inicial]\r\nHoraExecucaoAutomatica=07\r\nMinutoExecucaoAutomatica=5\r\n", false, UmaVez, "19", "0"},
        {"[Inicial]\r\nExecucaoAutomatica=S\r\nTipoAgendamento=H\r\nHoraExecucaoAutomatica=4\r\n", false, PorHoras, "4"},
        {"[Inicial]\r\nTipoAgendamento=H\r\nHoraExecucaoAutomatica=9\r\n", false, PorHoras, "2"},
        {"[Inicial]\r\nTipoAgendamento=M\r\nMinutoExecucaoAutomatica=15\r\n", false, PorMinutos, "15"},
        {"[Inicial]\r\nTipoAgendamento=M\r\nMinutoExecucaoAutomatica=45\r\n", false, PorMinutos, "60"},
        {"[Inicial]\r\nTipoAgendamento=S\r\n", false, PorMinutos, "60"},
        {"[Inicial]\r\nTipoAgendamento=h\r\nHoraExecucaoAutomatica=3\r\nMinutoExecucaoAutomatica=20\r\n", false,
         PorMinutos, "20"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.linhas);
        AgendamentoLido lido(c.linhas);
        TFrmAgendamento& d = lido.dialogo();
        EXPECT_EQ(d.caption(), "Configuração agendamento");
        EXPECT_EQ(d.CheckBoxHabilitaAgendamento.checked(), c.habilitado);
        EsperaEscolha(d, c.tipo, c.texto1, c.texto2 ? c.texto2 : "");
        // The type list and all three groups are enabled exactly when the box is checked.
        for (const vcl::Control* ctl : std::vector<const vcl::Control*>{
                 &d.ComboBoxTipoAgendamento, &d.GroupBoxUmaVez, &d.GroupBoxPorHoras, &d.GroupBoxPorMinutos})
            EXPECT_EQ(ctl->enabled(), c.habilitado) << ctl->name();
    }
}

TEST(AgendamentoPreenchimento, TheBoxEnablesAndTheTypeShowsOneGroup) {
    AgendamentoLido lido("");
    TFrmAgendamento& d = lido.dialogo();
    d.show();
    for (const vcl::ComboBox* lista : {&d.ComboBoxTipoAgendamento, &d.ComboBoxHora, &d.ComboBoxMinutos,
                                       &d.ComboBoxPorHoras, &d.ComboBoxPorMinutos})
        EXPECT_EQ(lista->style(), vcl::ComboStyle::DropDownList) << lista->name();
    // The hour list ends at "24", one of the hours the schedule accepts.
    EXPECT_EQ(d.ComboBoxHora.items().lines().back(), "24");

    // Disabled, the type cannot be chosen.
    d.ComboBoxTipoAgendamento.userSelect(2);
    EsperaEscolha(d, UmaVez, "19", "0");
    // This first click checks the box, because the empty file leaves it unchecked.
    d.CheckBoxHabilitaAgendamento.userClick();
    EXPECT_TRUE(d.ComboBoxTipoAgendamento.enabled());
    EXPECT_TRUE(d.GroupBoxPorMinutos.enabled());
    d.ComboBoxTipoAgendamento.userSelect(2);
    EsperaEscolha(d, PorMinutos, "60");
    d.ComboBoxTipoAgendamento.userSelect(1);
    EsperaEscolha(d, PorHoras, "2");
    // A DropDownList takes no typed text, so "9" is refused and "2" stays.
    d.ComboBoxPorHoras.userSetText("9");  // pick-only
    EXPECT_EQ(d.ComboBoxPorHoras.text(), "2");
    // Unchecking keeps the type and value already chosen, but disables the group, so the selection
    // at index 0 changes nothing.
    d.CheckBoxHabilitaAgendamento.userClick();
    EsperaEscolha(d, PorHoras, "2");
    EXPECT_FALSE(d.GroupBoxPorHoras.enabled());
    d.ComboBoxPorHoras.userSelect(0);
    EXPECT_EQ(d.ComboBoxPorHoras.text(), "2");
}

class AgendamentoTest : public ShellFixture {
protected:
    // The dialog as the menu shows it, with what the operator does in it.
    void Agendamento(std::function<void(TFrmAgendamento&)> acao) {
        // A new handler is registered on each call. The dynamic_cast on a reference throws if the
        // form named FrmAgendamento is of another class.
        dialogs_.onForm("FrmAgendamento", [acao](vcl::Form& f) { acao(dynamic_cast<TFrmAgendamento&>(f)); });
        principal_->MenuItemAgendamento.click();
    }
    // The "?" default shows a missing key as "?" rather than as an empty value.
    std::string Chave(const char* chave) {
        return ini::IniFile(home_ / "Config.ini").ReadString("Inicial", chave, "?");
    }
    // Set by each test from Abre() before Agendamento is called, since Agendamento dereferences
    // it.
    TFPRIN* principal_ = nullptr;
};

TEST_F(AgendamentoTest, OkWritesTheScheduleAsShownForTheNextStart) {
    const struct {
        const char* nome;
        std::function<void(TFrmAgendamento&)> escolha;
        const char *execucao, *tipo, *hora, *minuto;
    } casos[] = {
        {"once a day at 24:45, left disabled",
         [](TFrmAgendamento& d) {
             // Index 23 of the hour list and index 3 of the minute list are expected to write "24"
             // and "45". The click below undoes the action's own click, so "N" is written.
             d.ComboBoxHora.userSelect(23);
             d.ComboBoxMinutos.userSelect(3);
             d.CheckBoxHabilitaAgendamento.userClick();
         },
         "N", "1", "24", "45"},
        {"every hour type, its list untouched", [](TFrmAgendamento& d) { d.ComboBoxTipoAgendamento.userSelect(1); },
         "S", "H", "2", "0"},
        {"every 4 hours",
         [](TFrmAgendamento& d) {
             d.ComboBoxTipoAgendamento.userSelect(1);
             // Index 3 of the hours list is expected to write "4"; in the next case, index 2 of
             // the minutes list writes "20".
             d.ComboBoxPorHoras.userSelect(3);
         },
         "S", "H", "4", "0"},
        {"every 20 minutes",
         [](TFrmAgendamento& d) {
             d.ComboBoxTipoAgendamento.userSelect(2);
             d.ComboBoxPorMinutos.userSelect(2);
         },
         "S", "M", "0", "20"},
    };
    // With no minute key and hour "00", the dialog shows 19 and 0, as in the first read case.
    // HblAgn=SAG must survive every write.
    Config("[Inicial]\nExecucaoAutomatica=N\nHblAgn=SAG\nTipoAgendamento=1\nHoraExecucaoAutomatica=00");
    principal_ = &Abre();
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // Clearing drops the records of the previous case, so each pass expects exactly two: the
        // form answered mrOk, then the information box.
        dialogs_.clear();
        Agendamento([&c](TFrmAgendamento& d) {
            // Shown as read at start-up whatever an earlier OK wrote.
            EsperaEscolha(d, UmaVez, "19", "0");
            // The box starts unchecked (ExecucaoAutomatica=N), so this click enables the schedule
            // before the case's own steps.
            d.CheckBoxHabilitaAgendamento.userClick();
            c.escolha(d);
            d.BitBtn1.userClick();
        });
        ASSERT_EQ(dialogs_.records().size(), 2u);
        EXPECT_EQ(dialogs_.records()[0].answer, vcl::mrOk);
        const vcl::DialogRecord& caixa = dialogs_.records()[1];
        EXPECT_EQ(caixa.text, "As opções alteradas estão disponiveis na proxima vez que o replicador for executado!");
        EXPECT_EQ(caixa.caption, "Informação");
        EXPECT_EQ(caixa.icon, vcl::MsgIcon::Information);
        EXPECT_EQ(Chave("ExecucaoAutomatica"), c.execucao);
        EXPECT_EQ(Chave("TipoAgendamento"), c.tipo);
        EXPECT_EQ(Chave("HoraExecucaoAutomatica"), c.hora);
        EXPECT_EQ(Chave("MinutoExecucaoAutomatica"), c.minuto);
        EXPECT_EQ(Chave("HblAgn"), "SAG");
        // The next start shows what was written.
        AgendamentoLido seguinte(LeArquivo(home_ / "Config.ini"));
        const std::string tipo = c.tipo;
        // Picks which texts the reread dialog must show: hour and minute for once a day, the hour
        // for the hours type, the minute for the minutes type.
        EsperaEscolha(seguinte.dialogo(), tipo == "1" ? UmaVez : tipo == "H" ? PorHoras : PorMinutos,
                      tipo == "1" ? c.hora : tipo == "H" ? c.hora : c.minuto, tipo == "1" ? c.minuto : "");
    }
    // Nothing changes in the running program.
    EXPECT_EQ(principal_->TipoProcessamento, "OF");
    // The window keeps what it read at start-up: "1" and the "00" of the file, not what the dialog
    // wrote.
    EXPECT_EQ(principal_->Configuracao.TipoAgendamento, "1");
    EXPECT_EQ(principal_->Configuracao.HoraExecucao, "00");
}

// Fechar (BitBtn2) gives mrCancel, with no information box, and leaves the file the same byte for
// byte.
TEST_F(AgendamentoTest, FecharWritesNothing) {
    principal_ = &Abre();
    const std::string antes = LeArquivo(home_ / "Config.ini");
    Agendamento([](TFrmAgendamento& d) {
        d.CheckBoxHabilitaAgendamento.userClick();
        d.ComboBoxTipoAgendamento.userSelect(2);
        d.BitBtn2.userClick();
    });
    ASSERT_EQ(dialogs_.records().size(), 1u);
    EXPECT_EQ(dialogs_.records()[0].answer, vcl::mrCancel);
    EXPECT_EQ(LeArquivo(home_ / "Config.ini"), antes);
}

TEST_F(AgendamentoTest, AConfigIniThatCannotBeWrittenIsReportedAndKeptWhole) {
    principal_ = &Abre();
    const std::string antes = LeArquivo(home_ / "Config.ini");
    // A full disk makes the write fail while the file stays whole and readable.
    EXPECT_EQ(talvex::test::ComDiscoCheio(10, [&] {
                  Agendamento([&](TFrmAgendamento& d) {
                      d.CheckBoxHabilitaAgendamento.userClick();
                      d.ComboBoxTipoAgendamento.userSelect(2);
                      d.BitBtn1.userClick();
                      // A failed write keeps the dialog open (mrNone) and leaves the old file
                      // unchanged.
                      EXPECT_EQ(d.modalResult(), vcl::mrNone);  // stays open
                      EXPECT_EQ(LeArquivo(home_ / "Config.ini"), antes);
                      talvex::test::DiscoLivre();
                      d.BitBtn1.userClick();  // and writes once it can
                  });
                  // Two messages are expected: the write error from the first OK, then the
                  // information box from the second.
                  const auto msgs = dialogs_.messages();
                  ASSERT_EQ(msgs.size(), 2u);
                  EXPECT_EQ(msgs[0].caption, "Validação");
                  EXPECT_EQ(msgs[0].icon, vcl::MsgIcon::Error);
                  // rfind(..., 0) == 0 checks only that the text starts this way, because the
                  // reason after ": " is not fixed.
                  EXPECT_EQ(msgs[0].text.rfind("Não foi possível gravar o arquivo " + (home_ / "Config.ini").string() + ": ", 0),
                            0u)
                      << msgs[0].text;
                  EXPECT_EQ(msgs[1].caption, "Informação");
                  EXPECT_EQ(dialogs_.records()[0].answer, vcl::mrOk);
                  EXPECT_NE(LeArquivo(home_ / "Config.ini"), antes);
                  // The written values are the minutes type with its list's default "60".
                  EXPECT_EQ(Chave("TipoAgendamento"), "M");
                  EXPECT_EQ(Chave("MinutoExecucaoAutomatica"), "60");
              }),
              0);
}

}  // namespace
