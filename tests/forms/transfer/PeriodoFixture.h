#pragma once
// The order fixture with the generator's sample data of one company sold up to 20/03/2024 and the
// movement period 01/03/2024 to 20/03/2024: the rows each period copy takes from the official
// database, and every column of them compared with what the contingency database holds under the
// destination company, the copy's documented rules listed per column.
#include <map>
#include <string>

#include "VendaFixture.h"
#include "forms/transfer/Cancelamentos.h"
#include "forms/transfer/ChequesReceber.h"
#include "forms/transfer/MovimentoCaixa.h"
#include "forms/transfer/PassosCaixa.h"

namespace talvex::transfer::testing {

class PeriodoFixture : public VendaFixture {
protected:
    void SetUp() override {
        VendaFixture::SetUp();
        ajustes.Inicio = "01/03/2024";
        ajustes.Fim = "20/03/2024";
    }

    static std::string noPeriodo(const std::string& coluna) {
        return "DATE(" + coluna + ") >= '2024/03/01' AND DATE(" + coluna + ") <= '2024/03/20'";
    }
    std::string destino() const { return ajustes.SisCodEmpresaDestino; }
    std::string daEmpresa() const { return "X.EMPRESA = '" + destino() + "'"; }
    std::string empresaDestino() const { return "'" + destino() + "'"; }

    // The register movements the period copy takes: of the period, not of type '6', without a sale
    // or of a sale with a fiscal-printer number or an invoice.
    static std::string movimentoDoPeriodo(const std::string& m) {
        return "(" + m + ".EMPRESA = '001' AND " + noPeriodo(m + ".DATA_REGISTRO") + " AND " + m + ".TIPO <> '6' AND (" +
               m + ".PEDIDO IS NULL OR EXISTS (SELECT NULL FROM DBA.TBVENPEDIDO P WHERE P.EMPRESA = " + m +
               ".EMPRESA AND P.PEDIDO = " + m + ".PEDIDO AND (P.NUMERO_ECF IS NOT NULL OR P.NOTA_FISCAL <> '0000000'))))";
    }
    void confereMovimentos() {
        compara("TBVENMOVIMENTO", "X.REGISTRADORA, X.OPERACAO", movimentoDoPeriodo("X"), daEmpresa(),
                {{"EMPRESA", empresaDestino()}});
        compara("TBVENFECHAMENTO", "X.REGISTRADORA, X.FECHAMENTO",
                "EXISTS (SELECT NULL FROM DBA.TBVENMOVIMENTO M WHERE M.REGISTRADORA = X.REGISTRADORA AND M.FECHAMENTO "
                "= X.FECHAMENTO AND " + movimentoDoPeriodo("M") + ")",
                daEmpresa(), {{"EMPRESA", empresaDestino()}});
    }

    void confereCaixa() {
        std::map<std::string, std::string> e{{"EMPRESA", empresaDestino()}, {"VALOR", "CAST(0 AS NUMERIC(15,2))"}};
        for (const char* c : {"EMPRESA_CCUSTO", "CODIGO_CCUSTO", "EMPRESA_APL", "CODIGO_APL", "ID_MOV_CCUSTO",
                              "ID_TRANSFERENCIA", "ID_INTEGRACAO_CTB", "CONTA_CTB"})
            e[c] = "NULL";
        compara("TBCXALANCTO", "X.CAIXA, X.DATA, X.CODIGO", "X.EMPRESA = '001' AND " + noPeriodo("X.DATA"), daEmpresa(), e);
    }

    // The receivables without an order issued in the period, their instalments and write-offs.
    static std::string daOrigem(const std::string& o) {
        return o + ".EMPRESA = '001' AND " + o + ".PEDIDO_VENDA IS NULL AND " + noPeriodo(o + ".DATA_EMISSAO");
    }
    static std::string daOrigemDe(const std::string& x) {
        return "EXISTS (SELECT NULL FROM DBA.TBRECORIGEM O WHERE O.EMPRESA = " + x + ".EMPRESA AND O.CLIENTE = " + x +
               ".CLIENTE AND O.SERIE = " + x + ".SERIE AND O.NR_DOCUMENTO = " + x + ".NR_DOCUMENTO AND " + daOrigem("O") +
               ")";
    }
    // In the destination: the receivables of no order, whatever else the period copied there.
    std::string semPedido() const { return daEmpresa() + " AND X.PEDIDO_VENDA IS NULL"; }
    std::string deSemPedido() const {
        return daEmpresa() + " AND EXISTS (SELECT NULL FROM DBA.TBRECORIGEM O WHERE O.EMPRESA = X.EMPRESA AND O.CLIENTE "
                             "= X.CLIENTE AND O.SERIE = X.SERIE AND O.NR_DOCUMENTO = X.NR_DOCUMENTO AND O.PEDIDO_VENDA "
                             "IS NULL)";
    }
    void confereReceber() {
        std::map<std::string, std::string> origem{{"EMPRESA", empresaDestino()}};
        for (const char* c : {"CONTRATO", "EMPRESA_CCUSTO", "CODIGO_CCUSTO", "INDICE", "CONTA_CTB", "EMPRESA_APL",
                              "CODIGO_APL", "ID_MOV_CCUSTO", "PEDIDO_VENDA", "ID_RENEGOCIACAO", "ID_INTEGRACAO_CTB"})
            origem[c] = "NULL";
        compara("TBRECORIGEM", "X.CLIENTE, X.SERIE, X.NR_DOCUMENTO", daOrigem("X"), semPedido(), origem);
        compara("TBRECDOCUMENTO", "X.CLIENTE, X.SERIE, X.NR_DOCUMENTO, X.PARCELA", daOrigemDe("X"), deSemPedido(),
                {{"EMPRESA", empresaDestino()},
                 {"DATA_VEN_UTIL", "X.DATA_VENCIMENTO"},
                 {"BANCO", "NULL"},
                 {"BOLETA", "NULL"},
                 {"DATA_FATURA", "NULL"},
                 {"COMISSAO", "CAST(0 AS NUMERIC(7,2))"},
                 {"VALOR_EM_INDICE", "CAST(0 AS NUMERIC(15,4))"},
                 {"BLOQUEADO", "'N'"},
                 {"USUARIO_BLOQUEIO", "NULL"}});
        std::map<std::string, std::string> baixa{{"EMPRESA", empresaDestino()}, {"EMPRESA_BAIXA", "'001'"}};
        for (const char* c : {"CCUSTO_OUTROS", "REGISTRADORA", "OPERACAO", "MOTIVO_DESCONTO", "ID_INTEGRACAO_CTB",
                              "OBSERVACAO", "ID_RETORNO", "PAG_AUTORIZACAO"})
            baixa[c] = "NULL";
        compara("TBRECBAIXA", "X.CLIENTE, X.SERIE, X.NR_DOCUMENTO, X.PARCELA, X.DATA_PAGAMENTO", daOrigemDe("X"),
                deSemPedido(), baixa);
    }

    long long linhas(db::Database& d, const std::string& tabela, const std::string& condicao = "1 = 1") {
        return conta(d, "SELECT COUNT(*) FROM DBA." + tabela + " X WHERE " + condicao);
    }
};

}  // namespace talvex::transfer::testing
