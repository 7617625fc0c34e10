// The coupon-file tab as the main window offers it (under the "Sobre" panel: reached by program).
#include "forms/cadastros/Cliente.h"
#include "forms/cadastros/Produto.h"
#include "forms/precos/Precos.h"
#include "forms/shell/principal/TFPRIN.h"
#include "framework/UniUteis.h"
#include "platform/vcl/Application.h"

namespace talvex {

// Built anew on each call from the tab's controls, the company edit and values read from
// Config.ini, so each click sees them as they are at that moment. The two callbacks set at the end
// lead back to this window's GravaPedidoVirtual and GravaPedidoNormal.
tools::ContextoArquivosCupom TFPRIN::ContextoArquivosCupom() {
    tools::ContextoArquivosCupom c{
        XTEditEmpresa,   EditDir,         FileListBoxCupom, CheckListBox,     EditTotalArq,
        ProgressBar,     Memo,            StringGrid,       LabelPedido,      LabelCliente,
        LabelTotalVenda, fcLabelDescontoAcrescimo, fcLabelData, fcLabelForma, fcLabelCondicao,
        fcLabelUsuario,  fcLabelVendedor, StringGridItens,  EditDescricao,    fcStatusBar,
        BitBtnVisualizar, MemoLogExecucao, Dialogos(),
        [] {
            if (vcl::Application* a = vcl::Application::current()) a->processMessages();
        },
        PastasFC,        MoveArquivos,    Cidade,           UF,               AliquotaPadrao,
        DatabaseBDQuorvel, QueryTrabalho};
    c.Automatico = Automatico();
    c.ExecucaoAutomatica = Configuracao.ExecucaoAutomatica;
    // Without a Config.ini, ComissionadoVirtual keeps its default.
    if (ConfigIni) c.ComissionadoVirtual = LeChave(*ConfigIni, chaves::ComissionadoVirtual);
    c.PastaBKP = Configuracao.PastaBKP;
    // The program's own folder comes from home_, not from a setting.
    c.PastaPrograma = home_.dir();
    c.GravaPedidoVirtual = [this](const std::string& n) { return GravaPedidoVirtual(n); };
    c.GravaPedidoNormal = [this](const std::string& n) { return GravaPedidoNormal(n); };
    return c;
}

// Reads the sale from the labels and the item grid as they show it now.
transfer::VendaDaVisao TFPRIN::VendaDaVisao() const {
    transfer::VendaDaVisao v{LabelTotalVenda.caption(), fcLabelData.caption(), fcLabelCondicao.caption(),
                             LabelCliente.caption(),    fcLabelUsuario.caption(), fcLabelVendedor.caption(), {}};
    const vcl::StringGrid& g = StringGridItens;
    // Row 0 of the items grid is skipped as its header: a rowCount of 4 makes rows 1 to 3 into
    // three items, and a rowCount of 1 gives none.
    for (int r = 1; r < g.rowCount(); ++r)
        v.itens.push_back({g.cells(tools::ColCodigo, r), g.cells(tools::ColQtd, r), g.cells(tools::ColVlUnit, r),
                           g.cells(tools::ColDescricao, r), g.cells(tools::ColST, r)});
    return v;
}

transfer::ContextoPedidoCupom TFPRIN::ContextoPedidoCupom() {
    // Every row is read and written with the tab's company.
    copiador::AjustesCopia a = AjustesDaCopia();
    // Chained assignment: the origin, source and destination companies all become the edit's text.
    a.SisCodEmpresa = a.SisCodEmpresaDestino = a.EmpresaOrigem = XTEditEmpresa.text();
    transfer::AjustesPedidoCupom p;
    p.Empresa = XTEditEmpresa.text();
    // The commissioned's company is SisCodEmpresa, which was copied from the same edit only when
    // the window was shown, so it can differ from Empresa if the edit has changed since.
    p.EmpresaComissionado = SisCodEmpresa;
    if (ConfigIni) {
        p.ComissionadoVirtual = LeChave(*ConfigIni, chaves::ComissionadoVirtual);
        p.CondicaoPagamentoVirtual = LeChave(*ConfigIni, chaves::CondicaoPagamentoVirtual);
        p.SerieECF = LeChave(*ConfigIni, chaves::SerieECF);
        p.TabelaPreco = LeChave(*ConfigIni, chaves::TabelaPreco);
    }
    p.Cidade = Cidade;
    p.UF = UF;
    p.AliquotaPadrao = AliquotaPadrao;
    p.Pastas = PastasFC;
    p.MoveArquivos = MoveArquivos;
    p.ExecucaoAutomatica = Configuracao.ExecucaoAutomatica;
    // Each callback captures a copy of the adjusted settings and builds a new context on every
    // call, so the product, client and price copies use the tab's company even for a row handled
    // late.
    transfer::CopiasDoPedidoCupom copias{
        .produto = [this, a](const std::string& e, const std::string& codigo) {
            copiador::ContextoCopia ctx = ContextoDaCopia(a);
            return transfer::VerificaProduto(ctx, e, codigo, false, false);
        },
        .cliente = [this, a](const std::string& e, const std::string& codigo) {
            copiador::ContextoCopia ctx = ContextoDaCopia(a);
            return transfer::VerificaCliente(ctx, e, codigo, false, false, false);
        },
        .preco = [this, a](const std::string& produto, const std::string& cor, const std::string& tamanho,
                           const std::string& tabela) {
            copiador::ContextoCopia ctx = ContextoDaCopia(a);
            return replication::ReplicaPrecoEspecifico(ctx, produto, cor, tamanho, tabela);
        }};
    // The order's own context is built from the same copy.
    return {ContextoDaCopia(a), std::move(p), std::move(copias)};
}

// The context and the sale are both rebuilt on each call, so the grid is read as it is when the
// order is written.
bool TFPRIN::GravaPedidoVirtual(const std::string& PedidoCupom) {
    transfer::ContextoPedidoCupom c = ContextoPedidoCupom();
    return transfer::GravaPedidoVirtual(c, VendaDaVisao(), PedidoCupom);
}

bool TFPRIN::GravaPedidoNormal(const std::string& PedidoCupom) {
    transfer::ContextoPedidoCupom c = ContextoPedidoCupom();
    return transfer::GravaPedidoNormal(c, VendaDaVisao(), PedidoCupom);
}

// Each handler here builds a new context and hands it to its routine in tools.
void TFPRIN::CriaDiretorios() {
    tools::ContextoArquivosCupom c = ContextoArquivosCupom();
    tools::CriaDiretorios(c);
}

void TFPRIN::BitBtnVisualizarClick() {
    tools::ContextoArquivosCupom c = ContextoArquivosCupom();
    tools::BitBtnVisualizarClick(c);
}

void TFPRIN::CheckListBoxClick() {
    tools::ContextoArquivosCupom c = ContextoArquivosCupom();
    tools::CheckListBoxClick(c);
}

void TFPRIN::ButtonReprocessaClick() {
    tools::ContextoArquivosCupom c = ContextoArquivosCupom();
    tools::ButtonReprocessaClick(c);
}

void TFPRIN::LigaArquivosCupom() {
    // Only files matching P*.TXT are listed; the list box, the grid and the memo start hidden, and
    // the three edits start read-only.
    FileListBoxCupom.setMask("P*.TXT");
    FileListBoxCupom.hide();
    StringGrid.hide();
    Memo.hide();
    for (vcl::Edit* e : {&EditDir, &EditTotalArq, &EditDescricao}) e->setReadOnly(true);
    EditDescricao.setCharCase(vcl::CharCase::Upper);
    EditTotalArq.setText("Total Arq.:");
    fcStatusBar.panels().add("Aguardando ação ... ");
    tools::PreparaGrades(StringGrid, StringGridItens);
    // The click handlers go through the window's methods, so each click builds its context at that
    // moment.
    BitBtnVisualizar.onClick = [this] { BitBtnVisualizarClick(); };
    CheckListBox.onClick = [this] { CheckListBoxClick(); };
    ButtonReprocessa.onClick = [this] { ButtonReprocessaClick(); };
}

}  // namespace talvex
