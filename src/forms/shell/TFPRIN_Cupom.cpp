// The coupon-file tab as the main window offers it (under the "Sobre" panel: reached by program).
#include "forms/shell/TFPRIN.h"
#include "platform/vcl/Application.h"

namespace talvex {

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
    if (ConfigIni) c.ComissionadoVirtual = LeChave(*ConfigIni, chaves::ComissionadoVirtual);
    c.PastaBKP = Configuracao.PastaBKP;
    c.PastaPrograma = home_.dir();
    c.GravaPedidoVirtual = GravaPedidoVirtual;
    c.GravaPedidoNormal = GravaPedidoNormal;
    return c;
}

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
    FileListBoxCupom.setMask("P*.TXT");
    FileListBoxCupom.hide();
    StringGrid.hide();
    Memo.hide();
    for (vcl::Edit* e : {&EditDir, &EditTotalArq, &EditDescricao}) e->setReadOnly(true);
    EditDescricao.setCharCase(vcl::CharCase::Upper);
    EditTotalArq.setText("Total Arq.:");
    fcStatusBar.panels().add("Aguardando ação ... ");
    tools::PreparaGrades(StringGrid, StringGridItens);
    BitBtnVisualizar.onClick = [this] { BitBtnVisualizarClick(); };
    CheckListBox.onClick = [this] { CheckListBoxClick(); };
    ButtonReprocessa.onClick = [this] { ButtonReprocessaClick(); };
}

}  // namespace talvex
