#pragma once
// The main window: its controls, menus, timers and fields, and the handlers of its own life
// (creation, show, activation, close, resize, keys, page change, company edits, menus).
// The operations of each tab live in their own files and work on this class.
//
// Controls are declared in creation order, which is also their tab order inside each parent.
// Bounds are in the parent's client coordinates; the window is 633 by 344.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "forms/comum/ContextoFerramentas.h"
#include "forms/copiador/Contexto.h"
#include "forms/copiador/Resultado.h"
#include "forms/cupom/arquivo/PastasCupom.h"
#include "forms/cupom/ecf/AlteracoesPedido.h"
#include "forms/cupom/ecf/ArquivosCupom.h"
#include "forms/cupom/ecf/CupomECF.h"
#include "forms/cupom/ecf/ListaPedidos.h"
#include "forms/cupom/pedidos/PedidoCupom.h"
#include "forms/financeiro/baixas/DocVencidos.h"
#include "forms/financeiro/protesto/Protesto.h"
#include "forms/precos/arquivo/PrecoArquivo.h"
#include "forms/settings/ConfigIni.h"
#include "forms/shell/AppHome.h"
#include "forms/shell/conexao/Sondas.h"
#include "forms/vendas/manutencao/Manutencao.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/ini/IniFile.h"
#include "platform/rtl/DateTime.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/DataGrid.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/EventLoop.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/Menus.h"

namespace talvex {

class TFrmOpcoes;
class TFrmConexao;
class TFrmAgendamento;

// Global of the main block: the application's title and the single-instance name.
extern std::string AplicativoVer;

inline constexpr int LarguraJanela = 633;
inline constexpr int AlturaJanela = 344;
inline constexpr const char* CaptionJanela = "TalVEX Lite (Versão 14.0 - 2025)";
inline constexpr const char* TextoVersao = "TAL - VEX (Versão 14.0 - 2025)";

// A page of a page control inside a tab.
inline vcl::TabSheet& Pagina(vcl::PageControl& pc, std::string name, std::string caption) {
    vcl::TabSheet& t = pc.addPage(std::move(name));
    t.setCaption(std::move(caption));
    return t;
}

// The running application's dialog service, looked up at each box: the window swaps its own in
// after start-up, so a reference taken at creation would go stale.
class DialogosDaAplicacao final : public vcl::Dialogs {
public:
    vcl::ModalResult messageBox(const std::string& text, const std::string& caption, vcl::MsgIcon icon,
                                vcl::MsgButtons buttons, int defaultButton) override;
    std::optional<std::string> inputQuery(const std::string& caption, const std::string& prompt,
                                          const std::string& defaultText) override;
    vcl::ModalResult showModal(vcl::Form& form) override;
};

class TFPRIN : public vcl::Form {
public:
    explicit TFPRIN(AppHome home);
    ~TFPRIN() override;

    const AppHome& Home() const { return home_; }

    // ---------------------------------------------------------------- controls
    vcl::PageControl& PageControlGeral = Poe<vcl::PageControl>(*this, "PageControlGeral", "", {0, 0, 625, 290});

    // 0 "Cadastros"
    vcl::TabSheet& TabSheetCadastro = Aba("TabSheetCadastro", "Cadastros");
    vcl::GroupBox& GroupBoxRepGerais = Poe<vcl::GroupBox>(TabSheetCadastro, "GroupBoxRepGerais", "Geral", {4, 2, 200, 122});
    vcl::CheckBox& CheckBoxRepGerais = Poe<vcl::CheckBox>(GroupBoxRepGerais, "CheckBoxRepGerais", "Replicar Cadastros Gerais?", {8, 14, 186, 17});
    vcl::CheckBox& CheckBoxInfoContabil = Poe<vcl::CheckBox>(GroupBoxRepGerais, "CheckBoxInfoContabil", "Replica Infomação Contabil?", {8, 31, 186, 17});
    vcl::CheckBox& CheckBoxNBMNCM = Poe<vcl::CheckBox>(GroupBoxRepGerais, "CheckBoxNBMNCM", "Replicar NBM NCM?", {8, 48, 186, 17});
    vcl::CheckBox& CheckBoxCentrocusto = Poe<vcl::CheckBox>(GroupBoxRepGerais, "CheckBoxCentrocusto", "Centro de Custo?", {8, 65, 186, 17});
    vcl::CheckBox& CheckBoxAtualizaNCM = Poe<vcl::CheckBox>(GroupBoxRepGerais, "CheckBoxAtualizaNCM", "Atualizar NBM NCM?", {8, 82, 186, 17});
    vcl::CheckBox& CheckBoxAtualizaCadGerais = Poe<vcl::CheckBox>(GroupBoxRepGerais, "CheckBoxAtualizaCadGerais", "Atualiza Cadastros Gerais?", {8, 99, 186, 17});

    vcl::GroupBox& GroupBoxCliente = Poe<vcl::GroupBox>(TabSheetCadastro, "GroupBoxCliente", "Cliente", {208, 2, 200, 122});
    vcl::CheckBox& CheckBoxCliAtualizar = Poe<vcl::CheckBox>(GroupBoxCliente, "CheckBoxCliAtualizar", "Atualizar Registros?", {8, 14, 186, 17});
    vcl::CheckBox& CheckBoxRepCliente = Poe<vcl::CheckBox>(GroupBoxCliente, "CheckBoxRepCliente", "Replicar Cliente novos?", {8, 31, 186, 17});
    vcl::CheckBox& CheckBoxRepRegraCli = Poe<vcl::CheckBox>(GroupBoxCliente, "CheckBoxRepRegraCli", "Replicar regra do cliente?", {8, 48, 186, 17});
    vcl::Label& LabelDataVerCli = Poe<vcl::Label>(GroupBoxCliente, "LabelDataVerCli", "Verificar apartir do dia:", {8, 68, 186, 13});
    vcl::DateEdit& cxDateEditDataVerCli = Poe<vcl::DateEdit>(GroupBoxCliente, "cxDateEditDataVerCli", "", {8, 84, 74, 21});
    vcl::Button& Button1 = Poe<vcl::Button>(GroupBoxCliente, "Button1", "Cliente Especifico", {90, 82, 106, 25});

    vcl::GroupBox& GroupBoxProduto = Poe<vcl::GroupBox>(TabSheetCadastro, "GroupBoxProduto", "Produto", {412, 2, 200, 122});
    vcl::CheckBox& CheckBoxProdAtualizar = Poe<vcl::CheckBox>(GroupBoxProduto, "CheckBoxProdAtualizar", "Atualizar Registros?", {8, 16, 186, 14});
    vcl::CheckBox& CheckBoxRepProduto = Poe<vcl::CheckBox>(GroupBoxProduto, "CheckBoxRepProduto", "Replicar Produtos Novos?", {8, 30, 186, 14});
    vcl::CheckBox& CheckBoxAtualizaDadosCusto = Poe<vcl::CheckBox>(GroupBoxProduto, "CheckBoxAtualizaDadosCusto", "Atualiza Dados de Custo?", {8, 44, 186, 14});
    vcl::CheckBox& CheckBoxDadosCustoCTB = Poe<vcl::CheckBox>(GroupBoxProduto, "CheckBoxDadosCustoCTB", "Atualiza Dados de Custo CTB?", {8, 58, 191, 14});
    vcl::CheckBox& CheckBoxReplicarAlm = Poe<vcl::CheckBox>(GroupBoxProduto, "CheckBoxReplicarAlm", "Replicar Alm?", {8, 72, 90, 14});
    vcl::CheckBox& CheckBoxReplicarGrade = Poe<vcl::CheckBox>(GroupBoxProduto, "CheckBoxReplicarGrade", "Replicar Grade?", {100, 72, 94, 14});
    vcl::Label& LabelDataVerProd = Poe<vcl::Label>(GroupBoxProduto, "LabelDataVerProd", "Verificar apartir dia:", {8, 86, 186, 13});
    vcl::DateEdit& cxDateEditDataVerProd = Poe<vcl::DateEdit>(GroupBoxProduto, "cxDateEditDataVerProd", "", {8, 99, 74, 21});
    vcl::Button& ButtonProdEsp = Poe<vcl::Button>(GroupBoxProduto, "ButtonProdEsp", "Produto Especifico", {86, 98, 110, 23});

    vcl::GroupBox& GroupBoxPreco = Poe<vcl::GroupBox>(TabSheetCadastro, "GroupBoxPreco", "Preço:", {4, 126, 200, 92});
    vcl::CheckBox& CheckBoxRepPrecos = Poe<vcl::CheckBox>(GroupBoxPreco, "CheckBoxRepPrecos", "Replicar Preços?", {8, 13, 186, 15});
    vcl::CheckBox& CheckBoxAtualizarPrecos = Poe<vcl::CheckBox>(GroupBoxPreco, "CheckBoxAtualizarPrecos", "Atualizar Registros?", {8, 28, 186, 15});
    vcl::CheckBox& CheckBoxGerarArquivo = Poe<vcl::CheckBox>(GroupBoxPreco, "CheckBoxGerarArquivo", "Gerar em Arquivo?", {8, 43, 186, 15});
    vcl::Label& LabelDataVerPreco = Poe<vcl::Label>(GroupBoxPreco, "LabelDataVerPreco", "Verificar apartir do dia:", {8, 58, 186, 13});
    vcl::DateEdit& cxDateEditDataVerPreco = Poe<vcl::DateEdit>(GroupBoxPreco, "cxDateEditDataVerPreco", "", {8, 70, 84, 21});
    vcl::Button& ButtonLerPrecoArq = Poe<vcl::Button>(GroupBoxPreco, "ButtonLerPrecoArq", "Ler Preço Arquivo", {96, 68, 100, 24});

    vcl::GroupBox& GroupBox4 = Poe<vcl::GroupBox>(TabSheetCadastro, "GroupBox4", "For/Prod", {208, 126, 244, 92});
    vcl::CheckBox& CheckBoxReplicaForProd = Poe<vcl::CheckBox>(GroupBox4, "CheckBoxReplicaForProd", "Replicar Fornecedores dos produtos?", {8, 16, 228, 17});
    vcl::CheckBox& CheckBoxAtualizaForProd = Poe<vcl::CheckBox>(GroupBox4, "CheckBoxAtualizaForProd", "Atualizar Fornecedores dos produtos?", {8, 36, 232, 17});

    vcl::GroupBox& GroupBoxMovEntCad = Poe<vcl::GroupBox>(TabSheetCadastro, "GroupBoxMovEntCad", "Mov Ent", {456, 126, 156, 92});
    vcl::CheckBox& CheckBoxRepMovEnt = Poe<vcl::CheckBox>(GroupBoxMovEntCad, "CheckBoxRepMovEnt", "Replicar?", {8, 16, 120, 17});
    vcl::Label& LabelDtInicioEnt = Poe<vcl::Label>(GroupBoxMovEntCad, "LabelDtInicioEnt", "Data Início:", {8, 38, 68, 13});
    vcl::Edit& EditDtInicioEnt = Poe<vcl::Edit>(GroupBoxMovEntCad, "EditDtInicioEnt", "", {8, 54, 68, 21});
    vcl::Label& LabelDtFinalEnt = Poe<vcl::Label>(GroupBoxMovEntCad, "LabelDtFinalEnt", "Data Final:", {80, 38, 68, 13});
    vcl::Edit& EditDtFinalEnt = Poe<vcl::Edit>(GroupBoxMovEntCad, "EditDtFinalEnt", "", {80, 54, 68, 21});

    vcl::GroupBox& GroupBox3 = Poe<vcl::GroupBox>(TabSheetCadastro, "GroupBox3", "", {4, 220, 608, 40});
    vcl::Label& LabelInfoCad = Poe<vcl::Label>(GroupBox3, "LabelInfoCad", "Aguardando replicação...", {8, 6, 300, 13});
    vcl::ProgressBar& ProgressBarRepCad = Poe<vcl::ProgressBar>(GroupBox3, "ProgressBarRepCad", "", {8, 22, 300, 12});
    vcl::ProgressBar& ProgressBarSec = Poe<vcl::ProgressBar>(GroupBox3, "ProgressBarSec", "", {314, 22, 110, 12});
    vcl::Button& BitBtnRepCad = Poe<vcl::Button>(GroupBox3, "BitBtnRepCad", "&Replicar", {430, 8, 84, 26});
    vcl::Button& BitBtn1 = Poe<vcl::Button>(GroupBox3, "BitBtn1", "&Sair", {518, 8, 84, 26});

    // 1 "Movimentação:"
    vcl::TabSheet& TabSheetMovimentacao = Aba("TabSheetMovimentacao", "Movimentação:");
    vcl::Label& LabelEmpresa = Poe<vcl::Label>(TabSheetMovimentacao, "LabelEmpresa", "Empresa:", {8, 8, 50, 13});
    vcl::Edit& XTEditEmpresa = Poe<vcl::Edit>(TabSheetMovimentacao, "XTEditEmpresa", "", {8, 24, 40, 21});
    vcl::CheckBox& CheckBoxTodasasEmpresas = Poe<vcl::CheckBox>(TabSheetMovimentacao, "CheckBoxTodasasEmpresas", "Todas as empresas?", {56, 26, 130, 17});
    vcl::Label& LabelInicio = Poe<vcl::Label>(TabSheetMovimentacao, "LabelInicio", "Data Início:", {8, 54, 80, 13});
    vcl::Edit& EditInicio = Poe<vcl::Edit>(TabSheetMovimentacao, "EditInicio", "", {8, 70, 84, 21});
    vcl::Label& LabelFim = Poe<vcl::Label>(TabSheetMovimentacao, "LabelFim", "Data Final:", {100, 54, 80, 13});
    vcl::Edit& EditFim = Poe<vcl::Edit>(TabSheetMovimentacao, "EditFim", "", {100, 70, 84, 21});
    vcl::CheckBox& CheckBoxEntradasNF = Poe<vcl::CheckBox>(TabSheetMovimentacao, "CheckBoxEntradasNF", "Mov. Ent. N.F.", {200, 8, 170, 17});
    vcl::CheckBox& CheckBoxEntradasNFCanc = Poe<vcl::CheckBox>(TabSheetMovimentacao, "CheckBoxEntradasNFCanc", "Mov. Ent. N.F. canceladas", {200, 26, 170, 17});
    vcl::CheckBox& CheckBoxVendas = Poe<vcl::CheckBox>(TabSheetMovimentacao, "CheckBoxVendas", "Mov. Ven. N.F.", {200, 44, 170, 17});
    vcl::CheckBox& CheckBoxVendasCanc = Poe<vcl::CheckBox>(TabSheetMovimentacao, "CheckBoxVendasCanc", "Mov. Ven. Canceladas", {200, 62, 170, 17});
    vcl::CheckBox& CheckBoxCupom = Poe<vcl::CheckBox>(TabSheetMovimentacao, "CheckBoxCupom", "Mov. Ven. C.F.", {200, 80, 170, 17});
    vcl::CheckBox& CheckBoxBaixas = Poe<vcl::CheckBox>(TabSheetMovimentacao, "CheckBoxBaixas", "Mov. Baixa Doc.", {200, 98, 170, 17});
    vcl::CheckBox& CheckBoxMovRegistradora = Poe<vcl::CheckBox>(TabSheetMovimentacao, "CheckBoxMovRegistradora", "Mov. Reg.", {200, 116, 170, 17});
    vcl::CheckBox& CheckBoxMovCaixa = Poe<vcl::CheckBox>(TabSheetMovimentacao, "CheckBoxMovCaixa", "Mov. Caixa", {200, 134, 170, 17});
    vcl::CheckBox& CheckBoxMovRec = Poe<vcl::CheckBox>(TabSheetMovimentacao, "CheckBoxMovRec", "Mov. Rec", {380, 8, 170, 17});
    vcl::CheckBox& CheckBoxDocFiscal = Poe<vcl::CheckBox>(TabSheetMovimentacao, "CheckBoxDocFiscal", "Info Doc.F.", {380, 26, 170, 17});
    vcl::CheckBox& CheckBoxDadosPAF = Poe<vcl::CheckBox>(TabSheetMovimentacao, "CheckBoxDadosPAF", "Dados Red.Z", {380, 44, 170, 17});
    vcl::CheckBox& CheckBoxMovNfeSAI = Poe<vcl::CheckBox>(TabSheetMovimentacao, "CheckBoxMovNfeSAI", "Mov NFe Sai.", {380, 62, 170, 17});
    vcl::CheckBox& CheckBoxVinculaReducao = Poe<vcl::CheckBox>(TabSheetMovimentacao, "CheckBoxVinculaReducao", "Vincula Red.Z", {380, 80, 170, 17});
    vcl::CheckBox& CheckBoxEstMensal = Poe<vcl::CheckBox>(TabSheetMovimentacao, "CheckBoxEstMensal", "Est. Mensal", {380, 98, 170, 17});
    vcl::CheckBox& CheckBox60r = Poe<vcl::CheckBox>(TabSheetMovimentacao, "CheckBox60r", "60 R (Resumo Mensal)", {380, 116, 170, 17});
    vcl::CheckBox& CheckBoxICMS = Poe<vcl::CheckBox>(TabSheetMovimentacao, "CheckBoxICMS", "Reprocessa ICMS", {380, 134, 170, 17});
    vcl::Button& BitBtnInicia = Poe<vcl::Button>(TabSheetMovimentacao, "BitBtnInicia", "&Replicar", {430, 164, 84, 28});
    vcl::Button& BitBtn5 = Poe<vcl::Button>(TabSheetMovimentacao, "BitBtn5", "&Sair", {522, 164, 84, 28});
    vcl::Label& LabelInfo = Poe<vcl::Label>(TabSheetMovimentacao, "LabelInfo", "Aguardando Replicação...", {8, 200, 300, 13});
    vcl::Label& LabelInfoEmpresa = Poe<vcl::Label>(TabSheetMovimentacao, "LabelInfoEmpresa", "EMPRESA->", {320, 200, 288, 13});
    vcl::ProgressBar& ProgressBarUni = Poe<vcl::ProgressBar>(TabSheetMovimentacao, "ProgressBarUni", "", {8, 216, 600, 14});
    vcl::ProgressBar& ProgressBarEmp = Poe<vcl::ProgressBar>(TabSheetMovimentacao, "ProgressBarEmp", "", {8, 236, 600, 14});

    // 2 "Baixa Manual"
    vcl::TabSheet& TabSheetBaixa = Aba("TabSheetBaixa", "Baixa Manual");
    vcl::Label& LabelDtInicioBaixa = Poe<vcl::Label>(TabSheetBaixa, "LabelDtInicioBaixa", "Data Início:", {8, 8, 80, 13});
    vcl::Edit& EditDtInicioBaixa = Poe<vcl::Edit>(TabSheetBaixa, "EditDtInicioBaixa", "", {8, 24, 84, 21});
    vcl::Label& LabelDtFinalBaixa = Poe<vcl::Label>(TabSheetBaixa, "LabelDtFinalBaixa", "Data Final:", {100, 8, 80, 13});
    vcl::Edit& EditDtFinalBaixa = Poe<vcl::Edit>(TabSheetBaixa, "EditDtFinalBaixa", "", {100, 24, 84, 21});
    vcl::CheckBox& CheckBoxBaixaValor = Poe<vcl::CheckBox>(TabSheetBaixa, "CheckBoxBaixaValor", "Baixa pelo valor?", {200, 26, 130, 17});
    // Out of sight; its click reads the movement tab's box.
    vcl::CheckBox& CheckBox1 = Poe<vcl::CheckBox>(TabSheetBaixa, "CheckBox1", "Todas as empresas?", {200, 44, 130, 17});
    vcl::Button& BitBtnVerBaixas = Poe<vcl::Button>(TabSheetBaixa, "BitBtnVerBaixas", "&Baixar", {430, 224, 84, 28});
    vcl::Label& LabelInfoDocs = Poe<vcl::Label>(TabSheetBaixa, "LabelInfoDocs", "Aguardando Replicação...", {8, 184, 400, 13});
    vcl::ProgressBar& ProgressBarInfoDocs = Poe<vcl::ProgressBar>(TabSheetBaixa, "ProgressBarInfoDocs", "", {8, 200, 600, 14});
    vcl::Button& BitBtn3 = Poe<vcl::Button>(TabSheetBaixa, "BitBtn3", "&Sair", {522, 224, 84, 28});

    // 3 "Mov. Fis."
    vcl::TabSheet& TabSheetMovESF = Aba("TabSheetMovESF", "Mov. Fis.");
    vcl::Label& LabelDtInicioFiscal = Poe<vcl::Label>(TabSheetMovESF, "LabelDtInicioFiscal", "Data Início:", {8, 8, 80, 13});
    vcl::Edit& EditDtInicioFiscal = Poe<vcl::Edit>(TabSheetMovESF, "EditDtInicioFiscal", "", {8, 24, 84, 21});
    vcl::Label& LabelDtFinalFiscal = Poe<vcl::Label>(TabSheetMovESF, "LabelDtFinalFiscal", "Data Final:", {100, 8, 80, 13});
    vcl::Edit& EditDtFinalFiscal = Poe<vcl::Edit>(TabSheetMovESF, "EditDtFinalFiscal", "", {100, 24, 84, 21});
    vcl::CheckBox& CheckBoxESFMovEnt = Poe<vcl::CheckBox>(TabSheetMovESF, "CheckBoxESFMovEnt", "Mov. Ent", {8, 56, 150, 17});
    vcl::CheckBox& CheckBoxESFMovSaida = Poe<vcl::CheckBox>(TabSheetMovESF, "CheckBoxESFMovSaida", "Mov. Sai.", {200, 56, 150, 17});
    vcl::CheckBox& CheckBoxESFMovTranspEnt = Poe<vcl::CheckBox>(TabSheetMovESF, "CheckBoxESFMovTranspEnt", "Mov. Transp. Ent", {8, 76, 150, 17});
    vcl::CheckBox& CheckBoxESFTranspSAI = Poe<vcl::CheckBox>(TabSheetMovESF, "CheckBoxESFTranspSAI", "Mov.  Transp. Sai.", {200, 76, 150, 17});
    vcl::CheckBox& CheckBoxESFMovFatEnt = Poe<vcl::CheckBox>(TabSheetMovESF, "CheckBoxESFMovFatEnt", "Mov. Fat. Ent.", {8, 96, 150, 17});
    vcl::CheckBox& CheckBoxESFMovFatSai = Poe<vcl::CheckBox>(TabSheetMovESF, "CheckBoxESFMovFatSai", "Mov.  Fat. Sai.", {200, 96, 150, 17});
    vcl::Label& LabelEmpresaESF = Poe<vcl::Label>(TabSheetMovESF, "LabelEmpresaESF", "EMPRESA->", {8, 164, 300, 13});
    vcl::Label& LabelINfoESF = Poe<vcl::Label>(TabSheetMovESF, "LabelINfoESF", "Aguardando Replicação...", {8, 184, 400, 13});
    vcl::ProgressBar& ProgressBarESF = Poe<vcl::ProgressBar>(TabSheetMovESF, "ProgressBarESF", "", {8, 200, 600, 14});
    vcl::ProgressBar& ProgressBarESF2 = Poe<vcl::ProgressBar>(TabSheetMovESF, "ProgressBarESF2", "", {8, 146, 600, 14});
    vcl::Button& BitBtnIniciaESF = Poe<vcl::Button>(TabSheetMovESF, "BitBtnIniciaESF", "&Replicar", {430, 224, 84, 28});
    vcl::Button& BitBtn2 = Poe<vcl::Button>(TabSheetMovESF, "BitBtn2", "&Sair", {522, 224, 84, 28});

    // 4 "Atual. Preço"
    vcl::TabSheet& TabSheetAtualizaPreco = Aba("TabSheetAtualizaPreco", "Atual. Preço");
    vcl::Label& LabelSerieNF = Poe<vcl::Label>(TabSheetAtualizaPreco, "LabelSerieNF", "Serie", {8, 8, 40, 13});
    vcl::Edit& EditSerieNF = Poe<vcl::Edit>(TabSheetAtualizaPreco, "EditSerieNF", "", {8, 24, 40, 21});
    vcl::Label& LabelNumeroNF = Poe<vcl::Label>(TabSheetAtualizaPreco, "LabelNumeroNF", "NF", {56, 8, 40, 13});
    vcl::Edit& EditNumeroNF = Poe<vcl::Edit>(TabSheetAtualizaPreco, "EditNumeroNF", "", {56, 24, 80, 21});
    vcl::Label& LabelFornecedorNF = Poe<vcl::Label>(TabSheetAtualizaPreco, "LabelFornecedorNF", "Fornecedor", {144, 8, 70, 13});
    vcl::Edit& EditFornecedor = Poe<vcl::Edit>(TabSheetAtualizaPreco, "EditFornecedor", "", {144, 24, 64, 21});
    vcl::Label& LabelAjustePreco = Poe<vcl::Label>(TabSheetAtualizaPreco, "LabelAjustePreco", "% Preco", {8, 56, 70, 13});
    vcl::CurrencyEdit& CurrencyEditAjustePreco = Poe<vcl::CurrencyEdit>(TabSheetAtualizaPreco, "CurrencyEditAjustePreco", "", {8, 72, 70, 21});
    vcl::Label& LabelPercMinimo = Poe<vcl::Label>(TabSheetAtualizaPreco, "LabelPercMinimo", "% Minimo", {86, 56, 70, 13});
    vcl::CurrencyEdit& CurrencyEditPercMinimo = Poe<vcl::CurrencyEdit>(TabSheetAtualizaPreco, "CurrencyEditPercMinimo", "", {86, 72, 70, 21});
    vcl::Label& LabelPercMinimoLib = Poe<vcl::Label>(TabSheetAtualizaPreco, "LabelPercMinimoLib", "% Minimo Lib", {164, 56, 80, 13});
    vcl::CurrencyEdit& CurrencyEditPercMinimoLIb = Poe<vcl::CurrencyEdit>(TabSheetAtualizaPreco, "CurrencyEditPercMinimoLIb", "", {164, 72, 70, 21});
    vcl::CheckBox& CheckBoxAlteraPreco = Poe<vcl::CheckBox>(TabSheetAtualizaPreco, "CheckBoxAlteraPreco", "Alterar Preço?", {8, 104, 160, 17});
    vcl::CheckBox& CheckBoxAlterarDescFisc = Poe<vcl::CheckBox>(TabSheetAtualizaPreco, "CheckBoxAlterarDescFisc", "Alterar Des. Fisc (FC)?", {8, 124, 160, 17});
    vcl::Button& BitBtn4 = Poe<vcl::Button>(TabSheetAtualizaPreco, "BitBtn4", "&Ajustar", {430, 224, 84, 28});
    vcl::Button& BitBtn6 = Poe<vcl::Button>(TabSheetAtualizaPreco, "BitBtn6", "&Sair", {522, 224, 84, 28});

    // 5 "Manutenção", 6 "Gerar Dados"
    vcl::TabSheet& TabSheetManutencao = Aba("TabSheetManutencao", "Manutenção");
    vcl::TabSheet& TabSheetGeraDados = Aba("TabSheetGeraDados", "Gerar Dados");
    vcl::CheckBox& CheckBoxArqDBFtxt = Poe<vcl::CheckBox>(TabSheetGeraDados, "CheckBoxArqDBFtxt", "em arquivo dbf", {8, 8, 150, 17});
    vcl::CheckBox& CheckBoxArqClientes = Poe<vcl::CheckBox>(TabSheetGeraDados, "CheckBoxArqClientes", "Clientes", {8, 32, 150, 17});
    vcl::CheckBox& CheckBoxArqProdutos = Poe<vcl::CheckBox>(TabSheetGeraDados, "CheckBoxArqProdutos", "Produtos", {8, 52, 150, 17});
    vcl::Button& BitBtn8 = Poe<vcl::Button>(TabSheetGeraDados, "BitBtn8", "&Gerar", {430, 224, 84, 28});
    vcl::Button& BitBtn9 = Poe<vcl::Button>(TabSheetGeraDados, "BitBtn9", "&Sair", {522, 224, 84, 28});

    // 7 "Preço manual"
    vcl::TabSheet& TabSheetAtuaPrecoManual = Aba("TabSheetAtuaPrecoManual", "Preço manual");
    vcl::Label& LabelTabela = Poe<vcl::Label>(TabSheetAtuaPrecoManual, "LabelTabela", "Tabela:", {8, 8, 50, 13});
    vcl::Edit& Edittab = Poe<vcl::Edit>(TabSheetAtuaPrecoManual, "Edittab", "", {8, 24, 40, 21});
    vcl::Button& BitBtn10 = Poe<vcl::Button>(TabSheetAtuaPrecoManual, "BitBtn10", "&Replicar", {520, 224, 84, 28});
    vcl::Label& LabelInfoCadP = Poe<vcl::Label>(TabSheetAtuaPrecoManual, "LabelInfoCadP", "Aguardando replicação...", {8, 212, 500, 13});
    vcl::ProgressBar& ProgressBarRepCadP = Poe<vcl::ProgressBar>(TabSheetAtuaPrecoManual, "ProgressBarRepCadP", "", {8, 230, 500, 14});

    // 8 "Protesto"
    vcl::TabSheet& TabSheetProtesto = Aba("TabSheetProtesto", "Protesto");
    vcl::Label& LabelVenPro = Poe<vcl::Label>(TabSheetProtesto, "LabelVenPro", "Ven.:", {8, 8, 30, 13});
    vcl::Label& LabelDataInicialPro = Poe<vcl::Label>(TabSheetProtesto, "LabelDataInicialPro", "Inicial:", {42, 8, 50, 13});
    vcl::Edit& EditDataInicialPro = Poe<vcl::Edit>(TabSheetProtesto, "EditDataInicialPro", "", {8, 24, 84, 21});
    vcl::Label& LabelDataFinalPro = Poe<vcl::Label>(TabSheetProtesto, "LabelDataFinalPro", "Final:", {100, 8, 80, 13});
    vcl::Edit& EditDataFinalPro = Poe<vcl::Edit>(TabSheetProtesto, "EditDataFinalPro", "", {100, 24, 84, 21});
    vcl::Label& LabelLocalcobranca = Poe<vcl::Label>(TabSheetProtesto, "LabelLocalcobranca", "Local Cob.:", {192, 8, 56, 13});
    vcl::Edit& EditLocalcobranca = Poe<vcl::Edit>(TabSheetProtesto, "EditLocalcobranca", "", {192, 24, 52, 21});
    vcl::Label& LabelPortador = Poe<vcl::Label>(TabSheetProtesto, "LabelPortador", "Portador:", {252, 8, 60, 13});
    vcl::Edit& EditPortador = Poe<vcl::Edit>(TabSheetProtesto, "EditPortador", "917", {252, 24, 36, 21});
    vcl::Edit& EditNomePortador = Poe<vcl::Edit>(TabSheetProtesto, "EditNomePortador", "PORTADOR", {292, 24, 116, 21});
    vcl::Label& LabelAgenciaCodCedente = Poe<vcl::Label>(TabSheetProtesto, "LabelAgenciaCodCedente", "Agencia/Cód Cedente", {416, 8, 120, 13});
    vcl::Edit& EditAgenciaCodCedente = Poe<vcl::Edit>(TabSheetProtesto, "EditAgenciaCodCedente", "", {416, 24, 120, 21});
    vcl::DBGrid& cxGridViewProtesto = Poe<vcl::DBGrid>(TabSheetProtesto, "cxGridViewProtesto", "", {8, 52, 600, 172});
    vcl::ProgressBar& ProgressBarProtesto = Poe<vcl::ProgressBar>(TabSheetProtesto, "ProgressBarProtesto", "", {8, 236, 328, 14});
    vcl::Button& BitBtnFiltrarprotesto = Poe<vcl::Button>(TabSheetProtesto, "BitBtnFiltrarprotesto", "Filtrar", {344, 230, 84, 26});
    vcl::Button& BitBtnGerarArqProtesto = Poe<vcl::Button>(TabSheetProtesto, "BitBtnGerarArqProtesto", "Gerar", {434, 230, 84, 26});
    vcl::Button& BitBtn14 = Poe<vcl::Button>(TabSheetProtesto, "BitBtn14", "Impr.", {524, 230, 84, 26});

    // 9 "Sobre": the coupon-file controls lie under PanelSobre
    vcl::TabSheet& TabSheetFC = Aba("TabSheetFC", "Vex F.C.");
    vcl::GroupBox& GroupBoxEmpresaFC = Poe<vcl::GroupBox>(TabSheetFC, "GroupBoxEmpresaFC", "Empresa Filtro:", {8, 4, 100, 44});
    vcl::Edit& XTEditEmpresaFC = Poe<vcl::Edit>(GroupBoxEmpresaFC, "XTEditEmpresaFC", "", {8, 16, 40, 21});
    vcl::GroupBox& GroupBoxDirFC = Poe<vcl::GroupBox>(TabSheetFC, "GroupBoxDirFC", "Diretório aonde os txts a serem reprocessados devem estar:", {112, 4, 380, 44});
    vcl::Edit& EditDir = Poe<vcl::Edit>(GroupBoxDirFC, "EditDir", "", {8, 16, 364, 21});
    vcl::Button& BitBtnVisualizar = Poe<vcl::Button>(TabSheetFC, "BitBtnVisualizar", "&Visualizar", {500, 12, 110, 28});
    vcl::FileListBox& FileListBoxCupom = Poe<vcl::FileListBox>(TabSheetFC, "FileListBoxCupom", "", {8, 52, 150, 60});
    vcl::CheckListBox& CheckListBox = Poe<vcl::CheckListBox>(TabSheetFC, "CheckListBox", "", {8, 52, 150, 150});
    vcl::Edit& EditTotalArq = Poe<vcl::Edit>(TabSheetFC, "EditTotalArq", "", {8, 206, 150, 21});
    vcl::Label& LabelPedido = Poe<vcl::Label>(TabSheetFC, "LabelPedido", "Pedido:", {166, 52, 140, 13});
    vcl::Label& LabelCliente = Poe<vcl::Label>(TabSheetFC, "LabelCliente", "Cliente:", {310, 52, 300, 13});
    vcl::Label& LabelTotalVenda = Poe<vcl::Label>(TabSheetFC, "LabelTotalVenda", "Total Venda:", {166, 68, 140, 13});
    vcl::Label& fcLabelDescontoAcrescimo = Poe<vcl::Label>(TabSheetFC, "fcLabelDescontoAcrescimo", "Desconto/Acréscimo:", {310, 68, 300, 13});
    vcl::Label& fcLabelData = Poe<vcl::Label>(TabSheetFC, "fcLabelData", "Data:", {166, 84, 140, 13});
    vcl::Label& fcLabelForma = Poe<vcl::Label>(TabSheetFC, "fcLabelForma", "Forma Pagto:", {310, 84, 300, 13});
    vcl::Label& fcLabelCondicao = Poe<vcl::Label>(TabSheetFC, "fcLabelCondicao", "Condição:", {166, 100, 140, 13});
    vcl::Label& fcLabelUsuario = Poe<vcl::Label>(TabSheetFC, "fcLabelUsuario", "Usuário:", {310, 100, 150, 13});
    vcl::Label& fcLabelVendedor = Poe<vcl::Label>(TabSheetFC, "fcLabelVendedor", "Vendedor:", {464, 100, 146, 13});
    vcl::StringGrid& StringGrid = Poe<vcl::StringGrid>(TabSheetFC, "StringGrid", "", {166, 118, 444, 60});
    vcl::StringGrid& StringGridItens = Poe<vcl::StringGrid>(TabSheetFC, "StringGridItens", "", {166, 118, 444, 84});
    vcl::Edit& EditDescricao = Poe<vcl::Edit>(TabSheetFC, "EditDescricao", "", {166, 206, 444, 21});
    vcl::ProgressBar& ProgressBar = Poe<vcl::ProgressBar>(TabSheetFC, "ProgressBar", "", {8, 232, 484, 12});
    vcl::Button& ButtonReprocessa = Poe<vcl::Button>(TabSheetFC, "ButtonReprocessa", "&Reprocessar", {500, 226, 110, 26});
    vcl::StatusBar& fcStatusBar = Poe<vcl::StatusBar>(TabSheetFC, "fcStatusBar", "", {0, 248, 617, 14});
    vcl::Panel& PanelSobre = Poe<vcl::Panel>(TabSheetFC, "PanelSobre", "", {0, 0, 617, 262});
    vcl::Image& ImageSobre = Poe<vcl::Image>(PanelSobre, "ImageSobre", "", {16, 16, 120, 120});
    vcl::Label& LabelSobre = Poe<vcl::Label>(PanelSobre, "LabelSobre", "Software destinado a replicação de informação entre banco de dados sybase.", {16, 150, 590, 13});
    vcl::Label& fcLabelVersao = Poe<vcl::Label>(PanelSobre, "fcLabelVersao", "", {16, 172, 300, 13});

    // 10 "Atual Fiscal"
    vcl::TabSheet& TabSheetAtuaFiscal = Aba("TabSheetAtuaFiscal", "Atual Fiscal");
    vcl::GroupBox& GroupBoxDadosNF = Poe<vcl::GroupBox>(TabSheetAtuaFiscal, "GroupBoxDadosNF", "Dados NF.", {4, 2, 304, 66});
    vcl::Label& LabelSerieAtuaFiscal = Poe<vcl::Label>(GroupBoxDadosNF, "LabelSerieAtuaFiscal", "Serie", {8, 14, 40, 13});
    vcl::Edit& Edit1 = Poe<vcl::Edit>(GroupBoxDadosNF, "Edit1", "", {8, 30, 40, 21});
    vcl::Label& LabelNFAtuaFiscal = Poe<vcl::Label>(GroupBoxDadosNF, "LabelNFAtuaFiscal", "NF", {54, 14, 40, 13});
    vcl::Edit& Edit2 = Poe<vcl::Edit>(GroupBoxDadosNF, "Edit2", "", {54, 30, 80, 21});
    vcl::Label& LabelFornecedorAtuaFiscal = Poe<vcl::Label>(GroupBoxDadosNF, "LabelFornecedorAtuaFiscal", "Fornecedor", {140, 14, 64, 13});
    vcl::Edit& Edit3 = Poe<vcl::Edit>(GroupBoxDadosNF, "Edit3", "", {140, 30, 64, 21});
    vcl::Button& BitBtn11 = Poe<vcl::Button>(GroupBoxDadosNF, "BitBtn11", "&Excluir Nota", {212, 28, 86, 26});
    vcl::GroupBox& GroupBoxPeriodoNF = Poe<vcl::GroupBox>(TabSheetAtuaFiscal, "GroupBoxPeriodoNF", "Periodo das notas:", {312, 2, 301, 66});
    vcl::Label& LabelDtInicialNF = Poe<vcl::Label>(GroupBoxPeriodoNF, "LabelDtInicialNF", "Data Início:", {8, 14, 80, 13});
    vcl::Edit& EditDtInicialNF = Poe<vcl::Edit>(GroupBoxPeriodoNF, "EditDtInicialNF", "", {8, 30, 84, 21});
    vcl::Label& LabelDtFinalNF = Poe<vcl::Label>(GroupBoxPeriodoNF, "LabelDtFinalNF", "Data Final:", {100, 14, 80, 13});
    vcl::Edit& EditDtFinalNF = Poe<vcl::Edit>(GroupBoxPeriodoNF, "EditDtFinalNF", "", {100, 30, 84, 21});
    vcl::Button& BitBtn12 = Poe<vcl::Button>(GroupBoxPeriodoNF, "BitBtn12", "&Excluir Nota", {206, 28, 86, 26});
    vcl::GroupBox& GroupBoxInventario = Poe<vcl::GroupBox>(TabSheetAtuaFiscal, "GroupBoxInventario", "Atualizar Inventario:", {4, 72, 609, 66});
    vcl::Label& LabelDtInicialInv = Poe<vcl::Label>(GroupBoxInventario, "LabelDtInicialInv", "Data Início Mov:", {8, 14, 90, 13});
    vcl::Edit& EditDtInicialInv = Poe<vcl::Edit>(GroupBoxInventario, "EditDtInicialInv", "", {8, 30, 84, 21});
    vcl::Label& LabelDtFinalInv = Poe<vcl::Label>(GroupBoxInventario, "LabelDtFinalInv", "Data Final Mov:", {100, 14, 90, 13});
    vcl::Edit& EditDtFinalInv = Poe<vcl::Edit>(GroupBoxInventario, "EditDtFinalInv", "", {100, 30, 84, 21});
    vcl::Label& LabelMesInv = Poe<vcl::Label>(GroupBoxInventario, "LabelMesInv", "Mes Inv", {200, 14, 44, 13});
    vcl::Edit& EditMesInv = Poe<vcl::Edit>(GroupBoxInventario, "EditMesInv", "", {200, 30, 36, 21});
    vcl::Label& LabelAnoInv = Poe<vcl::Label>(GroupBoxInventario, "LabelAnoInv", "Ano Inv", {244, 14, 44, 13});
    vcl::Edit& EditAnoInv = Poe<vcl::Edit>(GroupBoxInventario, "EditAnoInv", "", {244, 30, 48, 21});
    vcl::Button& BitBtn13 = Poe<vcl::Button>(GroupBoxInventario, "BitBtn13", "&AtualizarInv.", {300, 28, 90, 26});
    vcl::Label& LabelInfoNF = Poe<vcl::Label>(TabSheetAtuaFiscal, "LabelInfoNF", "Aguardando...", {8, 146, 600, 13});

    // 11 "Baixa Manual Pagar"
    vcl::TabSheet& TabSheetBaixaPagar = Aba("TabSheetBaixaPagar", "Baixa Manual Pagar");
    vcl::Label& LabelDtInicioBaixaPagar = Poe<vcl::Label>(TabSheetBaixaPagar, "LabelDtInicioBaixaPagar", "Data Início:", {8, 8, 80, 13});
    vcl::Edit& EditDtInicioBaixaPagar = Poe<vcl::Edit>(TabSheetBaixaPagar, "EditDtInicioBaixaPagar", "", {8, 24, 84, 21});
    vcl::Label& LabelDtFinalBaixaPagar = Poe<vcl::Label>(TabSheetBaixaPagar, "LabelDtFinalBaixaPagar", "Data Final:", {100, 8, 80, 13});
    vcl::Edit& EditDtFinalBaixaPagar = Poe<vcl::Edit>(TabSheetBaixaPagar, "EditDtFinalBaixaPagar", "", {100, 24, 84, 21});
    // Out of sight; its click reads the movement tab's box.
    vcl::CheckBox& CheckBox2 = Poe<vcl::CheckBox>(TabSheetBaixaPagar, "CheckBox2", "Todas as empresas?", {200, 26, 130, 17});
    vcl::Button& BitBtnVerBaixasPagar = Poe<vcl::Button>(TabSheetBaixaPagar, "BitBtnVerBaixasPagar", "&Baixar", {430, 224, 84, 28});
    vcl::Label& LabelInfoDocsPagar = Poe<vcl::Label>(TabSheetBaixaPagar, "LabelInfoDocsPagar", "Aguardando Replicação...", {8, 184, 400, 13});
    vcl::ProgressBar& ProgressBarInfoDocsPagar = Poe<vcl::ProgressBar>(TabSheetBaixaPagar, "ProgressBarInfoDocsPagar", "", {8, 200, 600, 14});
    vcl::Button& BitBtn16 = Poe<vcl::Button>(TabSheetBaixaPagar, "BitBtn16", "&Sair", {522, 224, 84, 28});

    // 5 "Manutenção" (hidden at every show): four pages of one order's maintenance and two buttons
    vcl::PageControl& PageControlManutencao = Poe<vcl::PageControl>(TabSheetManutencao, "PageControlManutencao", "", {4, 4, 608, 222});
    vcl::TabSheet& TabSheetEliminaVen = Pagina(PageControlManutencao, "TabSheetEliminaVen", "Elimina Ven.");
    vcl::Label& LabelNrPedEliminaVen = Poe<vcl::Label>(TabSheetEliminaVen, "LabelNrPedEliminaVen", "N.º Ped.", {8, 8, 60, 13});
    vcl::Edit& EditNrPedEliminaVen = Poe<vcl::Edit>(TabSheetEliminaVen, "EditNrPedEliminaVen", "", {8, 24, 70, 21});
    vcl::TabSheet& TabSheetStatusCanc = Pagina(PageControlManutencao, "TabSheetStatusCanc", "Status Canc.");
    vcl::Label& LabelNrPedidoStatusCanc = Poe<vcl::Label>(TabSheetStatusCanc, "LabelNrPedidoStatusCanc", "N.º Ped.", {8, 8, 60, 13});
    vcl::Edit& EditNrPedidoStatusCanc = Poe<vcl::Edit>(TabSheetStatusCanc, "EditNrPedidoStatusCanc", "", {8, 24, 70, 21});
    vcl::TabSheet& TabSheetAlteraItemVen = Pagina(PageControlManutencao, "TabSheetAlteraItemVen", "Altera Item Ven.");
    vcl::Label& LabelNrPedAltItem = Poe<vcl::Label>(TabSheetAlteraItemVen, "LabelNrPedAltItem", "N.º Ped.", {8, 4, 60, 13});
    vcl::Edit& EditNrPedAltItem = Poe<vcl::Edit>(TabSheetAlteraItemVen, "EditNrPedAltItem", "", {8, 20, 70, 21});
    vcl::Button& BitBtnVerAlteraItem = Poe<vcl::Button>(TabSheetAlteraItemVen, "BitBtnVerAlteraItem", "Ver Items", {84, 18, 84, 25});
    vcl::DBGrid& cxGridAlteraItem = Poe<vcl::DBGrid>(TabSheetAlteraItemVen, "cxGridAlteraItem", "", {8, 48, 588, 144});
    vcl::TabSheet& TabSheetAlteraVen = Pagina(PageControlManutencao, "TabSheetAlteraVen", "Altera Ven.");
    vcl::Label& LabelNrPedidoAltVenda = Poe<vcl::Label>(TabSheetAlteraVen, "LabelNrPedidoAltVenda", "N.º Ped.", {8, 4, 60, 13});
    vcl::Edit& EditNrPedidoAltVenda = Poe<vcl::Edit>(TabSheetAlteraVen, "EditNrPedidoAltVenda", "", {8, 20, 70, 21});
    vcl::Button& BitBtnVerAlteraVen = Poe<vcl::Button>(TabSheetAlteraVen, "BitBtnVerAlteraVen", "Ver Dados:", {84, 18, 84, 25});
    vcl::Label& LabelVerVenDtVenda = Poe<vcl::Label>(TabSheetAlteraVen, "LabelVerVenDtVenda", "Data da Venda:", {8, 52, 90, 13});
    vcl::Edit& EditVerVenDtVenda = Poe<vcl::Edit>(TabSheetAlteraVen, "EditVerVenDtVenda", "", {8, 68, 84, 21});
    vcl::Label& LabelVerVenSerieCF = Poe<vcl::Label>(TabSheetAlteraVen, "LabelVerVenSerieCF", "Serie CF", {100, 52, 90, 13});
    vcl::Edit& EditVerVenSerieCF = Poe<vcl::Edit>(TabSheetAlteraVen, "EditVerVenSerieCF", "", {100, 68, 140, 21});
    vcl::Label& LabelVerVenNrCF = Poe<vcl::Label>(TabSheetAlteraVen, "LabelVerVenNrCF", "Nr.º CF", {248, 52, 60, 13});
    vcl::Edit& EditVerVenNrCF = Poe<vcl::Edit>(TabSheetAlteraVen, "EditVerVenNrCF", "", {248, 68, 70, 21});
    vcl::Label& LabelNrCOO = Poe<vcl::Label>(TabSheetAlteraVen, "LabelNrCOO", "Nr.º COO", {326, 52, 60, 13});
    vcl::Edit& EditNrCOO = Poe<vcl::Edit>(TabSheetAlteraVen, "EditNrCOO", "", {326, 68, 70, 21});
    vcl::Label& LabelVerVenTotalPedido = Poe<vcl::Label>(TabSheetAlteraVen, "LabelVerVenTotalPedido", "Total Pedido:", {8, 100, 90, 13});
    vcl::CurrencyEdit& CurrencyEditVerVenTotalPedido = Poe<vcl::CurrencyEdit>(TabSheetAlteraVen, "CurrencyEditVerVenTotalPedido", "", {8, 116, 100, 21});
    vcl::Label& LabelVerVenBase = Poe<vcl::Label>(TabSheetAlteraVen, "LabelVerVenBase", "Base Calc:", {116, 100, 90, 13});
    vcl::CurrencyEdit& CurrencyEditVerVenBase = Poe<vcl::CurrencyEdit>(TabSheetAlteraVen, "CurrencyEditVerVenBase", "", {116, 116, 100, 21});
    vcl::Label& LabelVerPedValorIcms = Poe<vcl::Label>(TabSheetAlteraVen, "LabelVerPedValorIcms", "Valor Icms:", {224, 100, 90, 13});
    vcl::CurrencyEdit& CurrencyEditVerPedValorIcms = Poe<vcl::CurrencyEdit>(TabSheetAlteraVen, "CurrencyEditVerPedValorIcms", "", {224, 116, 100, 21});
    vcl::Button& BitBtnManutencao = Poe<vcl::Button>(TabSheetManutencao, "BitBtnManutencao", "Confirma manutenção", {380, 230, 126, 28});
    vcl::Button& BitBtnLimpaManutencao = Poe<vcl::Button>(TabSheetManutencao, "BitBtnLimpaManutencao", "Limpa dados", {512, 230, 100, 28});

    // On the window, outside the page control
    vcl::GroupBox& GroupBoxProposta = Poe<vcl::GroupBox>(*this, "GroupBoxProposta", "", {0, 0, 625, 290});
    vcl::Label& LabelProposta = Poe<vcl::Label>(GroupBoxProposta, "LabelProposta", "Clique no menu  opção:\r\nEnvia Prop.", {40, 60, 540, 120});
    vcl::Button& BitBtnSairProposta = Poe<vcl::Button>(GroupBoxProposta, "BitBtnSairProposta", "&Sair", {520, 240, 84, 28});
    vcl::GroupBox& GroupBoxBotoes = Poe<vcl::GroupBox>(*this, "GroupBoxBotoes", "", {0, 290, 625, 0});
    // A bar of no height: its buttons are never seen and do nothing.
    vcl::Button& BitBtnAplicar = Poe<vcl::Button>(GroupBoxBotoes, "BitBtnAplicar", "&Aplicar", {8, 8, 84, 28});
    vcl::Button& BitBtnVisualizaProduto = Poe<vcl::Button>(GroupBoxBotoes, "BitBtnVisualizaProduto", "Visualiza &Produto", {96, 8, 110, 28});
    vcl::Button& BitBtnReprocessa = Poe<vcl::Button>(GroupBoxBotoes, "BitBtnReprocessa", "&Reprocessa", {210, 8, 84, 28});
    vcl::Button& BitBtnTransfCFNF = Poe<vcl::Button>(GroupBoxBotoes, "BitBtnTransfCFNF", "&Transf. CF em NF", {298, 8, 110, 28});
    vcl::Button& BitBtnCancela = Poe<vcl::Button>(GroupBoxBotoes, "BitBtnCancela", "&Cancela", {412, 8, 84, 28});
    // The run-log memos hold data only; they lie right of the window's area.
    vcl::Memo& MemoLog = Poe<vcl::Memo>(*this, "MemoLog", "", {640, 0, 300, 80});
    vcl::Memo& MemoLogExecucao = Poe<vcl::Memo>(*this, "MemoLogExecucao", "", {640, 84, 300, 80});
    vcl::Memo& MemoErro = Poe<vcl::Memo>(*this, "MemoErro", "", {640, 168, 300, 80});
    vcl::Memo& Memo = Poe<vcl::Memo>(*this, "Memo", "", {640, 252, 300, 80});
    // The order list: its button lies outside the window's area, its grid has no height.
    vcl::Button& BitBtnVer = Poe<vcl::Button>(*this, "BitBtnVer", "&Ver Pedido", {1283, 664, 84, 28});
    vcl::StringGrid& StringGridDados = Poe<vcl::StringGrid>(*this, "StringGridDados", "", {0, 290, 625, 0});
    // The coupon shown before it is saved; hidden but while the question is asked.
    vcl::Memo& MemoCupom = Poe<vcl::Memo>(*this, "MemoCupom", "", {0, 0, 625, 290});

    // ---------------------------------------------------------------- menu
    vcl::MainMenu& MainMenu1 = make<vcl::MainMenu>("MainMenu1");
    vcl::MenuItem& MenuItemConexao = MainMenu1.add("MenuItemConexao", "Conexão");
    vcl::MenuItem& MenuItemGeral = MainMenu1.add("MenuItemGeral", "Opções Gerais");
    vcl::MenuItem& MenuItemFaixaCodigo = MainMenu1.add("MenuItemFaixaCodigo", "Faixa Codigo");
    vcl::MenuItem& MenuItemAgendamento = MainMenu1.add("MenuItemAgendamento", "Agendamento");
    vcl::MenuItem& EnviaProp1 = MainMenu1.add("EnviaProp1", "Envia Prop. (F10)");
    vcl::MenuItem& MenuItemReprocessa = MainMenu1.add("MenuItemReprocessa", "Reprocessa");
    vcl::MenuItem& ESTMES1 = MenuItemReprocessa.add("ESTMES1", "ESTMES");
    vcl::MenuItem& MenuItemDifEst = MainMenu1.add("MenuItemDifEst", "Dif. Est.");
    vcl::MenuItem& MenuItemInvSubst = MainMenu1.add("MenuItemInvSubst", "Inv. Subst");
    vcl::MenuItem& MenuECF = MainMenu1.add("MenuECF", "ECF");
    vcl::MenuItem& MenuRelSefazPA1 = MenuECF.add("MenuRelSefazPA1", "RelSefazPA");
    vcl::MenuItem& SPED1 = MenuECF.add("SPED1", "SPED");
    vcl::MenuItem& MenuMFD = MainMenu1.add("MenuMFD", "MFD");
    vcl::MenuItem& GeraparaBD1 = MenuMFD.add("GeraparaBD1", "Gera para BD");
    vcl::MenuItem& Sair1 = MainMenu1.add("Sair1", "Sair");

    // ---------------------------------------------------------------- timers
    vcl::Timer& TimerAcesso = Relogio("TimerAcesso", 10, false);
    vcl::Timer& TimerInatividade = Relogio("TimerInatividade", 30000, true);
    vcl::Timer& TimerExecucaoAutomatica = Relogio("TimerExecucaoAutomatica", 1000, false);

    // ---------------------------------------------------------------- databases
    // Declared before the queries: a query's open result goes before its connection.
    db::Database DatabaseBDQuorvel{"DatabaseBDQuorvel"};
    db::Database DatabaseContingencia{"DatabaseContingencia"};

    // Bound to the official database (each copier adds the components it reads).
    db::Query QueryTrabalho{"QueryTrabalho"};
    db::Query QueryTrabalhoProduto{"QueryTrabalhoProduto"};
    db::Query QueryCor{"QueryCor"};
    db::Query QueryCliente{"QueryCliente"};
    db::Query QueryForProd{"QueryForProd"};
    db::Query QueryPrecoOF{"QueryPrecoOF"};
    db::Query QueryPesquisa{"QueryPesquisa"};
    db::Query QueryInatividade{"QueryInatividade"};
    // Bound to the contingency database.
    db::Query QueryContingencia{"QueryContingencia"};
    db::Query QueryContingencia2{"QueryContingencia2"};
    db::Query QueryInatividadeCont{"QueryInatividadeCont"};
    db::Query QueryForProdCont{"QueryForProdCont"};
    db::Query QueryPrecoFC{"QueryPrecoFC"};
    db::Query QueryPesquisaCont{"QueryPesquisaCont"};

    std::vector<db::Query*> QueriesOficial();
    std::vector<db::Query*> QueriesContingencia();

    // ---------------------------------------------------------------- fields
    bool PodeContinuarQk = true;
    // The creation's connection reported a failure (a database that did not open, a probe, a value of
    // Conexao.ini): the window goes on as the system has it, and the exit status says so.
    bool ConexaoDoInicioFalhou = false;
    std::string TipoProcessamento;  // "OF" manual, "OA" automatic
    std::string MascaraNumerica;
    std::string DirSql;
    std::unique_ptr<vcl::Strings> StringList;
    // What Config.ini held at creation (Configuracao.ExecucaoAutomatica, .Tabela_Preco...).
    ConfiguracaoInicial Configuracao;
    // Config.ini held a value that must not be used (ConfiguracaoInvalida): said at creation;
    // nothing connects and the window closes once shown.
    std::vector<std::string> ErrosConfiguracao;
    std::string SisEmpresa;         // source company (3 digits)
    std::string SisEmpresaDestino;  // destination company, [ConfigGeral] EmpresaDestino
    bool enviandopropostas = false;
    bool UsaLInha = false;
    std::string Cidade;
    std::string UF;
    std::unique_ptr<ini::IniFile> ConfigIni;
    // Connection state and schema flags (SisBd, SisBdSecundario and the company record are
    // globals of the utility unit).
    std::string SisBdUnificado;
    std::string SisUsuarioBD;
    std::string SisSenhaBD;
    // What the schema probes found, under the names the window's code reads.
    SondasDoEsquema Esquema{.ExisteFormOrigem = false};
    int& TotalEmpresas = Esquema.TotalEmpresas;
    std::string& ScriptBd = Esquema.ScriptBd;
    bool& TabelaPrecoNova = Esquema.TabelaPrecoNova;
    bool& ExisteRegiao = Esquema.ExisteRegiao;
    bool& ExisteUltimaConsNFEOF = Esquema.ExisteUltimaConsNFEOF;
    bool& ExisteCodigoCalc = Esquema.ExisteCodigoCalc;
    bool& ExisteTabelaDocFiscal = Esquema.ExisteTabelaDocFiscal;
    bool& ExisteLayoutCodigo = Esquema.ExisteLayoutCodigo;
    bool& ExisteFormOrigem = Esquema.ExisteFormOrigem;
    bool& EXISTEUltimaConsNFEFC = Esquema.EXISTEUltimaConsNFEFC;
    TFrmConexao* FrmConexao = nullptr;
    TFrmAgendamento* FrmAgendamento = nullptr;
    TFrmOpcoes* FrmOpcoes = nullptr;

    // The 16 edits that take digits only (XTEditEmpresaKeyPress).
    std::vector<vcl::Edit*> EditsNumericos() const;

    // ---------------------------------------------------------------- handlers
    void FormCreate();
    void FormShow();
    void FormActivate();
    void FormClose(vcl::CloseAction& action);
    void FormResize();
    void FormKeyPress(char& key);
    void TimerAcessoTimer();
    void PageControlGeralChange();
    void XTEditEmpresaKeyPress(char& key);
    void XTEditEmpresaExit();
    void XTEditEmpresaFCExit();
    void CheckBoxTodasasEmpresasClick();
    void CheckBoxRepGeraisClick();
    void CheckBoxProdAtualizarClick();
    void BitBtnFecharClick();

    void MenuItemConexaoClick();
    void MenuItemGeralClick();
    void MenuItemFaixaCodigoClick();
    void MenuItemAgendamentoClick();
    void EnviaProp1Click();
    void ESTMES1Click();
    void MenuItemDifEstClick();
    void MenuItemInvSubstClick();
    void GeraparaBD1Click();

    // Connects the official and the contingency database from Conexao.ini (the connection
    // dialog when it is missing), then probes their schemas. A database that does not open is
    // reported once on the connection's channel and the rest goes on without it. A value of
    // Conexao.ini that must not be used (a "Tipo" that is no number, a database user that is not a
    // plain identifier) is reported the same way, neither database is opened and both names are
    // cleared; after ErrosConfiguracao nothing is opened either.
    void FazConecaoBD();
    // The last FazConecaoBD reported a failure.
    bool ConexaoFalhou() const { return conexaoFalhou_; }
    bool OficialConectado() const { return DatabaseBDQuorvel.Connected(); }
    void FechaBancos();
    // Runs a trivial query on the contingency (when configured) or the official database and,
    // when it fails, closes and opens that connection again. An error while opening again
    // reaches the caller.
    void MudaRegistro(bool BdContigencia);
    // The keep-alive of manual mode.
    void TimerInatividadeTimer();
    // The connection state and the schema flags, one "Name=value" line each.
    std::vector<std::string> RelatorioConexao() const;

    bool Automatico() const { return TipoProcessamento == "OA"; }
    // The run-log line and, by hand, a "Validação" box.
    void Avisa(const std::string& texto);
    vcl::Dialogs& Dialogos() const;

    // ---------------------------------------------------------------- copies
    // The run's settings as they are now: Config.ini's, the schema flags, the company codes and
    // the ticks, dates and edits of the tabs. `precosAutomaticos`: the price tables of a run not
    // by hand, read from Config.ini again (and completed there).
    copiador::AjustesCopia AjustesDaCopia(bool precosAutomaticos = false);
    // This window's databases, queries, captions, bars, memos and boxes with `ajustes`.
    copiador::ContextoCopia ContextoDaCopia(copiador::AjustesCopia ajustes);
    // A copy or a run by hand starts here: what the run has said once starts anew.
    void NovaExecucao();
    // "Produto Especifico": asks for a code and copies that product of the company.
    void ButtonProdEspClick();
    // "Cliente Especifico": asks for a code and copies that customer or supplier of the company.
    void Button1Click();
    // "&Replicar" of "Preço manual".
    void BitBtn10Click();
    // The period edits of "Mov Ent": digits on entering, "dd/mm/yyyy" on leaving.
    void EditDtEntEnter(vcl::Edit& edit);
    void EditDtEntExit(vcl::Edit& edit);
    // Bound to no control.
    void MenuItemNaturezaClick();
    void Localdecobrana1Click();
    void CadastraComissionadoNovo1Click();
    void CadastraProduto1Click();
    void Cdigo1Click();

    // "Ler Preço Arquivo", which ends the program after an import that wrote every row; the
    // export runs as a step of the registers run with "Gerar em Arquivo?" ticked.
    void ButtonLerPrecoArqClick();
    replication::ContextoPrecoArquivo ContextoPrecoArquivo(copiador::ContextoCopia ctx);
    replication::EsperasPrecoArquivo EsperasPrecoArquivo;
    replication::ProgramasPrecoArquivo ProgramasPrecoArquivo;

    // ---------------------------------------------------------------- registers run and scheduler
    // What the last registers run did: whether it ran, stopped early, and its failures.
    struct ResultadoReplicacao {
        bool executou = false;
        bool parou = false;
        bool avisado = false;  // its failure had a box of its own: no end box after it
        long long falhas = 0;
        std::string primeiroErro;
        bool ok() const { return falhas == 0 && !parou; }
        void falhou(const std::string& erro) {
            if (falhas++ == 0) primeiroErro = erro;
        }
        void conta(const copiador::ResultadoCopia& r) {
            if (r.ok()) return;
            if (falhas == 0) primeiroErro = r.primeiroErro;
            falhas += r.falhas;
        }
    };
    ResultadoReplicacao UltimaReplicacao;
    // "&Replicar" of "Cadastros": the ticked steps for one company or all, then the run log file.
    void BitBtnRepCadClick();
    bool AlgumaReplicacaoMarcada() const;
    std::filesystem::path ArquivoLogExecucao(rtl::TDateTime momento) const;
    // Saves the run log (MemoLog, then MemoLogExecucao, after the lines the start left) to the day's
    // file, replacing it or, with `acrescenta`, after what it holds; owner-only. A file that cannot
    // be written is said on standard error (by hand also in a box) and in LogNaoGravado.
    void SalvaLogExecucao(const std::filesystem::path& arquivo, bool acrescenta = false);
    // The scheduler's tick and its run; DataExecucao: the day of the last scheduled run.
    void TimerExecucaoAutomaticaTimer();
    std::string DataExecucao;
    int ExecucoesAgendadas = 0;
    // Told when a scheduled run has ended (a headless run that does one run only).
    std::function<void()> aoTerminarExecucao;

    // ---------------------------------------------------------------- back-office tools
    // ECF > "RelSefazPA" and "SPED" (TFPRIN_Retaguarda.cpp).
    void MenuRelSefazPA1Click();
    void SPED1Click();
    // "&Ajustar" of "Atual. Preço" (TFPRIN_Retaguarda.cpp).
    void BitBtn4Click();
    // "&Gerar" of "Gerar Dados" (TFPRIN_Retaguarda.cpp); the unload utility it starts.
    void BitBtn8Click();
    std::string ProgramaDescarga = "talvexunload";

    // ---------------------------------------------------------------- fiscal files (TFPRIN_Fiscal.cpp)
    // The Sintegra file and the ICMS reprocessing of the movement tab's company and period; and the
    // three operations of the tab "Atual Fiscal".
    bool GeraSintegra();
    bool ReprocessaICMS();
    void BitBtn11Click();
    void BitBtn12Click();
    void BitBtn13Click();

    // ---------------------------------------------------------------- movement run (TFPRIN_Movimentacao.cpp)
    // "&Replicar" of "Movimentação:": the Sintegra file or the ICMS reprocessing when their box is
    // ticked; otherwise the ticked steps for one company or every company, the end caption and box
    // decided by the copies' results, the run log file of the day.
    void BitBtnIniciaClick();
    ResultadoReplicacao UltimaMovimentacao;
    std::filesystem::path ArquivoLogMovimentacao(rtl::TDateTime momento) const;
    void CheckBox60rClick();
    void CheckBoxICMSClick();
    void EditInicioEnter();
    void EditInicioExit();
    void EditFimEnter();
    void EditFimExit();

    // ---------------------------------------------------------------- unattended service
    // A run log could not be written since the start; the last scheduled run did not succeed (the
    // exit status says both).
    bool LogNaoGravado = false;
    bool ExecucaoAgendadaFalhou = false;
    // FIRE_TRIGGERS of the program's user found 'OFF' on the database of `q` (left by a copy that was
    // killed) is switched on again, with one run-log line naming the database.
    void ReligaTriggersDesligados(db::Query& q, const std::string& banco);
    // At a start in automatic mode: both databases connected once and closed, so that a switch left
    // off is on again from the start, not from the first scheduled run.
    void VerificaInicioAutomatico();
    // A scheduled run: each company's periods start on the day of its last successful scheduled run
    // (yesterday when there is none), and a company that ended without a failure records the run's day.
    void PeriodoDaEmpresa(const std::string& codigo);
    void EmpresaConcluida(const std::string& codigo);
    // Runs `passo` with the application's boxes going to the run log (a scheduled run waits on none).
    void ComDialogosDoLog(const std::function<void()>& passo);
    bool EmExecucaoAgendada = false;
    rtl::TDateTime DiaDaExecucao = 0;
    // Lines the start logged (settings that could not be completed...): saved at once, and again
    // with the first run's log.
    std::vector<std::string> AvisosDoInicio;

    // ---------------------------------------------------------------- receivable write-offs
    // The due-documents table of the tab "Baixa Manual", shown by the due-documents dialog.
    std::unique_ptr<db::MemTable> SQLMemQueryDocVencido = tools::NovaTabelaDocVencidos();
    void BitBtnVerBaixasClick();
    // The tab "Mov. Fis." (TFPRIN_LivrosFiscais.cpp).
    void BitBtnIniciaESFClick();
    // The payable write-off of the tab "Baixa Manual Pagar", through the same table and dialog.
    void BitBtnVerBaixasPagarClick();

    // ---------------------------------------------------------------- coupon files (TFPRIN_Cupom.cpp)
    // The folders of the company of the coupon tab (DirReprocessa, DirProcessados, DirNaoProcessados,
    // DirNaoProcessadosUni, DirAProcessar), set with its data by CriaDiretorios.
    cupom::PastasCupom PastasFC;
    bool MoveArquivos = false;    // set by the reprocess loop by hand, for the life of the window
    double AliquotaPadrao = 12.0;  // the company's internal ICMS rate
    void CriaDiretorios();
    void BitBtnVisualizarClick();
    void CheckListBoxClick();
    void ButtonReprocessaClick();
    // The order writers of the file the tab shows (PedidoCupom: its name as listed), reading the
    // sale from the view (VendaDaVisao) and the run's settings as they are when each starts.
    bool GravaPedidoVirtual(const std::string& PedidoCupom);
    bool GravaPedidoNormal(const std::string& PedidoCupom);
    transfer::VendaDaVisao VendaDaVisao() const;
    transfer::ContextoPedidoCupom ContextoPedidoCupom();
    tools::ContextoArquivosCupom ContextoArquivosCupom();

    // ---------------------------------------------------------------- protest (TFPRIN_Protesto.cpp)
    // The list of the tab "Protesto", made anew by "Filtrar".
    std::unique_ptr<db::MemTable> SQLMemTableDocProtesto = tools::NovaTabelaDocProtesto();
    void BitBtnFiltrarprotestoClick();
    void BitBtn14Click();
    void BitBtnGerarArqProtestoClick();
    tools::ContextoProtesto ContextoProtesto();
    // The tool dialogs of the menu: code ranges, stock difference, closed inventories
    // (TFPRIN_Ferramentas.cpp).
    tools::ContextoFerramentas ContextoFerramentas();

    // ---------------------------------------------------------------- order list and coupon (TFPRIN_Pedidos.cpp)
    std::string TipoImpressos;  // "C" a fiscal-printer coupon, "N" an invoice; emptied at every show
    std::string Revalidar;      // the order list's printed-form type; nothing fills it
    std::string ClienteLocaliza;
    long long CodigoUltimoPedido = 0;  // ID_ECF of the coupon being built
    bool ImprimiuCupom = false;
    // The altered-items memory, opened at every show.
    std::unique_ptr<db::MemTable> RxMemoryData = tools::NovaTabelaAlteracoes();
    // The local coupon tables (QK/ in the home), opened when a coupon is first built.
    db::Database DatabaseQK{"DatabaseQK"};
    db::Query QueryParadox{"QueryParadox"};
    void BitBtnVerClick();
    void StringGridDadosDblClick();
    void StringGridDadosKeyPress(char& key);
    int VerificaSelecionados();
    void LocalizaCliente1Click();
    void ImprimeECF(const std::string& SerieECF, const std::string& Pedido, const std::string& AVista);
    void RetornaParcelasPedido(const std::string& Pedido, vcl::StringGrid& grade);
    void GravaAlteracaoPedido(const std::string& Pedido, const std::string& Produto, const std::string& Cor,
                              const std::string& Tamanho, double Qtd, double Valor);
    void DeletaAlteracaoPedido(const std::string& Pedido);
    tools::ContextoListaPedidos ContextoListaPedidos();
    tools::ContextoCupomECF ContextoCupomECF();

    // ---------------------------------------------------------------- sales maintenance (TFPRIN_Manutencao.cpp)
    std::unique_ptr<db::MemTable> SQLMemTableAlteraItemVen = tools::NovaTabelaAlteraItemVen();
    bool TrazendoDados = false;
    std::string PedidoAlteraItem;  // the order whose items the table holds
    void BitBtnManutencaoClick();
    void BitBtnLimpaManutencaoClick();
    void BitBtnVerAlteraItemClick();
    void BitBtnVerAlteraVenClick();
    bool EliminaVendaEspecifica(const std::string& Pedido);
    bool CancelaVendaEspecifica(const std::string& Pedido);
    bool AlteraItemVenda(const std::string& Pedido);
    bool AlteraDadosVenda(const std::string& Pedido);
    void SQLMemTableAlteraItemVenBeforePost(int row);

private:
    // Company `codigo` into the company fields, and into the destination's with every company;
    // whether the official database holds it (looked up on `q`).
    bool PoeEmpresa(const std::string& codigo, bool todas, db::Query& q);
    // The movement run of company n.
    // False when a stop asked of the process ended the company's run.
    bool MovimentaEmpresa(int n, bool todas, ResultadoReplicacao& r);
    void ArquivoFiscalMarcado();
    void LigaMovimentacao();
    // The run of company n; false when a step stopped and the run ends. `ultima`: the range's last.
    bool ReplicaEmpresa(int n, bool todas, int ultima, ResultadoReplicacao& r);
    void ExecutaAgendamento(rtl::TDateTime agora);
    void FechaAgendamento(rtl::TDateTime agora);
    long long MinutoUltimaExecucao = -1;
    bool AvisouAgendamento = false;
    void LigaBaixaManual();
    void LigaLivrosFiscais();
    void LigaRetaguarda();
    void LigaProtesto();
    void LigaArquivosCupom();
    void LigaAtualFiscal();
    void LigaPedidos();
    void LigaManutencao();
    vcl::TabSheet& Aba(const char* name, const char* caption);
    vcl::Timer& Relogio(const char* name, int interval, bool enabled);
    void LigaEventos();
    // Runs one step of the creation; an exception is reported and the next step still runs.
    void Passo(const std::function<void()>& passo);
    void AplicaLeitura();
    void LayoutAutomatico();
    void LayoutSomenteProposta();
    void LayoutEstacaoLeitorPreco();
    // Connection steps and probes.
    bool ConectaOficial();
    void ConectaContingencia();
    void FalhaConexao(const std::string& mensagem, std::string& nomeALimpar);
    // A value of the connection that must not be used: reported, and nothing stays open.
    void RecusaConexao(const std::string& erro);
    void SondaOficial(bool aberto);
    void SondaContingencia();
    // A keep-alive step; its failure is shown once until the connection answers again.
    void Mantem(bool& avisado, bool& falhou, const std::function<void()>& passo);

    AppHome home_;
    // The boxes of a scheduled run: each a run-log line, answered with its default button.
    vcl::HeadlessDialogs dialogosDoLog_{[this](const std::string& linha) { MemoLogExecucao.lines().add(linha); }};
    // The keep-alive already reported the outage of this connection.
    bool quedaOficialAvisada_ = false;
    bool conexaoFalhou_ = false;
    bool quedaContingenciaAvisada_ = false;

    DialogosDaAplicacao dialogos_;
    // What the copy or run going on has said once (shared by its contexts).
    std::shared_ptr<copiador::Execucao> execucao_;
};

}  // namespace talvex
