// The back-office tools as the main window offers them: the ECF items, the tabs "Atual. Preço" and
// "Gerar Dados", and the never-visible items "Reprocessa" > "ESTMES" and "MFD" > "Gera para BD".
// Each takes the window's components and a copy of its settings and company codes of that moment.
#include "forms/estoque/TFrmRepEstMensal.h"
#include "forms/fiscal/GeraDados.h"
#include "forms/fiscal/RelSefazPA.h"
#include "forms/fiscal/Sped.h"
#include "forms/fiscal/TFrmMFDBD.h"
#include "forms/precos/AjustePreco.h"
#include "forms/shell/conexao/CredenciaisBD.h"
#include "forms/shell/principal/TFPRIN.h"
#include "framework/UniUteis.h"

namespace talvex {

namespace {
// Handed to the long tools as their callback, it lets the application process pending messages.
// Without a current application it does nothing.
void Respira() {
    if (vcl::Application* a = vcl::Application::current()) a->processMessages();
}
}  // namespace

void TFPRIN::MenuRelSefazPA1Click() {
    // The SEFAZ report reads through the contingency query and writes its progress to MemoLog,
    // using the destination company code with the company's CNPJ and state registration.
    tools::ContextoRelSefaz c{QueryContingencia, MemoLog,         dialogos_, home_.dir(),
                              SisEmpresaDestino, siscnpjempresa,  sisinscempresa};
    tools::MenuRelSefazPA1Click(c);
}

// SPED gets only the dialogs and the message callback; it receives no query or company from the
// window.
void TFPRIN::SPED1Click() { tools::SPED1Click(dialogos_, Respira); }

// NovaExecucao comes first, and the copy context is built from the settings of that moment. The
// price-table code is the one configured now.
void TFPRIN::BitBtn4Click() {
    NovaExecucao();
    copiador::ContextoCopia ctx = ContextoDaCopia(AjustesDaCopia());
    tools::ContextoAjustePreco c{ctx,
                                 EditSerieNF,
                                 EditNumeroNF,
                                 EditFornecedor,
                                 CurrencyEditAjustePreco,
                                 CurrencyEditPercMinimo,
                                 CurrencyEditPercMinimoLIb,
                                 CheckBoxAlteraPreco,
                                 CheckBoxAlterarDescFisc,
                                 Configuracao.Tabela_Preco};
    tools::BitBtn4Click(c);
}

// The export program gets the official database's alias and name, the reserve credentials, and the
// data folder and ODBC sources file of the current database environment.
void TFPRIN::BitBtn8Click() {
    const db::DatabaseEnvironment& ambiente = db::GetDatabaseEnvironment();
    tools::ContextoGeraDados c{CheckBoxArqDBFtxt,
                               CheckBoxArqClientes,
                               CheckBoxArqProdutos,
                               MemoLog,
                               dialogos_,
                               QueryTrabalho,
                               home_.dir(),
                               SisEmpresa,
                               Configuracao.Tabela_Preco,
                               TabelaPrecoNova,
                               {.Programa = ProgramaDescarga,
                                .Alias = DatabaseBDQuorvel.AliasName,
                                .Banco = DatabaseBDQuorvel.DatabaseName,
                                .Usuario = std::string(UsuarioReservaBD),
                                .Senha = std::string(SenhaReservaBD),
                                .PastaDados = ambiente.dataFolder,
                                .FontesOdbc = ambiente.dataSourceFile}};
    tools::BitBtn8Click(c);
}

// The monthly stock dialog works on the contingency database and its two queries for the
// destination company, and runs modally until it is closed.
void TFPRIN::ESTMES1Click() {
    tools::TFrmRepEstMensal dialogo(
        {DatabaseContingencia, QueryContingencia, QueryContingencia2, SisEmpresaDestino, Respira}, dialogos_);
    dialogo.showModal();
}

// The MFD dialog gets the company code and both database names, and runs modally.
void TFPRIN::GeraparaBD1Click() {
    tools::TFrmMFDBD dialogo({SisEmpresa, SisBd, SisBdSecundario, Respira}, dialogos_);
    dialogo.showModal();
}

// Wires the back-office tools' controls. It must run before those controls are used.
void TFPRIN::LigaRetaguarda() {
    MenuRelSefazPA1.onClick = [this] { MenuRelSefazPA1Click(); };
    SPED1.onClick = [this] { SPED1Click(); };
    BitBtn4.onClick = [this] { BitBtn4Click(); };
    BitBtn8.onClick = [this] { BitBtn8Click(); };
    // BitBtn6 and BitBtn9 both run the same close handler.
    for (vcl::Button* b : {&BitBtn6, &BitBtn9}) b->onClick = [this] { BitBtnFecharClick(); };
    // The maximum lengths match the widths that EditNumeroNFExit and EditFornecedorExit zero-fill
    // to: 9 and 6.
    EditNumeroNF.setMaxLength(9);
    EditFornecedor.setMaxLength(6);
    for (vcl::Edit* e : {&EditNumeroNF, &EditFornecedor}) e->onKeyPress = [](char& k) { KeyPressNumerico(k); };
    EditNumeroNF.onExit = [this] { tools::EditNumeroNFExit(EditNumeroNF); };
    EditFornecedor.onExit = [this] { tools::EditFornecedorExit(EditFornecedor); };
    // Re-pricing starts checked; the fiscal-description box keeps its own initial state.
    CheckBoxAlteraPreco.setChecked(true);
}

}  // namespace talvex
