#pragma once
// The order fixture over the generator's sample data of one company sold up to 20/03/2024, the
// movement period set to its 30 days, and what the period copies' tests compare: every table an
// order's batch writes, each row against its source with the copy's documented transformations.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "VendaFixture.h"
#include "RegrasDaVenda.h"
#include "support/Conferencia.h"

namespace talvex::transfer::testing {

// The sales each copy selects, as a condition on the order P.
inline const std::string kComNota = "P.PROPOSTA = 'N' AND P.STATUS <> 'C' AND (P.NOTA_FISCAL <> '0000000' OR "
                                    "P.NUMERO_NFCE IS NOT NULL) AND P.DATA_VENDA BETWEEN '2024/02/25' AND '2024/03/19'";
inline const std::string kComCupom =
    "P.PROPOSTA = 'N' AND P.STATUS <> 'C' AND P.NUMERO_ECF IS NOT NULL AND P.DATA_VENDA BETWEEN '2024/02/25' AND "
    "'2024/03/19'";

// Every table an order's batch writes.
inline const char* const kTabelasDaVenda[] = {
    "TBVENPEDIDO",   "TBVENITENSPEDIDO", "TBVENCONSUMIDOR", "TBVENNFECORVANE", "TBVENNFCE", "TBVENPEDIDO_PARCELAS",
    "TBVENPEDIDO_DOC_FISCAL", "TBRECORIGEM", "TBRECDOCUMENTO", "TBRECBAIXA", "TBRECPREDATADO",
    "TBVENPEDIDO_RELACIONADOS", "TBUNIMOV_ALMOX", "TBVENECF_REDUCAO", "TBVENECF_REDUCAO_TOTALIZADOR"};

// The rows of every table an order's batch writes, for a whole comparison.
inline std::map<std::string, Rows> RetratoDaVenda(db::Database& d) {
    std::map<std::string, Rows> r;
    for (const char* t : kTabelasDaVenda) {
        r[t] = db::testing::rowsOf(d.connection(), std::string("SELECT * FROM DBA.") + t);
        std::sort(r[t].begin(), r[t].end());
    }
    return r;
}

class VendasPeriodoFixture : public VendaFixture {
protected:
    void SetUp() override {
        VendaFixture::SetUp();
        // Narrower than the 30 days sold: a bound the copy lost would bring sales outside it.
        ajustes.Inicio = "25/02/2024";
        ajustes.Fim = "19/03/2024";
        ajustes.DirLogs = (dir / "Logs").string();
    }

    // `condicao` on the order P of the row X of `tabela` (by `coluna`, the order's number).
    static std::string doPedido(const std::string& tabela, const std::string& condicao, const char* coluna = "PEDIDO") {
        return "EMPRESA = '001' AND EXISTS (SELECT NULL FROM DBA.TBVENPEDIDO P WHERE P.EMPRESA = " + tabela +
               ".EMPRESA AND P.PEDIDO = " + tabela + "." + coluna + " AND " + condicao + ")";
    }

    ::testing::AssertionResult confere(const test::Conferencia& c) {
        return test::ConfereLinhas(oficial.connection(), contingencia.connection(), c);
    }

    // Every row of the sales `condicao` selects against its source: the header as the copy (`cupom`
    // or with an invoice) writes it, its items, their stock movements and its fiscal records.
    void conferePedidos(const std::string& condicao, bool cupom) {
        using namespace test::vira;
        std::map<std::string, test::Esperado> cabecalho{
            {"ID_INTEGRACAO_CTB", Nulo()},
            {"REGISTRADO", Fixo(db::Value(std::string("S")))},
            {"OBSERVACAO", ObservacaoAparada()}};
        // Not in the period copies' column lists.
        for (const char* c : {"NRPROTOLOCOCANCELAMENTONFCE", "CODIGO_APL_PECA", "CODIGO_APL_SERVICO",
                              "CODIGO_CCUSTO_PECA", "CODIGO_CCUSTO_SERVICO", "COMISSAO_ADICIONAL", "EMPRESA_CCUSTO",
                              "ID_MOV_CCUSTO", "MOTIVO_PERDA", "PEDIDO_ORIGEM", "SEQUENCIA_SG_COMPL", "SG_INTERNA"})
            cabecalho[c] = Nulo();
        for (const char* c : {"NFE_VOLUME", "NFE_ESPECIE", "NFE_MARCA", "NFE_NUMERO", "NFE_PESO_BRUTO",
                              "NFE_PESO_LIQUIDO", "USUARIO_TRANSMISSAO_CORVANE"})
            cabecalho[c] = Nulo();
        if (!cupom)
            for (const char* c : {"SERIE_ECF", "NUMERO_ECF", "ID_ECFREDUCAO"}) cabecalho[c] = Nulo();
        EXPECT_TRUE(confere({.tabela = "TBVENPEDIDO",
                             .origem = "EMPRESA = '001' AND PEDIDO IN (SELECT P.PEDIDO FROM DBA.TBVENPEDIDO P WHERE "
                                       "P.EMPRESA = '001' AND " + condicao + ")",
                             .excecoes = cabecalho}));

        std::map<std::string, test::Esperado> item{{"ADICIONAL_SAIDA", Nulo()},
                                                   {"VALOR_IPI", Nulo()},
                                                   {"COD_ST_ICMS", CstPelaAliquota("ALIQUOTA_ICMS")},
                                                   {"ALIQMEDTRIB", Nulo()}};
        for (const char* c : {"CFOP", "CST_ICMS_ECF", "ALIQ_ICMS_ECF", "BASE_CALC_ICMS_ECF", "VALOR_ICMS_ECF"})
            item[c] = Nulo();
        EXPECT_TRUE(confere({.tabela = "TBVENITENSPEDIDO",
                             .origem = doPedido("TBVENITENSPEDIDO", condicao),
                             .chave = {"EMPRESA", "PEDIDO", "PRODUTO", "COR", "TAMANHO", "AGRUPAMENTO"},
                             .excecoes = item}));
        EXPECT_TRUE(confere({.tabela = "TBUNIMOV_ALMOX",
                             .origem = "EMPRESA = '001' AND EXISTS (SELECT NULL FROM DBA.TBVENITENSPEDIDO I JOIN "
                                       "DBA.TBVENPEDIDO P ON P.EMPRESA = I.EMPRESA AND P.PEDIDO = I.PEDIDO WHERE "
                                       "I.EMPRESA = TBUNIMOV_ALMOX.EMPRESA AND I.IDENTIFICADOR = "
                                       "TBUNIMOV_ALMOX.IDENTIFICADOR AND I.IDENTIFICADOR <> 0 AND " + condicao + ")"}));
        const test::Esperado semRetorno = SemRetorno();
        if (cupom) {
            EXPECT_TRUE(confere({.tabela = "TBVENNFECORVANE", .origem = doPedido("TBVENNFECORVANE", condicao), .vazia = true}));
        } else {
            EXPECT_TRUE(confere({.tabela = "TBVENNFECORVANE",
                                 .origem = doPedido("TBVENNFECORVANE", condicao),
                                 .excecoes = {{"MENSAGEM", semRetorno}}}));
            EXPECT_TRUE(confere({.tabela = "TBVENNFCE",
                                 .origem = doPedido("TBVENNFCE", condicao),
                                 .chave = {"EMPRESA", "PEDIDO", "ULTIMA_CONSULTA", "STATUS"},
                                 .excecoes = {{"MENSAGEM", semRetorno}}}));
        }
        EXPECT_TRUE(confere({.tabela = "TBVENPEDIDO_PARCELAS", .origem = doPedido("TBVENPEDIDO_PARCELAS", condicao)}));
        EXPECT_TRUE(confere({.tabela = "TBVENPEDIDO_DOC_FISCAL", .origem = doPedido("TBVENPEDIDO_DOC_FISCAL", condicao)}));
    }

    std::map<std::string, Rows> retrato() { return RetratoDaVenda(contingencia); }
    void esvazia() {
        for (const char* t : kTabelasDaVenda) run(contingencia, std::string("DELETE FROM DBA.") + t);
    }
};

}  // namespace talvex::transfer::testing
