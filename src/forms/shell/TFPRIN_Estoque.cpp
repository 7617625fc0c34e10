// The stock copies as the main window offers them, and the period edits of the group "Mov Ent".
#include "forms/shell/TFPRIN.h"
#include "forms/replication/Estoque.h"
#include "forms/tools/BaixaManual.h"
#include "forms/transfer/Entrada.h"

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

// The same date rule as the write-off periods.
void TFPRIN::EditDtEntEnter(vcl::Edit& edit) { tools::DataPeriodoEnter(edit); }

void TFPRIN::EditDtEntExit(vcl::Edit& edit) { tools::DataPeriodoExit(edit, Dialogos()); }

}  // namespace talvex
