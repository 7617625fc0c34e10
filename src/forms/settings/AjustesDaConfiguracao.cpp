#include "forms/settings/AjustesDaConfiguracao.h"

namespace talvex {

void AplicaConfiguracao(const ConfiguracaoInicial& c, copiador::AjustesCopia& a) {
    a.DesabilitarTrigger = c.DesabilitarTrigger;
    a.CopiarObservacaoPedido = c.CopiarObservacaoPedido;
    a.CopiarInfoXMLDanfe = c.CopiarInfoXMLDanfe;
    a.CstPadraoVen = c.CstPadraoVen.empty() ? "000" : c.CstPadraoVen;
    a.idImpressoInformado = c.idImpressoInformado;
    a.UtilizaRegraicms = c.UtilizaRegraicms;
    a.NaoAtualizarRegraIcmsProd = c.NaoAtualizarRegraIcmsProd;
    a.UtilizaRegraicmsForProd = c.UtilizaRegraicmsForProd;
    a.DescricaoFiscalIgualDescricao = c.DescricaoFiscalIgualDescricao;
    a.NaoAtualizacaoDescFiscal = c.NaoAtualizacaoDescFiscal;
    a.AtualizarEstoqueCMP = c.AtualizarEstoqueCMP;
    a.AtualizarPEN = c.AtualizarPEN;
    a.IgnorarProdutosInativos = c.IgnorarProdutosInativos;
    a.IgnorarEntradaESF = c.IgnorarEntradaESF;
    a.IgnorarUsuarioAcesso = c.IgnorarUsuarioAcesso;
    a.IgnorarSomenteAcesso = c.IgnorarSomenteAcesso;
    a.IgnorarAtualizacaoCadGerais = c.IgnorarAtualizacaoCadGerais;
    a.IgnorarComissionado = c.IgnorarComissionado;
    a.forcacondicaopagamento = c.forcacondicaopagamento;
    a.forcaregracomercial = c.forcaregracomercial;
    a.NaoUsarPrecoVendaAutomaticoFC = c.NaoUsarPrecoVendaAutomaticoFC;
    a.UsuarioPadrao = c.UsuarioPadrao;
    a.CalculoPadrao = c.CalculoPadrao;
    a.CstPadraoEnt = c.CstPadraoEnt;
    a.IgnoraMinimosTabelaPreco = c.IgnoraMinimosTabelaPreco;
    a.PercentualMInimoPadrao = c.PercentualMInimoPadrao;
    a.UsaSiglaProdutoRep = c.UsaSiglaProdutoRep;
    a.SiglaProdutoREP = c.SiglaProdutoREP;
    a.QtdSiglaProdutoRep = c.QtdSiglaProdutoRep;
    a.Registradora = c.Registradora;
    a.CaixaFinanceiro = c.CaixaFinanceiro;
    a.HistoricoCaixa = c.HistoricoCaixa;
    a.SisUsuario = c.SisUsuario;
    a.GeraVENDASsemECFNF = c.GeraVENDASsemECFNF;
    a.ReplicarVendaSEMVerCFNF = c.ReplicarVendaSEMVerCFNF;
    a.Almox = c.Almox.empty() ? "001" : c.Almox;
}

}  // namespace talvex
