/*
 * Checks the main window's layout against Config.ini: which tabs and top-level menus each
 * combination of five flags yields, what the first show fills in, the fixed window size, and that
 * every tab's content fits its page control. Each case writes the configuration with Config, opens
 * the form with Abre and compares captions, visibility and enabled state; the table test resets
 * the app between cases so each form is built from its own configuration.
 */
#include <string>
#include <utility>
#include <vector>

#include "forms/shell/ShellFixture.h"

using namespace talvex;
using namespace talvex::testing;

namespace {

// A hidden page control gives an empty list, so the proposal-only layout, which hides the whole
// control, compares equal to an empty tab list.
std::vector<std::string> AbasVisiveis(const TFPRIN& f) {
    std::vector<std::string> out;
    if (!f.PageControlGeral.visible()) return out;
    for (vcl::TabSheet* t : f.PageControlGeral.visibleTabs()) out.push_back(t->caption());
    return out;
}

// Top-level menu items the operator sees, and those he can use.
std::vector<std::string> Menus(TFPRIN& f, bool usaveis) {
    // With usaveis false every visible item counts; with true, disabled ones drop out, which is
    // why the automatic cases see all normal menus but can use only "Agendamento" and "Sair".
    std::vector<std::string> out;
    for (vcl::MenuItem* m : f.MainMenu1.items().items())
        if (m->visible() && (!usaveis || m->enabled())) out.push_back(m->caption());
    return out;
}

using V = std::vector<std::string>;

// One layout: five flags written to the [Inicial] section, then the expected tab captions, visible
// menus and usable menus, each in order.
struct Caso {
    bool automatico, proposta, leitorPreco, adicionar, gerarDados;
    V abas, menusVisiveis, menusUsaveis;
};

const V kAbasNormais{"Cadastros", "Baixa Manual", "Preço manual", "Protesto", "Sobre", "Baixa Manual Pagar"};
const V kAbasTodas{"Cadastros", "Baixa Manual", "Mov. Fis.", "Atual. Preço", "Gerar Dados",
                   "Preço manual", "Protesto", "Sobre", "Baixa Manual Pagar"};
const V kAbasLeitor{"Cadastros", "Protesto", "Baixa Manual Pagar"};
const V kMenusNormais{"Conexão", "Opções Gerais", "Faixa Codigo", "Agendamento", "Envia Prop. (F10)",
                      "Dif. Est.", "Inv. Subst", "ECF", "Sair"};
const V kMenusProposta{"Envia Prop. (F10)", "ECF", "Sair"};
const V kSair{"Sair"};

// The price reader outranks the other flags: any case with leitorPreco gets kAbasLeitor and only
// "Sair", and with proposta also set no tab is shown. Otherwise adicionar adds "Mov. Fis." and
// "Atual. Preço", and gerarDados adds "Gerar Dados".
const Caso kCasos[] = {
    {false, false, false, false, false, kAbasNormais, kMenusNormais, kMenusNormais},
    {false, false, false, true, false,
     {"Cadastros", "Baixa Manual", "Mov. Fis.", "Atual. Preço", "Preço manual", "Protesto", "Sobre", "Baixa Manual Pagar"},
     kMenusNormais, kMenusNormais},
    {false, false, false, false, true,
     {"Cadastros", "Baixa Manual", "Gerar Dados", "Preço manual", "Protesto", "Sobre", "Baixa Manual Pagar"},
     kMenusNormais, kMenusNormais},
    {false, false, false, true, true, kAbasTodas, kMenusNormais, kMenusNormais},
    {true, false, false, false, false, kAbasNormais, kMenusNormais, {"Agendamento", "Sair"}},
    {true, false, false, true, true, kAbasTodas, kMenusNormais, {"Agendamento", "Sair"}},
    {false, true, false, false, false, {}, kMenusProposta, kMenusProposta},
    {false, true, false, true, true, {}, kMenusProposta, kMenusProposta},
    // The proposal-only layout gives back "Envia Prop." and "ECF" after the automatic one took them.
    {true, true, false, false, false, {}, kMenusProposta, kMenusProposta},
    {false, false, true, false, false, kAbasLeitor, kSair, kSair},
    {false, false, true, true, true, kAbasLeitor, kSair, kSair},
    {true, false, true, true, true, kAbasLeitor, kSair, kSair},
    {false, true, true, false, false, {}, kSair, kSair},
};

class LayoutTest : public ShellFixture {};

TEST_F(LayoutTest, ModeProposalPriceReaderAndOptionsGiveTabsAndMenus) {
    for (const Caso& c : kCasos) {
        SCOPED_TRACE(::testing::Message() << "automatico=" << c.automatico << " proposta=" << c.proposta
                                          << " leitor=" << c.leitorPreco << " adicionar=" << c.adicionar
                                          << " gerarDados=" << c.gerarDados);
        auto sn = [](bool b) { return b ? "S" : "N"; };
        // HblAgn follows automatico, so the first automatic case writes ExecucaoAutomatica=S,
        // HblAgn=SAG and N for the other four keys.
        Config(std::string("[Inicial]\nExecucaoAutomatica=") + sn(c.automatico) +
               "\nHblAgn=" + (c.automatico ? "SAG" : "NAG") + "\nSomenteProposta=" + sn(c.proposta) +
               "\nUSALerTabPrecoTxt=" + sn(c.leitorPreco) + "\nHabilitarOpcoesAdicionar=" + sn(c.adicionar) +
               "\nMostraGerarDadosArquivo=" + sn(c.gerarDados));
        TFPRIN& f = Abre();
        // The processing type is "OA" for an automatic run and "OF" otherwise.
        EXPECT_EQ(f.TipoProcessamento, c.automatico ? "OA" : "OF");
        EXPECT_EQ(AbasVisiveis(f), c.abas);
        EXPECT_EQ(Menus(f, false), c.menusVisiveis);
        EXPECT_EQ(Menus(f, true), c.menusUsaveis);
        EXPECT_EQ(f.GroupBoxProposta.visible(), c.proposta);
        EXPECT_EQ(f.TimerExecucaoAutomatica.enabled(), c.automatico);
        EXPECT_EQ(f.PageControlGeral.activePage(), &f.TabSheetCadastro);
        // The price-reader station keeps only the price group, moved up, with its file button.
        EXPECT_EQ(f.GroupBoxRepGerais.visible(), !c.leitorPreco);
        EXPECT_EQ(f.BitBtnRepCad.visible(), !c.leitorPreco);
        EXPECT_EQ(f.CheckBoxRepPrecos.enabled(), !c.leitorPreco);
        EXPECT_TRUE(f.ButtonLerPrecoArq.enabled());
        // In the normal layout the price group sits at 126; in the reader layout it takes the top
        // of the hidden general group.
        EXPECT_EQ(f.GroupBoxPreco.top(), c.leitorPreco ? f.GroupBoxRepGerais.top() : 126);
        EXPECT_TRUE(dialogs_.messages().empty());
        // Without the reset the next iteration's Abre would not build a new form from the new
        // configuration.
        app_.reset();
    }
}

TEST_F(LayoutTest, ShowSetsCaptionsVersionAndTheFirstRunFields) {
    // 2024 is a leap year, so yesterday is 29/02/2024, the date the period fields below expect.
    Hoje(2024, 3, 1);  // yesterday is the leap day
    Config("[Inicial]\nExecucaoAutomatica=S\nHblAgn=SAG\n[ConfigGeral]\nTabelaPreco=007\nEmpresa=002\nEmpresaDestino=005");
    TFPRIN& f = Abre();
    EXPECT_EQ(f.caption(), "TalVEX Lite (Versão 14.0 - 2025)");
    EXPECT_EQ(f.fcLabelVersao.caption(), "TAL - VEX (Versão 14.0 - 2025)");
    EXPECT_EQ(f.TabSheetFC.caption(), "Sobre");
    // PanelSobre must be the last control of its parent.
    EXPECT_EQ(f.PanelSobre.parent()->controls().back(), &f.PanelSobre);
    EXPECT_EQ(f.Edittab.text(), "007");
    EXPECT_EQ(f.XTEditEmpresa.text(), "002");
    EXPECT_EQ(SisCodEmpresa, "002");
    EXPECT_EQ(f.SisEmpresa, "002");
    EXPECT_EQ(SisCodEmpresaDestino, "005");
    EXPECT_TRUE(f.CheckBoxBaixaValor.visible() && f.CheckBoxBaixaValor.checked());
    EXPECT_TRUE(f.CheckBoxRepGerais.checked());
    // Ticking CheckBoxRepGerais on show also runs the rule that enables the accounting box.
    EXPECT_TRUE(f.CheckBoxInfoContabil.enabled());  // its rule ran with the tick
    EXPECT_FALSE(f.CheckBoxReplicarGrade.checked());  // hidden, so not ticked
    // The first scheduled run's period: yesterday, today, by field.
    const std::string ontem = "29/02/2024", hoje = "01/03/2024";
    const std::pair<vcl::Control*, std::string> datas[] = {
        {&f.EditInicio, ontem},           {&f.EditFim, hoje},
        {&f.cxDateEditDataVerCli, ontem}, {&f.cxDateEditDataVerProd, ontem},
        {&f.cxDateEditDataVerPreco, ontem}, {&f.EditDtInicioEnt, ontem},
        {&f.EditDtFinalEnt, ontem},       {&f.EditDtInicioBaixa, hoje},
        {&f.EditDtFinalBaixa, hoje},
    };
    for (const auto& [campo, data] : datas) EXPECT_EQ(campo->text(), data) << campo->name();
    // The same yesterday is kept in the configuration object and written to Config.ini as
    // DataExecucaoCmp.
    EXPECT_EQ(rtl::DateToStr(f.Configuracao.DataExecucaoCmp), ontem);
    EXPECT_NE(LeArquivo(home_ / "Config.ini").find("DataExecucaoCmp=" + ontem), std::string::npos);
}

TEST_F(LayoutTest, WindowStaysAt633By344) {
    TFPRIN& f = Abre();
    EXPECT_EQ(f.width(), 633);
    EXPECT_EQ(f.height(), 344);
    // Neither a user resize nor setBounds changes the 633 by 344 size; only the position moves, as
    // left becoming 10 shows.
    f.userResize(1024, 768);
    EXPECT_EQ(f.width(), 633);
    EXPECT_EQ(f.height(), 344);
    f.setBounds(10, 20, 100, 50);
    EXPECT_EQ(f.left(), 10);
    EXPECT_EQ(f.width(), 633);
    EXPECT_EQ(f.height(), 344);
    EXPECT_EQ(f.borderStyle(), vcl::BorderStyle::Single);
    EXPECT_TRUE(f.keyPreview());
}

// Each control on every page, hidden tabs included, must end within the page control's width less
// 8 and height less 28; a 625-wide control in a 633-wide page control exceeds the 625 limit only
// if its left is above 0.
TEST_F(LayoutTest, EveryTabContentFitsInsideThePageControl) {
    TFPRIN& f = Abre();
    for (vcl::TabSheet* t : f.PageControlGeral.pages())
        for (vcl::Control* c : t->controls()) {
            SCOPED_TRACE(c->name());
            EXPECT_LE(c->left() + c->width(), f.PageControlGeral.width() - 8);
            EXPECT_LE(c->top() + c->height(), f.PageControlGeral.height() - 28);
        }
}

}  // namespace
