// Show of the main window: the start-up stop check, the first-run fields, and the four layouts
// (manual, automatic, proposal-only, price-reader station).
#include <functional>
#include <vector>

#include "forms/shell/principal/TFPRIN.h"
#include "framework/UniUteis.h"
#include "platform/rtl/DateTime.h"

namespace talvex {

namespace {
// Today's date as text through rtl::DateToStr; DataOntem subtracts 1 from rtl::Date() to get the
// day before.
std::string DataHoje() { return rtl::DateToStr(rtl::Date()); }
std::string DataOntem() { return rtl::DateToStr(rtl::Date() - 1); }

// Controls of different kinds in one list.
template <class... C>
std::vector<std::reference_wrapper<vcl::Control>> Lista(C&... c) {
    // Each control is cast to vcl::Control& so that group boxes, check boxes, buttons and date
    // edits fit in one vector for a single loop.
    return {std::ref(static_cast<vcl::Control&>(c))...};
}
}  // namespace

void TFPRIN::FormShow() {
    // Said at creation, and kept in the day's run log; no layout, no scheduler: TimerAcesso closes
    // the window.
    if (!ErrosConfiguracao.empty()) {
        // The log file is the one ArquivoLogExecucao gives for the current moment.
        SalvaLogExecucao(ArquivoLogExecucao(rtl::Now()));
        return;
    }
    // 1. A manual start needs both databases, except on a price-reader station. What failed was
    // said when it failed; TimerAcesso closes the window.
    if (!Automatico() && (SisBd.empty() || SisBdSecundario.empty()) && Configuracao.USALerTabPrecoTxt == "N") {
        // Only a USALerTabPrecoTxt of exactly "N" enforces this check; any other value, empty
        // included, lets a manual start with a missing name go on to the layout.
        PodeContinuarQk = false;
        return;
    }
    // 2.
    if (!RxMemoryData->active()) RxMemoryData->recreate();
    CheckBoxAtualizarPrecos.show();
    CheckBoxBaixaValor.show();
    // Write-off by value starts ticked in every mode.
    CheckBoxBaixaValor.setChecked(true);
    // 3.
    MenuItemDifEst.setVisible(true);
    MenuItemInvSubst.setVisible(true);
    // 4.
    TabSheetAtuaFiscal.setTabVisible(false);
    TabSheetMovimentacao.setTabVisible(false);
    TabSheetManutencao.setTabVisible(false);
    setCaption(CaptionJanela);
    TabSheetAtuaPrecoManual.setTabVisible(true);
    // The price table edit shows Config.ini's TabelaPreco; without the file, it keeps its current
    // text.
    if (ConfigIni) Edittab.setText(LeChave(*ConfigIni, chaves::TabelaPreco));
    // 5.
    if (ConfigIni) UsaLInha = LeChave(*ConfigIni, chaves::UsaLinha) == "S";
    // 6.
    if (!Configuracao.MostraGerarDadosArquivo) TabSheetGeraDados.setTabVisible(false);
    // 7.
    SisCodEmpresa = XTEditEmpresa.text();
    // Both company globals are copied from the edit once, here. AjustesDaCopia reads SisEmpresa,
    // so a later change to the edit reaches the settings' EmpresaOrigem but not their
    // SisCodEmpresa.
    SisEmpresa = XTEditEmpresa.text();
    // 8.
    TipoImpressos.clear();
    // 9.
    for (vcl::CheckBox* c : {&CheckBoxEntradasNF, &CheckBoxEntradasNFCanc, &CheckBoxVendas,
                             &CheckBoxVendasCanc, &CheckBoxBaixas})
        c->setChecked(true);
    // 10.
    TabSheetFC.setCaption("Sobre");
    PanelSobre.show();
    PanelSobre.bringToFront();
    PageControlGeral.setActivePage(&TabSheetCadastro);
    // 11.
    if (Automatico()) LayoutAutomatico();
    // 12.
    PageControlGeral.show();
    PageControlGeral.setAlign(vcl::Align::Client);
    fcLabelVersao.setCaption(TextoVersao);
    // Every menu is enabled first; the layouts and steps below then hide or disable menus for each
    // mode, so their order decides the final state.
    for (vcl::MenuItem* m : {&MenuItemConexao, &MenuItemAgendamento, &MenuItemFaixaCodigo, &MenuItemGeral,
                             &EnviaProp1, &MenuECF, &MenuItemDifEst, &MenuItemInvSubst, &MenuMFD,
                             &MenuItemReprocessa})
        m->setEnabled(true);
    if (Configuracao.SomenteProposta) LayoutSomenteProposta();
    // Both special layouts can apply in turn: the price-reader one runs second and hides the menus
    // the proposal layout left showing.
    if (Configuracao.USALerTabPrecoTxt == "S") LayoutEstacaoLeitorPreco();
    // 13.
    if (Automatico())
        for (vcl::MenuItem* m : {&MenuItemGeral, &MenuItemConexao, &MenuItemFaixaCodigo, &EnviaProp1,
                                 &MenuMFD, &MenuECF, &MenuItemReprocessa, &MenuItemDifEst,
                                 &MenuItemInvSubst})
            m->setEnabled(false);
    // 14.
    if (Configuracao.SomenteProposta) {
        for (vcl::MenuItem* m : {&MenuItemConexao, &MenuItemAgendamento, &MenuItemGeral,
                                 &MenuItemFaixaCodigo, &MenuItemReprocessa, &MenuItemDifEst,
                                 &MenuItemInvSubst})
            m->setVisible(false);
        // Step 13 has already run, so in an automatic proposal-only start EnviaProp1, MenuMFD and
        // MenuECF end up enabled again.
        for (vcl::MenuItem* m : {&EnviaProp1, &MenuMFD, &MenuECF}) m->setEnabled(true);
    }
    // 15.
    if (!Configuracao.HabilitarOpcoesAdicionar) {
        TabSheetMovESF.setTabVisible(false);
        TabSheetAtualizaPreco.setTabVisible(false);
    }
}

// The fields of the first scheduled run, then the scheduler on.
void TFPRIN::LayoutAutomatico() {
    // With today on the 10th, Inicio gets the 9th and Fim the 10th; the entry period and the check
    // dates all get the 9th, and the write-off period the 10th.
    EditInicio.setText(DataOntem());
    EditFim.setText(DataHoje());
    for (vcl::DateEdit* d : {&cxDateEditDataVerCli, &cxDateEditDataVerProd, &cxDateEditDataVerPreco})
        d->setText(DataOntem());
    for (vcl::CheckBox* c : {&CheckBoxRepGerais, &CheckBoxNBMNCM, &CheckBoxAtualizaNCM, &CheckBoxRepProduto})
        c->setChecked(true);
    // The grade box is ticked only when Config.ini left it visible.
    if (CheckBoxReplicarGrade.visible()) CheckBoxReplicarGrade.setChecked(true);
    for (vcl::CheckBox* c : {&CheckBoxRepCliente, &CheckBoxCliAtualizar, &CheckBoxProdAtualizar,
                             &CheckBoxAtualizarPrecos, &CheckBoxRepPrecos, &CheckBoxReplicaForProd,
                             &CheckBoxRepMovEnt})
        c->setChecked(true);
    EditDtInicioEnt.setText(DataOntem());
    EditDtFinalEnt.setText(DataOntem());
    CheckBoxBaixaValor.setChecked(true);
    EditDtInicioBaixa.setText(DataHoje());
    EditDtFinalBaixa.setText(DataHoje());
    // VerificaInicioAutomatico runs with the fields just filled in, before the timer is enabled.
    VerificaInicioAutomatico();
    TimerExecucaoAutomatica.setEnabled(true);
}

void TFPRIN::LayoutSomenteProposta() {
    for (vcl::MenuItem* m : {&MenuItemConexao, &MenuItemAgendamento, &MenuItemGeral, &MenuItemFaixaCodigo,
                             &MenuItemReprocessa, &MenuItemInvSubst, &MenuItemDifEst})
        m->setVisible(false);
    // The page control is hidden, and the proposal group fills the client area in its place.
    PageControlGeral.hide();
    GroupBoxProposta.setAlign(vcl::Align::Client);
    GroupBoxProposta.show();
    GroupBoxProposta.bringToFront();
}

void TFPRIN::LayoutEstacaoLeitorPreco() {
    for (vcl::Control& c : Lista(GroupBoxRepGerais, GroupBoxCliente, GroupBoxProduto, GroupBox4,
                                 GroupBoxMovEntCad, BitBtnRepCad))
        c.hide();
    // The price group moves to the left and top of the hidden GroupBoxRepGerais and keeps its own
    // width and height.
    GroupBoxPreco.setBounds(GroupBoxRepGerais.left(), GroupBoxRepGerais.top(), GroupBoxPreco.width(),
                            GroupBoxPreco.height());
    // The price boxes and the date keep the values they already had but cannot be changed.
    for (vcl::Control& c : Lista(CheckBoxRepPrecos, CheckBoxAtualizarPrecos, CheckBoxGerarArquivo,
                                 cxDateEditDataVerPreco))
        c.setEnabled(false);
    for (vcl::TabSheet* t : {&TabSheetBaixa, &TabSheetMovESF, &TabSheetAtualizaPreco, &TabSheetManutencao,
                             &TabSheetGeraDados, &TabSheetAtuaPrecoManual, &TabSheetAtuaFiscal, &TabSheetFC})
        t->setTabVisible(false);
    for (vcl::MenuItem* m : {&MenuMFD, &MenuECF, &MenuItemInvSubst, &MenuItemDifEst, &MenuItemReprocessa,
                             &EnviaProp1, &MenuItemAgendamento, &MenuItemFaixaCodigo, &MenuItemGeral,
                             &MenuItemConexao})
        m->setVisible(false);
}

}  // namespace talvex
