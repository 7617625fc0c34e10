// The main menu's items.
#include <memory>

#include "forms/shell/TFrmOpcoes.h"
#include "forms/shell/agendamento/TFrmAgendamento.h"
#include "forms/shell/conexao/TFrmConexao.h"
#include "forms/shell/principal/TFPRIN.h"
#include "forms/vendas/Venda.h"
#include "forms/vendas/manutencao/TFrmProposta.h"

namespace talvex {

namespace {
// A dialog made for one use: shown modally, freed on the way out, also when it fails.
template <class T>
void MostraEFecha() {
    auto dialogo = std::make_unique<T>();
    dialogo->showModal();
}
}  // namespace

void TFPRIN::MenuItemConexaoClick() {
    if (FrmConexao) FrmConexao->showModal();
}

void TFPRIN::MenuItemGeralClick() {
    if (FrmOpcoes) FrmOpcoes->showModal();
}

void TFPRIN::MenuItemAgendamentoClick() {
    if (FrmAgendamento) FrmAgendamento->showModal();
}

void TFPRIN::EnviaProp1Click() {
    if (Configuracao.idImpressoInformado == 0) {
        Dialogos().messageBox("Impresso nao informado no arquivo ini!", "informação", vcl::MsgIcon::Information);
        return;
    }
    enviandopropostas = true;  // the scheduler waits meanwhile
    bool conectou = false;
    try {
        if (!OficialConectado()) {
            conectou = true;
            FazConecaoBD();
        }
        // The run's settings once the dialog is open: every order it sends lands as an open proposal.
        NovaExecucao();
        copiador::ContextoCopia ctx = ContextoDaCopia(AjustesDaCopia());
        tools::TFrmProposta dialogo(QueryPesquisa, Dialogos(),
                                   {.SisCodEmpresa = SisEmpresa,
                                    .SisCodEmpresaDestino = SisEmpresaDestino,
                                    .SomentePropostaSequenciaOrigem = Configuracao.SomentePropostaSequenciaOrigem},
                                   [&ctx](const std::string& empresa, const std::string& pedido, bool novo,
                                          const transfer::DepoisDaVenda& depois) {
                                       return transfer::VerificaVendaEspecifica(ctx, empresa, pedido, novo, depois);
                                   });
        dialogo.showModal();
    } catch (...) {
        if (conectou) FechaBancos();
        enviandopropostas = false;
        throw;
    }
    if (conectou) FechaBancos();
    enviandopropostas = false;
}

}  // namespace talvex
