#pragma once
// The order fixture with the generator's sample data of one company sold up to 20/03/2024 and the
// movement period 01/03/2024 to 20/03/2024: the rows each period copy takes from the official
// database, and every column of them compared with what the contingency database holds under the
// destination company, the copy's documented rules listed per column.
#include <map>
#include <string>
#include <vector>

#include "forms/estoque/entradas/EntradaCancelada.h"
#include "forms/execucao/PassosCaixa.h"
#include "forms/financeiro/ChequesReceber.h"
#include "forms/financeiro/MovimentoCaixa.h"
#include "forms/vendas/VendaCancelada.h"
#include "forms/vendas/VendaFixture.h"
#include "support/Conferencia.h"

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
    std::string daEmpresa() const { return "EMPRESA = '" + destino() + "'"; }

    // The source rows `origem` selects against the destination's rows of its company (and `destino`),
    // EMPRESA written as the destination company, the columns `nulos` written NULL.
    void confere(const std::string& tabela, const std::string& origem, std::map<std::string, test::Esperado> excecoes = {},
                 const std::vector<std::string>& nulos = {}, const std::string& destinoTambem = "") {
        excecoes["EMPRESA"] = test::vira::Fixo(db::Value(destino()));
        for (const std::string& c : nulos) excecoes[c] = test::vira::Nulo();
        EXPECT_TRUE(test::ConfereLinhas(
            oficial.connection(), contingencia.connection(),
            {.tabela = tabela,
             .origem = origem,
             .destino = daEmpresa() + (destinoTambem.empty() ? "" : " AND " + destinoTambem),
             .excecoes = std::move(excecoes)}));
    }

    // The register movements the period copy takes: of the period, not of type '6', without a sale
    // or of a sale with a fiscal-printer number or an invoice.
    static std::string movimentoDoPeriodo(const std::string& m) {
        return "(" + m + ".EMPRESA = '001' AND " + noPeriodo(m + ".DATA_REGISTRO") + " AND " + m + ".TIPO <> '6' AND (" +
               m + ".PEDIDO IS NULL OR EXISTS (SELECT NULL FROM DBA.TBVENPEDIDO P WHERE P.EMPRESA = " + m +
               ".EMPRESA AND P.PEDIDO = " + m + ".PEDIDO AND (P.NUMERO_ECF IS NOT NULL OR P.NOTA_FISCAL <> '0000000'))))";
    }
    void confereMovimentos() {
        confere("TBVENMOVIMENTO", movimentoDoPeriodo("TBVENMOVIMENTO"));
        confere("TBVENFECHAMENTO", "EXISTS (SELECT NULL FROM DBA.TBVENMOVIMENTO M WHERE M.REGISTRADORA = "
                                   "TBVENFECHAMENTO.REGISTRADORA AND M.FECHAMENTO = TBVENFECHAMENTO.FECHAMENTO AND " +
                                       movimentoDoPeriodo("M") + ")");
    }

    void confereCaixa() {
        confere("TBCXALANCTO", "EMPRESA = '001' AND " + noPeriodo("DATA"), {},
                {"EMPRESA_CCUSTO", "CODIGO_CCUSTO", "EMPRESA_APL", "CODIGO_APL", "ID_MOV_CCUSTO", "ID_TRANSFERENCIA",
                 "ID_INTEGRACAO_CTB", "CONTA_CTB"});
    }

    // The receivables without an order issued in the period, their instalments and write-offs.
    static std::string daOrigem(const std::string& o) {
        return "(" + o + ".EMPRESA = '001' AND " + o + ".PEDIDO_VENDA IS NULL AND " + noPeriodo(o + ".DATA_EMISSAO") + ")";
    }
    static std::string daOrigemDe(const std::string& x) {
        return "EXISTS (SELECT NULL FROM DBA.TBRECORIGEM O WHERE O.EMPRESA = " + x + ".EMPRESA AND O.CLIENTE = " + x +
               ".CLIENTE AND O.SERIE = " + x + ".SERIE AND O.NR_DOCUMENTO = " + x + ".NR_DOCUMENTO AND " + daOrigem("O") +
               ")";
    }
    // In the destination: the receivables of no order, whatever else the period copied there.
    static std::string deSemPedido(const std::string& x) {
        return "EXISTS (SELECT NULL FROM DBA.TBRECORIGEM O WHERE O.EMPRESA = " + x + ".EMPRESA AND O.CLIENTE = " + x +
               ".CLIENTE AND O.SERIE = " + x + ".SERIE AND O.NR_DOCUMENTO = " + x + ".NR_DOCUMENTO AND O.PEDIDO_VENDA "
               "IS NULL)";
    }
    void confereReceber() {
        confere("TBRECORIGEM", daOrigem("TBRECORIGEM"), {},
                {"CONTRATO", "EMPRESA_CCUSTO", "CODIGO_CCUSTO", "INDICE", "CONTA_CTB", "EMPRESA_APL", "CODIGO_APL",
                 "ID_MOV_CCUSTO", "PEDIDO_VENDA", "ID_RENEGOCIACAO", "ID_INTEGRACAO_CTB"},
                "PEDIDO_VENDA IS NULL");
        // The business day is the due date; BLOQUEADO and USUARIO_BLOQUEIO are the destination's defaults.
        confere("TBRECDOCUMENTO", daOrigemDe("TBRECDOCUMENTO"),
                {{"DATA_VEN_UTIL", test::vira::Coluna("DATA_VENCIMENTO")},
                 {"COMISSAO", test::vira::Fixo(db::Value(0))},
                 {"VALOR_EM_INDICE", test::vira::Fixo(db::Value(0))},
                 {"BLOQUEADO", test::vira::Fixo(db::Value("N"))}},
                {"BANCO", "BOLETA", "DATA_FATURA", "USUARIO_BLOQUEIO"}, deSemPedido("TBRECDOCUMENTO"));
        confere("TBRECBAIXA", daOrigemDe("TBRECBAIXA"), {{"EMPRESA_BAIXA", test::vira::Fixo(db::Value("001"))}},
                {"CCUSTO_OUTROS", "REGISTRADORA", "OPERACAO", "MOTIVO_DESCONTO", "ID_INTEGRACAO_CTB", "OBSERVACAO",
                 "ID_RETORNO", "PAG_AUTORIZACAO"},
                deSemPedido("TBRECBAIXA"));
    }

    // The invoiced sales of the period's cash and cheque payments, copied as before they were paid.
    void copiaVendasPagasEmCaixa() {
        const Rows pedidos = rows(
            oficial,
            "SELECT DISTINCT O.PEDIDO_VENDA FROM DBA.TBRECBAIXA B JOIN DBA.TBRECORIGEM O ON O.EMPRESA = B.EMPRESA AND "
            "O.CLIENTE = B.CLIENTE AND O.SERIE = B.SERIE AND O.NR_DOCUMENTO = B.NR_DOCUMENTO JOIN DBA.TBVENPEDIDO P ON "
            "P.EMPRESA = O.EMPRESA AND P.PEDIDO = O.PEDIDO_VENDA WHERE B.EMPRESA = '001' AND " +
                noPeriodo("B.DATA_PAGAMENTO") +
                " AND (B.DINHEIRO + B.CHEQUE_AVISTA) <> 0 AND (P.NOTA_FISCAL <> '0000000' OR P.SERIE_ECF IS NOT NULL)");
        ASSERT_GT(pedidos.size(), 3u);
        for (const auto& p : pedidos) ASSERT_TRUE(copia(p[0], false).copia.ok()) << p[0];
    }

    long long linhas(db::Database& d, const std::string& tabela, const std::string& condicao = "1 = 1") {
        return conta(d, "SELECT COUNT(*) FROM DBA." + tabela + " X WHERE " + condicao);
    }
};

}  // namespace talvex::transfer::testing
