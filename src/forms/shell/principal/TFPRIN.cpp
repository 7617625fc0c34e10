/*
 * Builds the main window and holds the handlers of its own life. The constructor fixes its size,
 * sets the design state of the controls, hides the menu items not offered, and binds every event
 * last through LigaEventos, which also calls the Liga functions of the other tab files. Dialog
 * boxes always go through the application current at the moment, found by DaAplicacao, both for
 * the window's own boxes and for DialogosDaAplicacao. FormClose releases the string list, the
 * three dialogs and the settings file. The company edits pad the code and fill the company's city
 * and state from the official database.
 */
#include "forms/shell/principal/TFPRIN.h"

#include <stdexcept>

#include "forms/shell/TFrmOpcoes.h"
#include "forms/shell/agendamento/TFrmAgendamento.h"
#include "forms/shell/conexao/TFrmConexao.h"
#include "framework/UniUteis.h"
#include "platform/rtl/FloatText.h"
#include "platform/vcl/Application.h"

namespace talvex {

// Defined here and set by MainBlock::Inicia; CaptionPadrao also falls back to it.
std::string AplicativoVer;

TFPRIN::TFPRIN(AppHome home) : home_(std::move(home)) {
    setName("FPRIN");
    setCaption(CaptionJanela);
    setBorderStyle(vcl::BorderStyle::Single);
    setPosition(vcl::FormPosition::ScreenCenter);
    setKeyPreview(true);
    setBounds(0, 0, LarguraJanela, AlturaJanela);
    setMenu(&MainMenu1);

    PageControlGeral.setAlign(vcl::Align::Client);
    GroupBoxProposta.setAlign(vcl::Align::Client);
    GroupBoxProposta.setColor(vcl::clWhite);
    GroupBoxProposta.hide();
    PanelSobre.setAlign(vcl::Align::Client);
    PanelSobre.setColor(vcl::clWhite);
    // The memos lie outside the window's area; with no tab stop, keyboard navigation never lands
    // on them.
    for (vcl::Memo* m : {&MemoLog, &MemoLogExecucao, &MemoErro, &Memo}) m->setTabStop(false);

    // Design state.
    CheckBoxInfoContabil.setEnabled(false);
    CheckBoxAtualizaDadosCusto.setEnabled(false);
    CheckBoxDadosCustoCTB.setEnabled(false);
    CheckBoxAtualizarPrecos.hide();
    CheckBoxGerarArquivo.hide();
    ButtonLerPrecoArq.hide();
    CheckBoxReplicarGrade.hide();
    ProgressBarSec.hide();
    LabelEmpresa.hide();
    XTEditEmpresa.hide();
    // The company code is at most three characters and upper-cased, in both the movement tab and
    // the coupon tab.
    XTEditEmpresa.setCharCase(vcl::CharCase::Upper);
    XTEditEmpresa.setMaxLength(3);
    XTEditEmpresaFC.setCharCase(vcl::CharCase::Upper);
    XTEditEmpresaFC.setMaxLength(3);
    Edittab.setMaxLength(3);
    CheckBoxTodasasEmpresas.hide();
    CheckBoxBaixaValor.hide();
    CheckBoxAlterarDescFisc.hide();
    // The five movement kinds ticked at start. The other movement boxes start unticked.
    for (vcl::CheckBox* c : {&CheckBoxEntradasNF, &CheckBoxEntradasNFCanc, &CheckBoxVendas,
                             &CheckBoxVendasCanc, &CheckBoxBaixas})
        c->setChecked(true);
    PageControlGeral.setActivePage(&TabSheetCadastro);

    // F10 with no modifier, bound to an item that is then hidden with the five below.
    EnviaProp1.setShortCut(vcl::makeShortCut(vcl::vk::F10, vcl::ssNone));
    for (vcl::MenuItem* m : {&EnviaProp1, &MenuItemReprocessa, &MenuItemDifEst, &MenuItemInvSubst,
                             &MenuECF, &MenuMFD})
        m->setVisible(false);

    // Handlers are bound only after the design state above, so the setChecked calls earlier in the
    // constructor run no click rule.
    LigaEventos();
}

// The grids let go of the window's tables before the tables go.
TFPRIN::~TFPRIN() {
    cxGridViewProtesto.setDataSet(nullptr);
    cxGridAlteraItem.setDataSet(nullptr);
}

vcl::TabSheet& TFPRIN::Aba(const char* name, const char* caption) {
    vcl::TabSheet& t = PageControlGeral.addPage(name);
    t.setCaption(caption);
    return t;
}

// The interval is set while the timer is disabled; it is enabled only at the end, and only if
// asked.
vcl::Timer& TFPRIN::Relogio(const char* name, int interval, bool enabled) {
    vcl::Timer& t = make<vcl::Timer>(name);
    t.setEnabled(false);
    t.setInterval(interval);
    t.setEnabled(enabled);
    return t;
}

// Sixteen edits, all sharing XTEditEmpresaKeyPress, so each accepts only what KeyPressNumerico
// lets through.
std::vector<vcl::Edit*> TFPRIN::EditsNumericos() const {
    return {&EditDtFinalEnt,     &EditDtInicioEnt,    &EditFim,           &EditInicio,
            &XTEditEmpresa,      &EditDtFinalBaixa,   &EditDtInicioBaixa, &EditDtInicioFiscal,
            &EditDtFinalFiscal,  &EditDataInicialPro, &EditDataFinalPro,  &EditDtInicialNF,
            &EditDtFinalNF,      &EditDtInicialInv,   &EditDtFinalInv,    &EditDtInicioBaixaPagar};
}

void TFPRIN::LigaEventos() {
    onCreate = [this] { FormCreate(); };
    onShow = [this] { FormShow(); };
    onActivate = [this] { FormActivate(); };
    onClose = [this](vcl::CloseAction& a) { FormClose(a); };
    onResize = [this] { FormResize(); };
    onKeyPress = [this](char& k) { FormKeyPress(k); };
    TimerAcesso.onTimer = [this] { TimerAcessoTimer(); };
    TimerInatividade.onTimer = [this] { TimerInatividadeTimer(); };
    TimerExecucaoAutomatica.onTimer = [this] { TimerExecucaoAutomaticaTimer(); };
    BitBtnRepCad.onClick = [this] { BitBtnRepCadClick(); };
    PageControlGeral.onChange = [this] { PageControlGeralChange(); };
    for (vcl::Edit* e : EditsNumericos()) e->onKeyPress = [this](char& k) { XTEditEmpresaKeyPress(k); };
    XTEditEmpresa.onExit = [this] { XTEditEmpresaExit(); };
    XTEditEmpresaFC.onExit = [this] { XTEditEmpresaFCExit(); };
    for (vcl::Edit* e : {&EditDtInicioEnt, &EditDtFinalEnt}) {
        // Each edit is captured by pointer, so one shared handler works on the edit that fired it.
        e->onEnter = [this, e] { EditDtEntEnter(*e); };
        e->onExit = [this, e] { EditDtEntExit(*e); };
    }
    CheckBoxTodasasEmpresas.onClick = [this] { CheckBoxTodasasEmpresasClick(); };
    // All five boxes run the same handler, but only CheckBoxRepGerais decides whether
    // CheckBoxInfoContabil is enabled.
    for (vcl::CheckBox* c : {&CheckBoxRepGerais, &CheckBoxNBMNCM, &CheckBoxCentrocusto,
                             &CheckBoxAtualizaNCM, &CheckBoxAtualizaCadGerais})
        c->onClick = [this] { CheckBoxRepGeraisClick(); };
    CheckBoxProdAtualizar.onClick = [this] { CheckBoxProdAtualizarClick(); };
    ButtonProdEsp.onClick = [this] { ButtonProdEspClick(); };
    Button1.onClick = [this] { Button1Click(); };
    BitBtn10.onClick = [this] { BitBtn10Click(); };
    ButtonLerPrecoArq.onClick = [this] { ButtonLerPrecoArqClick(); };
    for (vcl::Button* b : {&BitBtn1, &BitBtnSairProposta}) b->onClick = [this] { BitBtnFecharClick(); };

    MenuItemConexao.onClick = [this] { MenuItemConexaoClick(); };
    MenuItemGeral.onClick = [this] { MenuItemGeralClick(); };
    MenuItemFaixaCodigo.onClick = [this] { MenuItemFaixaCodigoClick(); };
    MenuItemAgendamento.onClick = [this] { MenuItemAgendamentoClick(); };
    EnviaProp1.onClick = [this] { EnviaProp1Click(); };
    ESTMES1.onClick = [this] { ESTMES1Click(); };
    MenuItemDifEst.onClick = [this] { MenuItemDifEstClick(); };
    MenuItemInvSubst.onClick = [this] { MenuItemInvSubstClick(); };
    GeraparaBD1.onClick = [this] { GeraparaBD1Click(); };
    Sair1.onClick = [this] { close(); };
    LigaBaixaManual();
    LigaLivrosFiscais();
    LigaRetaguarda();
    LigaProtesto();
    LigaArquivosCupom();
    LigaAtualFiscal();
    LigaPedidos();
    LigaManutencao();
    LigaMovimentacao();
}

namespace {
// Throws logic_error when no application is current, so Avisa and the DialogosDaAplicacao calls
// can only be used while one runs.
vcl::Dialogs& DaAplicacao() {
    vcl::Application* app = vcl::Application::current();
    if (!app) throw std::logic_error("TFPRIN sem aplicação");
    return app->dialogs();
}
}  // namespace

vcl::Dialogs& TFPRIN::Dialogos() const { return DaAplicacao(); }

vcl::ModalResult DialogosDaAplicacao::messageBox(const std::string& text, const std::string& caption,
                                                 vcl::MsgIcon icon, vcl::MsgButtons buttons, int defaultButton) {
    return DaAplicacao().messageBox(text, caption, icon, buttons, defaultButton);
}

std::optional<std::string> DialogosDaAplicacao::inputQuery(const std::string& caption, const std::string& prompt,
                                                           const std::string& defaultText) {
    return DaAplicacao().inputQuery(caption, prompt, defaultText);
}

vcl::ModalResult DialogosDaAplicacao::showModal(vcl::Form& form) { return DaAplicacao().showModal(form); }

void TFPRIN::Avisa(const std::string& texto) {
    MemoLogExecucao.lines().add(texto);
    // In automatic mode ("OA") the warning is only a run-log line; by hand it is also a box.
    if (!Automatico()) Dialogos().messageBox(texto, "Validação", vcl::MsgIcon::Warning);
}

// ---------------------------------------------------------------- small handlers

void TFPRIN::FormActivate() { TimerAcesso.setEnabled(true); }

// FormActivate enables this 10 ms timer on each activation. When the start cleared
// PodeContinuarQk, the first tick closes the window.
void TFPRIN::TimerAcessoTimer() {
    if (PodeContinuarQk) return;
    TimerAcesso.setEnabled(false);  // one close; the loop may tick again before it ends
    close();
}

void TFPRIN::FormClose(vcl::CloseAction&) {
    StringList.reset();
    // The pointer is nulled before the component is freed, so a reentered FormClose finds null and
    // frees nothing twice.
    auto libera = [this](auto*& dialogo) {
        auto* d = dialogo;
        dialogo = nullptr;
        if (d) freeComponent(*d);
    };
    libera(FrmConexao);
    libera(FrmAgendamento);
    libera(FrmOpcoes);
    ConfigIni.reset();
}

void TFPRIN::FormResize() {
    // Any size change is undone: for example, a drag to 800 wide is set back to 633 by 344 at the
    // same position.
    if (width() != LarguraJanela || height() != AlturaJanela)
        setBounds(left(), top(), LarguraJanela, AlturaJanela);
}

void TFPRIN::FormKeyPress(char& key) {
    // Enter moves focus to the next control, and the key is swallowed by setting it to 0.
    if (key != '\r') return;
    key = 0;
    selectNext(true, true);
}

void TFPRIN::PageControlGeralChange() {
    const int i = PageControlGeral.activePageIndex();
    // Only pages 0 and 1 fill an empty company edit, and they fill it with SisCodEmpresa.
    if ((i == 0 || i == 1) && XTEditEmpresa.text().empty()) XTEditEmpresa.setText(SisCodEmpresa);
}

void TFPRIN::XTEditEmpresaKeyPress(char& key) { KeyPressNumerico(key); }

void TFPRIN::XTEditEmpresaExit() {
    // An empty edit is left as it is and changes neither company field.
    if (XTEditEmpresa.text().empty()) return;
    const long long n = rtl::StrToInt(XTEditEmpresa.text());
    // The typed number is rewritten through StrZero with width 3 and no decimals.
    XTEditEmpresa.setText(StrZero(static_cast<double>(n), 3, 0));
    // Both company fields take the code even without a connection; only the city and state lookup
    // below needs the official database.
    SisEmpresa = XTEditEmpresa.text();
    SisCodEmpresa = XTEditEmpresa.text();
    if (!OficialConectado()) return;
    QueryTrabalho.Reset();
    QueryTrabalho.SQL().Add("select RAZAO_SOCIAL,CODIGO_CIDADE,uf FROM DBA.TBGEREMPRESA ");
    QueryTrabalho.SQL().Add("WHERE CODIGO = :EMPRESA ");
    QueryTrabalho.ParamByName("Empresa").setAsString(XTEditEmpresa.text());
    QueryTrabalho.Open();
    Cidade = QueryTrabalho.FieldByName("CODIGO_CIDADE").AsString();
    UF = QueryTrabalho.FieldByName("UF").AsString();
}

void TFPRIN::XTEditEmpresaFCExit() {
    // The coupon tab's company is copied into the movement tab's edit; CriaDiretorios then sets
    // the coupon folders for it.
    XTEditEmpresa.setText(XTEditEmpresaFC.text());
    CriaDiretorios();
}

void TFPRIN::CheckBoxTodasasEmpresasClick() {
    // With every company ticked, the single-company edit is emptied and locked. Unticking unlocks
    // it but leaves it empty.
    if (CheckBoxTodasasEmpresas.checked()) {
        XTEditEmpresa.setText("");
        XTEditEmpresa.setEnabled(false);
    } else {
        XTEditEmpresa.setEnabled(true);
    }
}

void TFPRIN::CheckBoxRepGeraisClick() { CheckBoxInfoContabil.setEnabled(CheckBoxRepGerais.checked()); }

void TFPRIN::CheckBoxProdAtualizarClick() {
    CheckBoxAtualizaDadosCusto.setEnabled(CheckBoxProdAtualizar.checked());
    CheckBoxDadosCustoCTB.setEnabled(CheckBoxProdAtualizar.checked());
}

void TFPRIN::BitBtnFecharClick() { close(); }

}  // namespace talvex
