// The order copy and the fiscal records of sales as the main window offers them.
#include "forms/shell/TFPRIN.h"

namespace talvex {

transfer::ContextoVenda TFPRIN::ContextoVenda() {
    const ConfiguracaoInicial& c = Configuracao;
    const transfer::AjustesVenda ajustes{.idImpressoInformado = c.idImpressoInformado,
                                         .enviandopropostas = enviandopropostas,
                                         .CopiarInfoXMLDanfe = c.CopiarInfoXMLDanfe,
                                         .UtilizaRegraicms = c.UtilizaRegraicms,
                                         .CstPadraoVen = c.CstPadraoVen.empty() ? "000" : c.CstPadraoVen,
                                         .Automatico = Automatico(),
                                         .ExisteFormOrigem = ExisteFormOrigem,
                                         .ExisteLayoutCodigo = ExisteLayoutCodigo,
                                         .ExisteUltimaConsNFEOF = ExisteUltimaConsNFEOF,
                                         .EXISTEUltimaConsNFEFC = EXISTEUltimaConsNFEFC,
                                         .ExisteTabelaDocFiscal = ExisteTabelaDocFiscal};
    transfer::CopiasDaVenda copias{
        .comissionado = [this](const std::string& e, const std::string& codigo) {
            return VerificaComissionado(e, codigo, false);
        },
        .cliente = [this](const std::string& e, const std::string& codigo) {
            return VerificaCliente(e, codigo, false, false, false);
        },
        .produto = [this](const std::string& e, const std::string& codigo) {
            return VerificaProduto(e, codigo, false, false);
        },
        .preco = [this](const std::string& produto, const std::string& cor, const std::string& tamanho,
                        const std::string& tabela) { return ReplicaPrecoEspecifico(produto, cor, tamanho, tabela); }};
    return {ContextoCopia(), ajustes, std::move(copias)};
}

transfer::ResultadoVenda TFPRIN::VerificaVendaEspecifica(const std::string& pEmpresa, const std::string& pPedido,
                                                         bool GeraNovoNumero) {
    transfer::ContextoVenda c = ContextoVenda();
    return transfer::VerificaVendaEspecifica(c, pEmpresa, pPedido, GeraNovoNumero);
}

transfer::ContextoDocFiscal TFPRIN::ContextoDocFiscal() {
    return {ContextoVenda(), EditInicio, EditFim, ProgressBarUni, MemoLog};
}

transfer::ResultadoCopia TFPRIN::VerificaDadosPAFECF(const std::string& pEmpresa, long long ReducaoEspecifica) {
    transfer::ContextoDocFiscal c = ContextoDocFiscal();
    return transfer::VerificaDadosPAFECF(c, pEmpresa, ReducaoEspecifica);
}

transfer::ResultadoCopia TFPRIN::VerificaMovDocFisal(const std::string& pEmpresa, const std::string& pPedido) {
    transfer::ContextoDocFiscal c = ContextoDocFiscal();
    return transfer::VerificaMovDocFisal(c, pEmpresa, pPedido);
}

}  // namespace talvex
