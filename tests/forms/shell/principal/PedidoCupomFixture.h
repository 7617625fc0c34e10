/*
 * SetUp builds both embedded databases: the official one holds the shared registers plus order
 * 0000777, and the contingency one holds the shared registers plus what the coupon writers look
 * up. SetUp also sets the fiscal printer series and company 001. Tests write coupon files, often
 * from Normal, and run them through Reprocessa. They then read the results back as text with
 * Linha, as named columns with Colunas, as counts with Conta, and compare them against column
 * defaults that Padroes obtains without leaving a row behind.
 */
#pragma once
// Coupon files written as orders by the window's writers, over two embedded databases holding a
// small company: products with and without colours, a price item, a fiscal printer's totalizer, a
// salesperson, a payment condition, a customer, the consumer nature of operation and, in the
// official database, order 0000777 with three instalments (stored out of order), a receivable
// origin with three documents and two write-offs.
#include <map>
#include <string>
#include <vector>

#include "forms/shell/principal/CupomFixture.h"
#include "platform/embedded/EmbeddedTestSupport.h"

namespace talvex::testing {

using Mapa = std::map<std::string, std::string>;

// Rows both databases hold.
inline constexpr const char* CadastrosCupom = R"(
INSERT INTO DBA.TBESTCOR (CODIGO, DESCRICAO) VALUES ('01', 'AZUL')
INSERT INTO DBA.TBESTCOR (CODIGO, DESCRICAO) VALUES ('02', 'VERDE')
INSERT INTO DBA.TBESTPRODUTO (EMPRESA, CODIGO_INT, DESCRICAO, CUSTO_PRODUTO, CUSTO_PRODUTO_CTB, PRECO_REPOSICAO, PRECO_REPOSICAO_CTB, IPI, POSSUI_GRADE) VALUES ('001', '00000123', 'CAMISA', 1.5, 1.6, 2.5, 2.6, 5, 'S')
INSERT INTO DBA.TBESTPRODUTO (EMPRESA, CODIGO_INT, DESCRICAO, CUSTO_PRODUTO, CUSTO_PRODUTO_CTB, PRECO_REPOSICAO, PRECO_REPOSICAO_CTB, IPI, POSSUI_GRADE) VALUES ('001', '00000456', 'CALÇA D''ÁGUA', 3.25, 3.5, 4.75, 4.8, 0, 'N')
INSERT INTO DBA.TBESTGRADE (EMPRESA, PRODUTO, COR, TAMANHO) VALUES ('001', '00000123', '01', 'P')
INSERT INTO DBA.TBESTGRADE (EMPRESA, PRODUTO, COR, TAMANHO) VALUES ('001', '00000123', '02', 'M')
INSERT INTO DBA.TBUNICLIFORDADOS (CODIGO, NOME) VALUES ('000042', 'JOÃO D''ÁVILA')
INSERT INTO DBA.TBUNICLIFOR (EMPRESA, CODIGO) VALUES ('001', '000042')
INSERT INTO DBA.TBESTNATUREZA (EMPRESA, CODIGO, DESCRICAO, COMPOE_ANALISE_COMPRA, GERA_COMISSAO, GERA_ESTOQUE, GERA_FINANCEIRO) VALUES ('001', 2, 'CONSUMIDOR', 'N', 'S', 'N', 'S')
INSERT INTO DBA.TBESTNATUREZA (EMPRESA, CODIGO, DESCRICAO, COMPOE_ANALISE_COMPRA, GERA_COMISSAO, GERA_ESTOQUE, GERA_FINANCEIRO) VALUES ('001', 5, 'VENDA A PRAZO', 'S', 'N', 'S', 'N')
)";

// The contingency database's own: what the writers look up there.
inline constexpr const char* ContingenciaCupom = R"(
INSERT INTO DBA.TBESTITENSTABELAPRECO (EMPRESA, CODIGO_TABELA, PRODUTO, COR, TAMANHO) VALUES ('001', 1, '00000123', '01', 'P')
INSERT INTO DBA.TBESTITENSTABELAPRECO (EMPRESA, CODIGO_TABELA, PRODUTO, COR, TAMANHO) VALUES ('001', 5, '00000456', '00', '00')
INSERT INTO DBA.TBVENTOTALIZADOR_ECF (EMPRESA, SERIE_ECF, TOTALIZADOR, ALIQUOTA) VALUES ('001', 'ECF1', '01', 18)
INSERT INTO DBA.TBESTCOMISSIONADO (EMPRESA, CODIGO, NOME) VALUES ('001', '12', 'VENDEDOR')
INSERT INTO DBA.TBESTCONDICAOPAGTO (EMPRESA, CODIGO, DESCRICAO) VALUES ('001', 7, '30 DIAS')
)";

// The official order 0000777 and its receivables.
inline constexpr const char* PedidoOficialCupom = R"(
INSERT INTO DBA.TBVENPEDIDO (EMPRESA, PEDIDO, CLIENTE, CONDICAO_PAGAMENTO, COMISSIONADO, NATUREZA_OPERACAO, DATA_VENDA) VALUES ('001', '0000777', '000042', 9, '123', 5, '2025-03-05')
INSERT INTO DBA.TBVENPEDIDO_PARCELAS (EMPRESA, PEDIDO, PARCELA, VENCIMENTO, VALOR) VALUES ('001', '0000777', 3, '2025-06-05', 40)
INSERT INTO DBA.TBVENPEDIDO_PARCELAS (EMPRESA, PEDIDO, PARCELA, VENCIMENTO, VALOR) VALUES ('001', '0000777', 1, '2025-04-05', 30)
INSERT INTO DBA.TBVENPEDIDO_PARCELAS (EMPRESA, PEDIDO, PARCELA, VENCIMENTO, VALOR) VALUES ('001', '0000777', 2, '2025-05-05', 30)
INSERT INTO DBA.TBRECORIGEM (EMPRESA, CLIENTE, SERIE, NR_DOCUMENTO, TIPO_DOCUMENTO, DATA_EMISSAO, VALOR_DOCUMENTO, QTDE_PARCELAS, USUARIO, CONTRATO, EMPRESA_CCUSTO, CODIGO_CCUSTO, COMPLEMENTO, INDICE, CONTA_CTB, ORIGEM, EMPRESA_APL, CODIGO_APL, ID_MOV_CCUSTO, PEDIDO_VENDA, ID_RENEGOCIACAO, ID_INTEGRACAO_CTB, DATA_DIGITACAO) VALUES ('001', '000042', 'PV', '0000777', 3, '2025-03-05', 100, 3, 'ANA', 11, '001', 12, 'Compl. d''água', 13, 14, 'VEN', '001', 15, 16, '0000777', 17, 18, '2025-03-05 10:11:12')
INSERT INTO DBA.TBRECDOCUMENTO (EMPRESA, CLIENTE, SERIE, NR_DOCUMENTO, PARCELA, VALOR, DATA_VENCIMENTO, BLOQUEADO, VALOR_AMORTIZADO, DATA_BAIXA, DATA_VEN_UTIL, LOCAL_COBRANCA, ORIGEM, BANCO, BOLETA, USUARIO, DATA_FATURA, DATA_VENCTO_BASE, COMISSAO, VALOR_EM_INDICE) VALUES ('001', '000042', 'PV', '0000777', '002', 30, '2025-05-05', 'N', 0, NULL, '2025-05-06', 3, 'VEN', '341', 'B2', 'ANA', '2025-03-06', NULL, 1.5, 2.5)
INSERT INTO DBA.TBRECDOCUMENTO (EMPRESA, CLIENTE, SERIE, NR_DOCUMENTO, PARCELA, VALOR, DATA_VENCIMENTO, BLOQUEADO, VALOR_AMORTIZADO, DATA_BAIXA, DATA_VEN_UTIL, LOCAL_COBRANCA, ORIGEM, BANCO, BOLETA, USUARIO, DATA_FATURA, DATA_VENCTO_BASE, COMISSAO, VALOR_EM_INDICE) VALUES ('001', '000042', 'PV', '0000777', '001', 30, '2025-04-05', 'N', 30, '2025-04-05 09:00:00', '2025-04-07', 3, 'VEN', '341', 'B1', 'ANA', '2025-03-06', NULL, 1.5, 2.5)
INSERT INTO DBA.TBRECDOCUMENTO (EMPRESA, CLIENTE, SERIE, NR_DOCUMENTO, PARCELA, VALOR, DATA_VENCIMENTO, BLOQUEADO, VALOR_AMORTIZADO, DATA_BAIXA, DATA_VEN_UTIL, LOCAL_COBRANCA, ORIGEM, BANCO, BOLETA, USUARIO, DATA_FATURA, DATA_VENCTO_BASE, COMISSAO, VALOR_EM_INDICE) VALUES ('001', '000042', 'PV', '0000777', '003', 40, '2025-06-05', 'N', 10, '2025-06-01 08:30:00', '2025-06-05', NULL, 'VEN', NULL, NULL, 'ANA', NULL, '2025-06-01', 0, 0)
INSERT INTO DBA.TBRECBAIXA (EMPRESA, CLIENTE, SERIE, NR_DOCUMENTO, PARCELA, DATA_PAGAMENTO, DATA_BAIXA, VALOR_BAIXA, JUROS, MULTA, DESCONTO, USUARIO, JUROS_ORIGINAL, MULTA_ORIGINAL, DESCONTO_ORIGINAL, AUTORIZADO, OUTROS, OUTROS_ORIGINAL, DINHEIRO, DEPOSITO, CREDITO_C_C, CHEQUE_AVISTA, PRE_DATADO, CARTAO_CREDITO, ORIGEM, DOCUMENTO, CCUSTO_OUTROS, REGISTRADORA, OPERACAO, TROCO, MOTIVO_DESCONTO, TIPO_BAIXA, LOCAL_COBRANCA, EMPRESA_BAIXA, ID_INTEGRACAO_CTB, OBSERVACAO, ID_RETORNO, PAG_AUTORIZACAO, PERMUTA) VALUES ('001', '000042', 'PV', '0000777', '003', '2025-06-01 08:30:00', '2025-06-01 08:31:00', 10, 0.1, 0.2, 0.3, 'ANA', 0.4, 0.5, 0.6, 'GERENTE', 0.7, 0.8, 5, 1, 1, 1, 1, 1, 'BXA', 'DOC 3', 21, '002', 22, 0.9, 'motivo', 'P', NULL, '009', 23, 'obs', 24, 'aut', 1.1)
INSERT INTO DBA.TBRECBAIXA (EMPRESA, CLIENTE, SERIE, NR_DOCUMENTO, PARCELA, DATA_PAGAMENTO, DATA_BAIXA, VALOR_BAIXA, JUROS, MULTA, DESCONTO, USUARIO, JUROS_ORIGINAL, MULTA_ORIGINAL, DESCONTO_ORIGINAL, AUTORIZADO, OUTROS, OUTROS_ORIGINAL, DINHEIRO, DEPOSITO, CREDITO_C_C, CHEQUE_AVISTA, PRE_DATADO, CARTAO_CREDITO, ORIGEM, DOCUMENTO, CCUSTO_OUTROS, REGISTRADORA, OPERACAO, TROCO, MOTIVO_DESCONTO, TIPO_BAIXA, LOCAL_COBRANCA, EMPRESA_BAIXA, ID_INTEGRACAO_CTB, OBSERVACAO, ID_RETORNO, PAG_AUTORIZACAO, PERMUTA) VALUES ('001', '000042', 'PV', '0000777', '001', '2025-04-05 09:00:00', '2025-04-05 09:00:00', 30, 0, 0, 0, 'ANA', 0, 0, 0, NULL, 0, 0, 30, 0, 0, 0, 0, 0, 'BXA', NULL, NULL, NULL, NULL, 0, NULL, 'T', 3, '001', NULL, NULL, NULL, NULL, 0)
)";

// This extends CupomFixture with the two coupon databases and readers that return text suited to
// exact comparisons.
class PedidoCupomFixture : public CupomFixture {
protected:
    void SetUp() override {
        CupomFixture::SetUp();
        // Existing files are removed, so each database is built only from the scripts below.
        for (const char* b : {"OFICIAL.db", "CONTINGENCIA.db"}) std::filesystem::remove(home_ / "data" / b);
        CriaBanco(home_ / "data" / "OFICIAL.db", std::string(DadosEmpresas) + CadastrosCupom + PedidoOficialCupom);
        CriaBanco(home_ / "data" / "CONTINGENCIA.db", std::string(DadosEmpresas) + CadastrosCupom + ContingenciaCupom);
        // Series ECF1 matches the SERIE_ECF of the only totalizer row in the contingency database.
        Config("[ConfigECF]\nSerieECF=ECF1");
        // Every seeded row belongs to company 001.
        SisCodEmpresa = "001";
    }

    // Each value is followed by "|" and each row by a newline; for example, rows (1,A) and (2,B)
    // give "1|A|\n2|B|\n". An empty result gives "".
    static std::string Linha(db::Database& d, const std::string& sql) {
        const db::testing::Rows r = db::testing::rowsOf(d.connection(), sql);
        std::string s;
        for (const auto& linha : r) {
            for (const auto& v : linha) s += v + "|";
            s += "\n";
        }
        return s;
    }
    // The columns of one row, by name.
    static std::map<std::string, std::string> Colunas(db::Database& d, const std::string& sql) {
        std::map<std::string, std::string> m;
        auto rs = d.connection().execute(sql);
        // A null result set or no rows gives an empty map. Only the first row is read.
        if (!rs || !rs->next()) return m;
        for (std::size_t i = 0; i < rs->columns().size(); ++i) {
            const db::Value& v = rs->value(i);
            // NULL is written as the text "NULL", so it differs from an empty string. If two
            // columns share a name, the later one wins.
            m[rs->columns()[i].name] = v.isNull() ? "NULL" : v.toText();
        }
        return m;
    }
    // What a row of the table holds in the columns an insert leaves out: a row of only `chave`
    // (column list and values), read back and undone.
    static std::map<std::string, std::string> Padroes(db::Database& d, const std::string& tabela,
                                                      const std::string& colunas, const std::string& valores,
                                                      const std::string& onde) {
        // The insert runs inside a transaction that is rolled back, so the table is unchanged
        // afterwards and only the defaults filled in for the omitted columns are observed.
        d.connection().begin();
        d.connection().execute("INSERT INTO DBA." + tabela + " (" + colunas + ") VALUES (" + valores + ")");
        // Colunas reads only the first row, so onde must select the inserted row and not an
        // existing one.
        auto m = Colunas(d, "SELECT * FROM DBA." + tabela + " WHERE " + onde);
        d.connection().rollback();
        return m;
    }
    static std::string Conta(db::Database& d, const std::string& tabela) {
        // The count comes back as text, for example "3".
        return db::testing::scalar(d.connection(), "SELECT COUNT(*) FROM DBA." + tabela);
    }

    // The files in the folder, then the listing and the loop as the operator runs them.
    void Reprocessa(TFPRIN& f) {
        // The listing is shown before the loop runs, in the same order the operator uses.
        f.BitBtnVisualizar.click();
        f.ButtonReprocessa.click();
    }

    static std::string Normal(const std::string& total = "25,00") {
        cupom::VendaCupom v = Venda(total);
        // The default total 25,00 equals 2,000 × 10,00 plus 1 × 5,00 from these items, written
        // with decimal commas. CAMISA uses colour 01, which has a grade row; CALÇA D'ÁGUA has
        // POSSUI_GRADE 'N'.
        v.itens = {{"00000123", "CAMISA AZUL", "01", "2,000", "10,00", "0,00"},
                   {"00000456", "CALÇA D'ÁGUA", "I1", "1", "5,00", "0,50"}};
        // Salesperson 12 is the only commissioned person in the contingency database.
        v.vendedor = "12";
        return cupom::EscreveCupom(v);
    }
};

}  // namespace talvex::testing
