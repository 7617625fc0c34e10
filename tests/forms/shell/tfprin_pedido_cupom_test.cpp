// Coupon files written as orders: every column of every row, the official order's instalments and
// receivables, the files by outcome, and nothing written twice.
#include <gtest/gtest.h>

#include "forms/shell/PedidoCupomFixture.h"

namespace talvex::testing {
namespace {

namespace fs = std::filesystem;
using Mapa = std::map<std::string, std::string>;

class PedidoCupom : public PedidoCupomFixture {
protected:
    // Every column of the contingency row equals the official one, but those the copy sets.
    void MesmasColunas(const Mapa& oficial, const Mapa& copia, const Mapa& excecoes) {
        ASSERT_FALSE(oficial.empty());
        ASSERT_EQ(oficial.size(), copia.size());
        for (const auto& [coluna, valor] : oficial) {
            const auto e = excecoes.find(coluna);
            EXPECT_EQ(copia.at(coluna), e == excecoes.end() ? valor : e->second) << coluna;
        }
    }
};

TEST_F(PedidoCupom, ANormalFileWhoseOrderTheOfficialDatabaseHolds) {
    TFPRIN& f = AbreCom();
    Grava(f.PastasFC.DirAProcessar, "P0000777_000321.TXT", Normal());
    Reprocessa(f);
    ASSERT_EQ(f.MemoLogExecucao.lines().lines(), std::vector<std::string>{});
    db::Database& c = f.DatabaseContingencia;
    db::Database& o = f.DatabaseBDQuorvel;
    Mapa cab = Colunas(c, "SELECT * FROM DBA.TBVENPEDIDO WHERE PEDIDO = '0000777'");
    ASSERT_FALSE(cab.empty());
    EXPECT_NE(cab.at("DATA_HORA_VENDA"), "NULL");
    cab.erase("DATA_HORA_VENDA");
    const Mapa esperado = {
        {"EMPRESA", "001"}, {"PEDIDO", "0000777"}, {"AJUSTE_DESCONTO", "0.00"}, {"COMISSIONADO", "0001"},
        {"DATA_PEDIDO", "2025-03-05"}, {"GERA_MANIFESTO", "N"}, {"NATUREZA_OPERACAO", "5"}, {"NOTA_FISCAL", "0000000"},
        {"PROPOSTA", "N"}, {"VALOR_ISS", "0.00"}, {"BASE_CALC_ICMS", "20.00"}, {"CLIENTE", "000042"},
        {"CODIGO_APL_PECA", "NULL"}, {"CODIGO_APL_SERVICO", "NULL"}, {"CODIGO_CCUSTO_PECA", "NULL"},
        {"CODIGO_CCUSTO_SERVICO", "NULL"}, {"COMISSAO_ADICIONAL", "0.00"}, {"CONDICAO_PAGAMENTO", "9"},
        {"CONTRATO", "NULL"}, {"DATA_VENDA", "2025-03-05"}, {"EMPRESA_CCUSTO", "NULL"}, {"GERA_ANALISE_COMPRA", "S"},
        {"GERA_COMISSAO", "N"}, {"GERA_ESTOQUE", "S"}, {"GERA_FINANCEIRO", "N"}, {"ID_MOV_CCUSTO", "NULL"},
        {"INDICE_CONTRATO", "NULL"}, {"MODO_PARCELAS", "A"}, {"MOTIVO_PERDA", "NULL"}, {"NF_SERVICO", "NULL"},
        {"NUMERO_ECF", "000321"}, {"OBSERVACAO", "NULL"}, {"PEDIDO_ORIGEM", "NULL"}, {"REGISTRADO", "S"},
        {"SEQUENCIA_SG_COMPL", "NULL"}, {"SERIE_ECF", "ECF1"}, {"SG_INTERNA", "NULL"}, {"STATUS", "E"},
        {"TIPO_FRETE", "1"}, {"TOTAL_PECA", "25.00"}, {"TOTAL_SERVICO", "0.00"}, {"TRANSPORTADORA", "NULL"},
        {"USUARIO", "MARIA"}, {"VALOR_ICMS", "3.60"}, {"VEICULO", "NULL"}, {"TOTAL_PEDIDO", "25.00"},
        {"NUMERO_COO", "000321"}};
    Mapa padrao = Padroes(c, "TBVENPEDIDO", "EMPRESA, PEDIDO", "'999', '9999999'", "EMPRESA = '999'");
    for (const auto& [coluna, valor] : cab) {
        const auto e = esperado.find(coluna);
        EXPECT_EQ(valor, e == esperado.end() ? padrao.at(coluna) : e->second) << coluna;  // the rest: the defaults
    }

    // Items: every column; the first takes its colour from its description, its rate from the
    // printer's totalizer and the table of the settings; the second is exempt and takes the first
    // table that has it.
    const Mapa item1 = {
        {"EMPRESA", "001"}, {"PEDIDO", "0000777"}, {"PRODUTO", "00000123"}, {"COR", "01"}, {"TAMANHO", "P"},
        {"AGRUPAMENTO", "001"}, {"CONFERIDO_ENTREGA", "N"}, {"IDENTIFICADOR", "0"}, {"QUANTIDADE", "2.000"},
        {"QUANTIDADE_RETIRADA", "0.000"}, {"STATUS", "A"}, {"VALOR_UNIT_SUGERIDO", "10.0000"},
        {"VALOR_UNIT_VENDIDO", "10.0000"}, {"COMISSAO_EXCEDENTE", "0.00"}, {"COMISSAO_GLOBAL", "0.00"},
        {"COMISSAO_TABELA", "0.00"}, {"CUSTO_OPERACIONAL", "0.0000"}, {"CUSTO_PRODUTO", "1.5000"},
        {"CUSTO_PRODUTO_CTB", "1.6000"}, {"JUROS_ORIGINAL", "0.00"}, {"LUCRO_LIQUIDO", "0.0000"},
        {"PERCENTUAL_ICMS", "18.00"}, {"PERCENTUAL_IMPOSTO", "0.00"}, {"PRECO_REPOSICAO", "2.5000"},
        {"PRECO_REPOSICAO_CTB", "2.6000"}, {"TABELA", "1"}, {"VALOR_IPI", "0.00"}, {"VALOR_UNIT_NEGOCIADO", "10.0000"},
        {"ALIQUOTA_ICMS", "18.00"}, {"BASE_CALC_ICMS", "20.00"}, {"AJUSTE_DESCONTO", "0.00"},
        {"VALOR_UNIT_PIS", "0.0000"}, {"VALOR_UNIT_COFINS", "0.0000"}, {"VALOR_ICMS", "3.60"},
        {"PESO_UNITARIO", "0.0000"}, {"ALIQUOTA_IPI", "5.00"}};
    Mapa item2 = item1;
    for (const auto& [k, v] : Mapa{{"PRODUTO", "00000456"}, {"COR", "00"}, {"TAMANHO", "00"}, {"AGRUPAMENTO", "002"},
                                   {"QUANTIDADE", "1.000"}, {"VALOR_UNIT_SUGERIDO", "5.0000"}, {"VALOR_UNIT_VENDIDO", "5.0000"},
                                   {"VALOR_UNIT_NEGOCIADO", "5.0000"}, {"CUSTO_PRODUTO", "3.2500"}, {"CUSTO_PRODUTO_CTB", "3.5000"},
                                   {"PRECO_REPOSICAO", "4.7500"}, {"PRECO_REPOSICAO_CTB", "4.8000"}, {"PERCENTUAL_ICMS", "12.00"},
                                   {"ALIQUOTA_ICMS", "12.00"}, {"BASE_CALC_ICMS", "0.00"}, {"VALOR_ICMS", "0.00"},
                                   {"TABELA", "5"}, {"ALIQUOTA_IPI", "0.00"}})
        item2[k] = v;
    padrao = Padroes(c, "TBVENITENSPEDIDO", "EMPRESA, PEDIDO, PRODUTO, COR, TAMANHO, AGRUPAMENTO",
                     "'999', '9999999', 'X', 'X', 'X', 'X'", "EMPRESA = '999'");
    for (const auto& [agrupamento, esperadoItem] : {std::pair{"001", item1}, std::pair{"002", item2}}) {
        const Mapa linha = Colunas(c, std::string("SELECT * FROM DBA.TBVENITENSPEDIDO WHERE AGRUPAMENTO = '") + agrupamento + "'");
        ASSERT_FALSE(linha.empty()) << agrupamento;
        for (const auto& [coluna, valor] : linha) {
            const auto e = esperadoItem.find(coluna);
            EXPECT_EQ(valor, e == esperadoItem.end() ? padrao.at(coluna) : e->second) << agrupamento << " " << coluna;
        }
    }
    EXPECT_EQ(Conta(c, "TBVENITENSPEDIDO"), "2");
    EXPECT_EQ(Linha(c, "SELECT * FROM DBA.TBVENCONSUMIDOR"),
              "001|0000777|CONSUMIDOR|NULL|NULL|PA|NULL|NULL|NULL|NULL|MASTER|1|NULL|NULL|NULL|NULL|\n");

    // The official instalments in their order, the total of the items shared, the rounding last.
    EXPECT_EQ(Linha(c, "SELECT * FROM DBA.TBVENPEDIDO_PARCELAS ORDER BY PARCELA"),
              "001|0000777|1|2025-04-05|8.33|2025-04-05|8.33|NULL|\n"
              "001|0000777|2|2025-05-05|8.33|2025-05-05|8.33|NULL|\n"
              "001|0000777|3|2025-06-05|8.34|2025-06-05|8.34|NULL|\n");

    // The receivable origin, its documents and write-offs: the official rows, but what the copy sets.
    const std::string chave = " WHERE CLIENTE = '000042' AND SERIE = 'PV' AND NR_DOCUMENTO = '0000777'";
    MesmasColunas(Colunas(o, "SELECT * FROM DBA.TBRECORIGEM" + chave), Colunas(c, "SELECT * FROM DBA.TBRECORIGEM" + chave),
                  {{"VALOR_DOCUMENTO", "25.00"}, {"CONTRATO", "NULL"}, {"EMPRESA_CCUSTO", "NULL"}, {"CODIGO_CCUSTO", "NULL"},
                   {"INDICE", "NULL"}, {"CONTA_CTB", "NULL"}, {"EMPRESA_APL", "NULL"}, {"CODIGO_APL", "NULL"},
                   {"ID_MOV_CCUSTO", "NULL"}, {"ID_RENEGOCIACAO", "NULL"}, {"ID_INTEGRACAO_CTB", "NULL"}});
    for (const char* parcela : {"001", "002", "003"}) {
        SCOPED_TRACE(parcela);
        const std::string onde = chave + " AND PARCELA = '" + parcela + "'";
        const Mapa oficial = Colunas(o, "SELECT * FROM DBA.TBRECDOCUMENTO" + onde);
        MesmasColunas(oficial, Colunas(c, "SELECT * FROM DBA.TBRECDOCUMENTO" + onde),
                      {{"DATA_VEN_UTIL", oficial.at("DATA_VENCIMENTO")}, {"BANCO", "NULL"}, {"BOLETA", "NULL"},
                       {"DATA_FATURA", "NULL"}, {"COMISSAO", "0.00"}, {"VALOR_EM_INDICE", "0.0000"}});
    }
    for (const char* parcela : {"001", "003"}) {
        SCOPED_TRACE(parcela);
        const std::string onde = chave + " AND PARCELA = '" + parcela + "'";
        MesmasColunas(Colunas(o, "SELECT * FROM DBA.TBRECBAIXA" + onde), Colunas(c, "SELECT * FROM DBA.TBRECBAIXA" + onde),
                      {{"CCUSTO_OUTROS", "NULL"}, {"REGISTRADORA", "NULL"}, {"OPERACAO", "NULL"}, {"MOTIVO_DESCONTO", "NULL"},
                       {"EMPRESA_BAIXA", "001"}, {"ID_INTEGRACAO_CTB", "NULL"}, {"OBSERVACAO", "NULL"}, {"ID_RETORNO", "NULL"},
                       {"PAG_AUTORIZACAO", "NULL"}});
    }
    EXPECT_EQ(Conta(c, "TBRECDOCUMENTO"), "3");
    EXPECT_EQ(Conta(c, "TBRECBAIXA"), "2");

    // The file among the processed ones, as it was.
    EXPECT_TRUE(Nomes(f.PastasFC.DirAProcessar).empty());
    EXPECT_EQ(test::readText(f.PastasFC.DirProcessados / "P0000777_000321.TXT"), Normal());
}

}  // namespace
}  // namespace talvex::testing
