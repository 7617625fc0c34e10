// The copy operations as the main window offers them: each runs on a context made when it starts.
#include "forms/replication/Alterados.h"
#include "forms/replication/CadastrosGerais.h"
#include "forms/replication/ForProd.h"
#include "forms/replication/Precos.h"
#include "forms/replication/ReplicaCadastrosGerais.h"
#include "forms/replication/PrecoMinimo.h"
#include "forms/shell/TFPRIN.h"
#include "forms/transfer/Cliente.h"
#include "forms/transfer/Comissionado.h"
#include "forms/transfer/Produto.h"
#include "framework/UniUteis.h"
#include "platform/rtl/FloatText.h"
#include "forms/transfer/SituacaoTributaria.h"

namespace talvex {

transfer::ContextoCopia TFPRIN::ContextoCopia() {
    const transfer::AjustesCopia ajustes{.DesabilitarTrigger = Configuracao.DesabilitarTrigger,
                                         .SisUsuarioBD = SisUsuarioBD,
                                         .DirSql = DirSql,
                                         .SisCodEmpresa = SisEmpresa,
                                         .SisCodEmpresaDestino = SisEmpresaDestino,
                                         .CopiarObservacaoPedido = Configuracao.CopiarObservacaoPedido};
    return {DatabaseBDQuorvel, DatabaseContingencia, QueryPesquisa, QueryTrabalho, QueryContingencia,
            QueryContingencia2, ProgressBarSec, CheckBoxAtualizaCadGerais, MemoLogExecucao, dialogos_, ajustes,
            [this](bool c) { MudaRegistro(c); },
            [] {
                if (vcl::Application* a = vcl::Application::current()) a->processMessages();
            }};
}

replication::ContextoCadastrosGerais TFPRIN::ContextoCadastrosGerais() {
    const ConfiguracaoInicial& c = Configuracao;
    const replication::AjustesCadastrosGerais ajustes{.IgnorarUsuarioAcesso = c.IgnorarUsuarioAcesso,
                                                      .IgnorarSomenteAcesso = c.IgnorarSomenteAcesso,
                                                      .IgnorarAtualizacaoCadGerais = c.IgnorarAtualizacaoCadGerais,
                                                      .IgnorarComissionado = c.IgnorarComissionado,
                                                      .UtilizaRegraicms = c.UtilizaRegraicms,
                                                      .NaoAtualizarRegraIcmsProd = c.NaoAtualizarRegraIcmsProd,
                                                      .forcacondicaopagamento = c.forcacondicaopagamento,
                                                      .forcaregracomercial = c.forcaregracomercial,
                                                      .UsaLInha = UsaLInha,
                                                      .TipoProcessamento = TipoProcessamento,
                                                      .ExisteRegiao = ExisteRegiao,
                                                      .ScriptBd = ScriptBd};
    return {ContextoCopia(), ajustes,      CheckBoxNBMNCM, CheckBoxAtualizaNCM, CheckBoxInfoContabil,
            LabelInfoCad,    ProgressBarRepCad};
}

transfer::ContextoProduto TFPRIN::ContextoProduto() {
    const ConfiguracaoInicial& c = Configuracao;
    const transfer::AjustesProduto ajustes{.DescricaoFiscalIgualDescricao = c.DescricaoFiscalIgualDescricao,
                                           .NaoAtualizacaoDescFiscal = c.NaoAtualizacaoDescFiscal,
                                           .UtilizaRegraicms = c.UtilizaRegraicms,
                                           .NaoAtualizarRegraIcmsProd = c.NaoAtualizarRegraIcmsProd,
                                           .UsaLInha = UsaLInha,
                                           .AtualizarEstoqueCMP = c.AtualizarEstoqueCMP,
                                           .UsuarioPadrao = c.UsuarioPadrao};
    return {ContextoCopia(),       ajustes,           QueryTrabalhoProduto,       QueryCor,
            CheckBoxProdAtualizar, CheckBoxRepProduto, CheckBoxAtualizaDadosCusto, CheckBoxDadosCustoCTB,
            CheckBoxReplicarAlm};
}

transfer::ResultadoCopia TFPRIN::VerificaProduto(const std::string& pEmpresa, const std::string& PProduto,
                                                 bool Reprocessando, bool ProdutoEspecifico) {
    transfer::ContextoProduto c = ContextoProduto();
    return transfer::VerificaProduto(c, pEmpresa, PProduto, Reprocessando, ProdutoEspecifico);
}

transfer::ContextoCliente TFPRIN::ContextoCliente() {
    const transfer::AjustesCliente ajustes{.UtilizaRegraicms = Configuracao.UtilizaRegraicms,
                                           .ExisteCodigoCalc = ExisteCodigoCalc,
                                           .Automatico = Automatico()};
    return {ContextoCopia(), ajustes, QueryCliente, CheckBoxCliAtualizar, CheckBoxRepCliente};
}

transfer::ResultadoCopia TFPRIN::VerificaCliente(const std::string& pEmpresa, const std::string& PCliente,
                                                 bool Reprocessando, bool Fornecedor, bool VexFC) {
    transfer::ContextoCliente c = ContextoCliente();
    return transfer::VerificaCliente(c, pEmpresa, PCliente, Reprocessando, Fornecedor, VexFC);
}

replication::ContextoAlterados TFPRIN::ContextoAlterados() {
    const ConfiguracaoInicial& c = Configuracao;
    return {ContextoCliente(),
            ContextoProduto(),
            {.UsaSiglaProdutoRep = c.UsaSiglaProdutoRep,
             .SiglaProdutoREP = c.SiglaProdutoREP,
             .QtdSiglaProdutoRep = c.QtdSiglaProdutoRep},
            c.IgnorarProdutosInativos,
            cxDateEditDataVerCli,
            cxDateEditDataVerProd,
            LabelInfoCad,
            ProgressBarRepCad};
}

transfer::ResultadoCopia TFPRIN::ReplicaClientes() {
    replication::ContextoAlterados c = ContextoAlterados();
    return replication::ReplicaClientes(c);
}

transfer::ResultadoCopia TFPRIN::ReplicaRegraClientes() {
    replication::ContextoAlterados c = ContextoAlterados();
    return replication::ReplicaRegraClientes(c);
}

transfer::ResultadoCopia TFPRIN::ReplicaProdutos() {
    replication::ContextoAlterados c = ContextoAlterados();
    return replication::ReplicaProdutos(c);
}

replication::ContextoForProd TFPRIN::ContextoForProd() {
    return {ContextoAlterados(),
            {.ExisteCodigoCalc = ExisteCodigoCalc,
             .UtilizaRegraicmsForProd = Configuracao.UtilizaRegraicmsForProd,
             .CalculoPadrao = Configuracao.CalculoPadrao,
             .SisEmpresa = SisEmpresa},
            QueryForProd,
            QueryForProdCont,
            CheckBoxAtualizaForProd};
}

transfer::ResultadoCopia TFPRIN::ReplicaForProd(const std::string& Produto, const std::string& Fornecedor) {
    replication::ContextoForProd c = ContextoForProd();
    return replication::ReplicaForProd(c, Produto, Fornecedor);
}

replication::AjustesPrecos TFPRIN::AjustesDePrecos(bool Manual) {
    const ConfiguracaoInicial& c = Configuracao;
    replication::AjustesPrecos a{.TabelaPrecoNova = TabelaPrecoNova,
                                 .UsuarioPadrao = c.UsuarioPadrao,
                                 .PercentualMInimoPadrao = c.PercentualMInimoPadrao,
                                 .IgnoraMinimosTabelaPreco = c.IgnoraMinimosTabelaPreco,
                                 .NaoUsarPrecoVendaAutomaticoFC = c.NaoUsarPrecoVendaAutomaticoFC,
                                 .SisEmpresa = SisEmpresa};
    // An automatic run reads its tables from the file each time (and completes the file).
    if (!Manual && ConfigIni) {
        a.TabelaPreco = LeChave(*ConfigIni, chaves::TabelaPreco);
        a.AtualizaTodasAsTabelas = LeChave(*ConfigIni, chaves::AtualizaTodasAsTabelasReplicacao);
    }
    return a;
}

transfer::ResultadoCopia TFPRIN::ReplicaPrecos(bool Manual) {
    replication::ContextoPrecos c{ContextoAlterados(), AjustesDePrecos(Manual), QueryCor,
                                  CheckBoxAtualizarPrecos, cxDateEditDataVerPreco, Edittab,
                                  LabelInfoCadP,           ProgressBarRepCadP};
    return replication::ReplicaPrecos(c, Manual);
}

transfer::ResultadoCopia TFPRIN::ReplicaPrecoEspecifico(const std::string& Produto, const std::string& Cor,
                                                        const std::string& Tamanho, const std::string& Tabela) {
    replication::ContextoPrecoEspecifico c{ContextoCopia(), AjustesDePrecos(true), QueryPrecoOF, QueryPrecoFC};
    return replication::ReplicaPrecoEspecifico(c, Produto, Cor, Tamanho, Tabela);
}

void TFPRIN::BitBtn10Click() {
    CheckBoxAtualizarPrecos.setChecked(true);
    CheckBoxRepPrecos.setChecked(true);
    const transfer::ResultadoCopia r = ReplicaPrecos(true);
    ProgressBarRepCadP.setMax(0);
    ProgressBarRepCadP.setPosition(0);
    if (!r.ok()) {
        // The failure is in the run log; the operator sees it and no completion follows.
        LabelInfoCadP.setCaption(replication::kLegendaFalhas);
        Dialogos().messageBox(r.primeiroErro, "Erro", vcl::MsgIcon::Error);
        return;
    }
    LabelInfoCadP.setCaption("Aguardando Replicação...");
    Dialogos().messageBox("Processo de replicação concluido!", "Informação", vcl::MsgIcon::Information);
}

double TFPRIN::CalculaPercPrecoMinimo(double Preco, double PercMinimo) const {
    return replication::PrecoMinimo(Preco, PercMinimo, Configuracao.PercentualMInimoPadrao);
}

void TFPRIN::Button1Click() {
    const std::string resposta = Dialogos().inputBox("TalvexFC", "Informe o codigo do cliente/fornecedor", "");
    const std::string codigo = StrZero(static_cast<double>(rtl::StrToInt(resposta)), 6, 0);
    // The copy showed its own failure: no success follows it.
    if (!VerificaCliente(SisCodEmpresa, codigo, false, false, false).ok()) return;
    Dialogos().messageBox("Cliente/fornecedor replicado com sucesso!", "Informação", vcl::MsgIcon::Information);
}

void TFPRIN::ButtonProdEspClick() {
    const std::string resposta = Dialogos().inputBox("TalvexFC", "Informe o codigo do Produto", "");
    // An answer that is no number is the conversion error of the application's error box.
    const std::string codigo = StrZero(static_cast<double>(rtl::StrToInt(resposta)), 8, 0);
    const transfer::ResultadoCopia r = VerificaProduto(SisCodEmpresa, codigo, false, true);
    if (!r.ok()) throw std::runtime_error(r.primeiroErro);
    Dialogos().messageBox("Produto replicado com sucesso!", "Informação", vcl::MsgIcon::Information);
}

transfer::ResultadoCopia TFPRIN::GeraCadastros(const std::string& NomeTabela, const std::string& Script,
                                               const std::string& CodigoPrincipal, bool ExisteEmpresaPar,
                                               const std::string& IgnoraCampo) {
    transfer::ContextoCopia ctx = ContextoCopia();
    return replication::GeraCadastros(ctx, NomeTabela, Script, CodigoPrincipal, ExisteEmpresaPar, IgnoraCampo);
}

transfer::ResultadoCopia TFPRIN::AtualizaCadastros(const std::string& NomeTabela,
                                                   const std::vector<std::string>& CamposAtualizaveis,
                                                   const std::string& Condicao, vcl::ProgressBar* Barra) {
    transfer::ContextoCopia ctx = ContextoCopia();
    return replication::AtualizaCadastros(ctx, NomeTabela, CamposAtualizaveis, Condicao, Barra);
}

transfer::ResultadoCopia TFPRIN::VerificaSenha() {
    transfer::ContextoCopia ctx = ContextoCopia();
    return replication::VerificaSenha(ctx);
}

replication::ResultadoCadastrosGerais TFPRIN::ReplicaCadastrosGerais(bool SemEmpresa) {
    replication::ContextoCadastrosGerais c = ContextoCadastrosGerais();
    return replication::ReplicaCadastrosGerais(c, SemEmpresa);
}

transfer::ResultadoCopia TFPRIN::AtualizaSituacaoTributaria() {
    transfer::ContextoCopia ctx = ContextoCopia();
    return transfer::AtualizaSituacaoTributaria(ctx);
}

bool TFPRIN::PedidoExisteContigencia(const std::string& Pedido) {
    transfer::ContextoCopia ctx = ContextoCopia();
    return transfer::PedidoExisteContigencia(ctx, Pedido);
}

transfer::ResultadoCopia TFPRIN::VerificaComissionado(const std::string& pEmpresa, const std::string& PCodigo,
                                                      bool Reprocessando) {
    transfer::ContextoCopia ctx = ContextoCopia();
    return transfer::VerificaComissionado(ctx, pEmpresa, PCodigo, Reprocessando);
}

void TFPRIN::MenuItemNaturezaClick() {
    transfer::ContextoCopia ctx = ContextoCopia();
    replication::MenuItemNaturezaClick(ctx);
}

void TFPRIN::Localdecobrana1Click() {
    transfer::ContextoCopia ctx = ContextoCopia();
    replication::Localdecobrana1Click(ctx);
}

void TFPRIN::CadastraComissionadoNovo1Click() {
    transfer::ContextoCopia ctx = ContextoCopia();
    transfer::CadastraComissionadoNovo1Click(ctx, XTEditEmpresa.text());
}

}  // namespace talvex
