// The order list and the fiscal-printer coupon of an order, as the main window holds them: the
// list's button lies outside the window's area and its grid has no height; the coupon builder is
// called by no control. Both are reached from the form model.
#include "forms/shell/principal/TFPRIN.h"
#include "framework/UniUteis.h"

namespace talvex {

// Builds a fresh context on each call, so every handler below hands the tools functions the
// window's controls and query as they are at that moment. The lambda sends the tools' contingency
// flag back to MudaRegistro on this window.
tools::ContextoListaPedidos TFPRIN::ContextoListaPedidos() {
    return {EditInicio,   EditFim,  XTEditEmpresa,
            StringGridDados, fcStatusBar, QueryTrabalho,
            Dialogos(),   [this](bool contingencia) { MudaRegistro(contingencia); },
            TipoImpressos, Revalidar, ClienteLocaliza};
}

tools::ContextoCupomECF TFPRIN::ContextoCupomECF() {
    // The list is created on the first call and kept afterwards, so the reference the context
    // takes with *StringList stays valid and every later coupon reuses the same list.
    if (!StringList) StringList = std::make_unique<vcl::Strings>();
    tools::ContextoCupomECF c{QueryTrabalho, DatabaseQK,    QueryParadox, Dialogos(),         MemoCupom,
                              *StringList,   *RxMemoryData, home_.dir(),  CodigoUltimoPedido, ImprimiuCupom};
    c.TipoImpressos = TipoImpressos;
    c.Empresa = XTEditEmpresa.text();
    c.TabelaPreco = Configuracao.Tabela_Preco;
    // Without ConfigIni, MarcaECF, PortaECF and VisualizaCupom keep whatever defaults
    // ContextoCupomECF gives them. The printer brand and port are read only when TipoImpressos is
    // "C". VisualizaCupom is read for any print type.
    if (ConfigIni) {
        if (TipoImpressos == "C") {
            c.MarcaECF = LeChave(*ConfigIni, chaves::MarcaECF);
            c.PortaECF = LeChave(*ConfigIni, chaves::PortaECF);
        }
        c.VisualizaCupom = LeChave(*ConfigIni, chaves::VisualizaCupom);
    }
    c.SisUsuario = SisUsuario;
    c.MascaraNumerica = MascaraNumerica;
    c.UsaDescricaoFiscal = UsaDescricaoFiscal;
    c.TabelaPrecoNova = TabelaPrecoNova;
    return c;
}

void TFPRIN::BitBtnVerClick() {
    tools::ContextoListaPedidos c = ContextoListaPedidos();
    tools::BitBtnVerClick(c);
}

void TFPRIN::StringGridDadosDblClick() {
    tools::ContextoListaPedidos c = ContextoListaPedidos();
    tools::StringGridDadosDblClick(c);
}

void TFPRIN::StringGridDadosKeyPress(char& key) {
    tools::ContextoListaPedidos c = ContextoListaPedidos();
    tools::StringGridDadosKeyPress(c, key);
}

int TFPRIN::VerificaSelecionados() {
    tools::ContextoListaPedidos c = ContextoListaPedidos();
    return tools::VerificaSelecionados(c);
}

void TFPRIN::LocalizaCliente1Click() {
    tools::ContextoListaPedidos c = ContextoListaPedidos();
    tools::LocalizaCliente1Click(c);
}

// The coupon context is rebuilt for each print, so the company text, price table and settings are
// taken at the moment of printing.
void TFPRIN::ImprimeECF(const std::string& SerieECF, const std::string& Pedido, const std::string& AVista) {
    tools::ContextoCupomECF c = ContextoCupomECF();
    tools::ImprimeECF(c, SerieECF, Pedido, AVista);
}

// Needs no context: only the working query and the company code shown in XTEditEmpresa reach the
// tools function.
void TFPRIN::RetornaParcelasPedido(const std::string& Pedido, vcl::StringGrid& grade) {
    tools::RetornaParcelasPedido(QueryTrabalho, XTEditEmpresa.text(), Pedido, grade);
}

void TFPRIN::GravaAlteracaoPedido(const std::string& Pedido, const std::string& Produto, const std::string& Cor,
                                  const std::string& Tamanho, double Qtd, double Valor) {
    // Dereferences RxMemoryData, so the memory table must exist before an order change is recorded
    // or deleted.
    tools::GravaAlteracaoPedido(*RxMemoryData, Pedido, Produto, Cor, Tamanho, Qtd, Valor);
}

void TFPRIN::DeletaAlteracaoPedido(const std::string& Pedido) { tools::DeletaAlteracaoPedido(*RxMemoryData, Pedido); }

// The grid is prepared before it is hidden, so its layout is ready when it is shown. The coupon
// memo is kept read-only and out of the tab order. Each handler calls the window's own method,
// which builds a fresh context per event.
void TFPRIN::LigaPedidos() {
    tools::PreparaGradeDados(StringGridDados);
    StringGridDados.hide();
    MemoCupom.setReadOnly(true);
    MemoCupom.setTabStop(false);
    MemoCupom.hide();
    BitBtnVer.onClick = [this] { BitBtnVerClick(); };
    StringGridDados.onDblClick = [this] { StringGridDadosDblClick(); };
    StringGridDados.onKeyPress = [this](char& k) { StringGridDadosKeyPress(k); };
}

}  // namespace talvex
