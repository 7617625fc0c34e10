// The stock copies as the main window offers them, and the period edits of the group "Mov Ent".
#include "forms/shell/TFPRIN.h"
#include "forms/replication/Estoque.h"
#include "forms/transfer/Entrada.h"
#include "framework/UniUteis.h"

namespace talvex {

transfer::ResultadoCopia TFPRIN::VerificaEntrada(const std::string& pEmpresa, bool Reprocessando, bool RepUni,
                                                 bool RepComoCancelado) {
    transfer::ContextoEntrada c{ContextoForProd(),
                                {.IgnorarEntradaESF = Configuracao.IgnorarEntradaESF,
                                 .CstPadraoEnt = Configuracao.CstPadraoEnt,
                                 .Automatico = Automatico()},
                                EditInicio,
                                EditFim,
                                ProgressBarUni,
                                MemoLog};
    return transfer::VerificaEntrada(c, pEmpresa, Reprocessando, RepUni, RepComoCancelado);
}

replication::ContextoEstoque TFPRIN::ContextoEstoque() {
    const ConfiguracaoInicial& c = Configuracao;
    return {ContextoProduto(),
            {.UsaSiglaProdutoRep = c.UsaSiglaProdutoRep,
             .SiglaProdutoREP = c.SiglaProdutoREP,
             .QtdSiglaProdutoRep = c.QtdSiglaProdutoRep},
            {.AtualizarPEN = c.AtualizarPEN, .SisEmpresa = SisEmpresa},
            LabelInfoCad,
            ProgressBarRepCad,
            LabelInfo,
            ProgressBarUni,
            EditInicio,
            EditFim,
            ConfigIni.get(),
            [this](const std::string& p, const std::string& cor, const std::string& t, const std::string& tab) {
                return ReplicaPrecoEspecifico(p, cor, t, tab);
            }};
}

transfer::ResultadoCopia TFPRIN::ReplicaAlmox() {
    replication::ContextoEstoque c = ContextoEstoque();
    return replication::ReplicaAlmox(c);
}

transfer::ResultadoCopia TFPRIN::ReplicaEstoqueMensal() {
    replication::ContextoEstoque c = ContextoEstoque();
    return replication::ReplicaEstoqueMensal(c);
}

transfer::ResultadoCopia TFPRIN::ReplicaGrade() {
    replication::ContextoEstoque c = ContextoEstoque();
    return replication::ReplicaGrade(c);
}

void TFPRIN::EditDtEntEnter(vcl::Edit& edit) { edit.setText(Desmascara(edit.text())); }

void TFPRIN::EditDtEntExit(vcl::Edit& edit) {
    if (edit.text().empty()) return;
    edit.setText(Mascara("00/00/0000;0", edit.text()));
    if (DataValida(edit.text(), &edit, true)) return;
    Dialogos().messageBox("Data Inválida", "", vcl::MsgIcon::Error, vcl::MsgButtons::Ok, 0);
    edit.setFocus();
}

}  // namespace talvex
