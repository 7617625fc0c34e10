/*
 * SetUp builds both embedded databases from the SQL text below and names stock place 1 in
 * Config.ini; Aba then opens the window on one page of the maintenance tab with the dialog record
 * emptied. Tests act on the window and read back through the helpers: estoque for the official
 * stock, pedidos for the order tables split into one order's rows and the rest, tudo for whole
 * tables, fireTriggers for the trigger switch, and mensagens for the boxes shown. The table
 * snapshots are sorted, so they compare equal however the database returns their rows.
 */
#pragma once
// The tab "Manutenção" of a window connected to a contingency database holding company 001's order
// 0000101 with everything that hangs on it (three items, one cancelled before, and the stock
// movements of the other two; instalments, a consumer record, a receivable with two documents, a
// write-off, a lock and an occurrence, a pre-dated cheque, commissions and their cheque link, a
// register movement, a fiscal-document row, two NFC-e records and an NF-e record), order 0000102 of
// the same shape, the cancelled order 0000103 and company 002's order 0000101; and an official
// database with the stock places those items came from, in two stock places and two companies.
#include <algorithm>
#include <string>
#include <vector>

#include "forms/shell/ShellFixture.h"
#include "platform/embedded/EmbeddedTestSupport.h"
#include "support/Bancos.h"

namespace talvex::testing {

// One order of `empresa` with all its rows; `status` the order's.
inline std::string PedidoManutencao(const std::string& empresa, const std::string& pedido, const std::string& status,
                                    int id) {
    // n, the order's own number, is reused as the fiscal-document sequence, the cheque number, the
    // commission id and the register operation, so each order's rows stay distinct by id.
    const std::string e = "'" + empresa + "'", p = "'" + pedido + "'", n = std::to_string(id);
    // Item identifiers are id*10+i; for id 501 they are 5011, 5012 and 5013, which falls in the
    // 5010..5019 range that doPedido uses for the stock movements.
    const auto item = [&](int i) { return std::to_string(id * 10 + i); };  // IDENTIFICADOR
    // The receivable document number is "D" plus the order from its fourth character, so "0000101"
    // gives 'D0101'; the order text must be at least three characters or substr throws.
    const std::string doc = "'D" + pedido.substr(3) + "'";
    // The item totals 2×10.5=21, 1.5×19.5=29.25 and the cancelled ('C') item's 4×5=20 sum to the
    // 70.25 order total, which the instalments 35+35.25 also give. Only the two active items get
    // stock movements. Company 002's order 0000101 produces the same 'D0101' document, so only
    // EMPRESA tells their receivable rows apart.
    return "INSERT INTO DBA.TBVENPEDIDO (EMPRESA, PEDIDO, CLIENTE, DATA_VENDA, STATUS, TOTAL_PECA, TOTAL_PEDIDO, "
           "BASE_CALC_ICMS, VALOR_ICMS, SERIE_ECF, NUMERO_ECF, NUMERO_COO) VALUES (" + e + ", " + p + ", '000001', '2025-03-10', '" +
           status + "', 70.25, 70.25, 70.25, 11.94, 'ECF1', '000111', '000222')\n"
           "INSERT INTO DBA.TBVENITENSPEDIDO (EMPRESA, PEDIDO, PRODUTO, COR, TAMANHO, AGRUPAMENTO, QUANTIDADE, "
           "VALOR_UNIT_SUGERIDO, VALOR_UNIT_VENDIDO, STATUS, ALIQUOTA_ICMS, PERCENTUAL_ICMS, BASE_CALC_ICMS, VALOR_ICMS, "
           "TOTALIZADOR_ECF, IDENTIFICADOR) VALUES (" + e + ", " + p + ", '00000010', '01', 'P', '001', 2, 11, 10.5, 'A', 17, "
           "17, 21, 3.57, '01', " + item(1) + "), (" + e + ", " + p + ", '00000010', '02', 'M', '002', 1.5, 20, 19.5, 'A', 17, "
           "17, 29.25, 4.97, '01', " + item(2) + "), (" + e + ", " + p + ", '00000020', '00', '00', '003', 4, 5, 5, 'C', 17, "
           "17, 20, 3.4, '01', " + item(3) + ")\n"
           "INSERT INTO DBA.TBUNIMOV_ALMOX (EMPRESA, PRODUTO, COR, TAMANHO, DATA, ALMOX, ORIGEM, IDENTIFICADOR, QUANTIDADE) "
           "VALUES (" + e + ", '00000010', '01', 'P', '2025-03-10', 1, 'VEN', " + item(1) + ", 2), (" + e + ", '00000010', "
           "'02', 'M', '2025-03-10', 1, 'VEN', " + item(2) + ", 1.5)\n"
           "INSERT INTO DBA.TBVENPEDIDO_DOC_FISCAL (EMPRESA, IDSEQPEDIDODOCFISCAL, PEDIDO, DATADOC, TIPODOC) VALUES (" + e +
           ", " + n + ", " + p + ", '2025-03-10 10:00:00', 'ECF')\n"
           "INSERT INTO DBA.TBVENNFCE (EMPRESA, PEDIDO, STATUS) VALUES (" + e + ", " + p + ", '100'), (" + e + ", " + p +
           ", '135')\n"
           "INSERT INTO DBA.TBVENNFECORVANE (EMPRESA, PEDIDO, STATUS) VALUES (" + e + ", " + p + ", '100')\n"
           "INSERT INTO DBA.TBRECPREDATADO (EMPRESA, BANCO, AGENCIA, CONTA, NR_CHEQUE, VALOR, PEDIDO_VENDA, CLIENTE) "
           "VALUES (" + e + ", '001', '1234', '56789', '" + n + "', 35, " + p + ", '000001')\n"
           "INSERT INTO DBA.TBVENPEDIDO_PARCELAS (EMPRESA, PEDIDO, PARCELA, VENCIMENTO, VALOR) VALUES (" + e + ", " + p +
           ", 1, '2025-04-10', 35), (" + e + ", " + p + ", 2, '2025-05-10', 35.25)\n"
           "INSERT INTO DBA.TBVENCONSUMIDOR (EMPRESA, PEDIDO, NOME_CLIENTE) VALUES (" + e + ", " + p + ", 'CONSUMIDOR')\n"
           "INSERT INTO DBA.TBRECORIGEM (EMPRESA, CLIENTE, SERIE, NR_DOCUMENTO, VALOR_DOCUMENTO, PEDIDO_VENDA) VALUES (" + e +
           ", '000001', 'PV', " + doc + ", 70.25, " + p + ")\n"
           "INSERT INTO DBA.TBRECDOCUMENTO (EMPRESA, CLIENTE, SERIE, NR_DOCUMENTO, PARCELA, VALOR) VALUES (" + e +
           ", '000001', 'PV', " + doc + ", '001', 35), (" + e + ", '000001', 'PV', " + doc + ", '002', 35.25)\n"
           "INSERT INTO DBA.TBRECBAIXA (EMPRESA, CLIENTE, SERIE, NR_DOCUMENTO, PARCELA, DATA_PAGAMENTO, VALOR_BAIXA) VALUES (" +
           e + ", '000001', 'PV', " + doc + ", '001', '2025-04-10 10:00:00', 35)\n"
           "INSERT INTO DBA.TBUNIBLOQUEIO (EMPRESA, CODIGO_CLIENTE, SERIE, NR_DOCUMENTO, PARCELA, MOTIVO) VALUES (" + e +
           ", '000001', 'PV', " + doc + ", '002', 'ATRASO')\n"
           "INSERT INTO DBA.TBRECDOCOCORRENCIA (EMPRESA, CLIENTE, SERIE, NR_DOCUMENTO, PARCELA, SEQUENCIA, OCORRENCIA) "
           "VALUES (" + e + ", '000001', 'PV', " + doc + ", '002', 1, 'COBRADO')\n"
           "INSERT INTO DBA.TBVENCOMISSAO (EMPRESA, PEDIDO, COMISSIONADO, VALOR) VALUES (" + e + ", " + p + ", '0007', 3.5)\n"
           "INSERT INTO DBA.TBVENCOMISSAOREC (ID_COMISSAO, EMPRESA, PEDIDO, COMISSIONADO, VALOR) VALUES (" + n + ", " + e +
           ", " + p + ", '0007', 1.75)\n"
           "INSERT INTO DBA.TBVENCOMISSAOREC_LIG_CH (ID_COMISSAO, ID_CHEQUE) VALUES (" + n + ", 9)\n"
           "INSERT INTO DBA.TBVENMOVIMENTO (EMPRESA, REGISTRADORA, OPERACAO, PEDIDO, PRODUTO) VALUES (" + e + ", '001', " + n +
           ", " + p + ", 70.25)\n";
}

// The ids 501 to 504 keep the four orders' identifiers, commission ids and cheque numbers apart.
// Products exist for both companies, but grades exist only for company 001's product 00000010.
inline std::string VendasManutencao() {
    return PedidoManutencao("001", "0000101", "A", 501) + PedidoManutencao("001", "0000102", "A", 502) +
           PedidoManutencao("001", "0000103", "C", 503) + PedidoManutencao("002", "0000101", "A", 504) +
           "INSERT INTO DBA.TBESTPRODUTO (EMPRESA, CODIGO_INT, DESCRICAO) VALUES ('001', '00000010', 'CAMISA'), "
           "('001', '00000020', 'BONÉ'), ('002', '00000010', 'CAMISA'), ('002', '00000020', 'BONÉ')\n"
           "INSERT INTO DBA.TBESTCOR (CODIGO, DESCRICAO) VALUES ('01', 'AZUL'), ('02', 'VERDE')\n"
           "INSERT INTO DBA.TBESTGRADE (EMPRESA, PRODUTO, COR, TAMANHO) VALUES ('001', '00000010', '01', 'P'), "
           "('001', '00000010', '02', 'M')\n";
}

// The official stock: the order's grades in stock place 1 (the one Config.ini names) and 2, and in
// company 002.
inline constexpr const char* EstoqueOficial = R"(
INSERT INTO DBA.TBESTPRODUTO_ALMOX (EMPRESA, ALMOX, PRODUTO, COR, TAMANHO, ESTOQUE_BALANCO, ESTOQUE_ORIGEM) VALUES ('001', 1, '00000010', '01', 'P', 10, 5), ('001', 1, '00000010', '02', 'M', 20, 7), ('001', 1, '00000020', '00', '00', 30, 9), ('001', 2, '00000010', '01', 'P', 40, 11), ('002', 1, '00000010', '01', 'P', 50, 13)
)";

// These are the eighteen tables one order spreads over. pedidos and tudo return one Rows per entry
// in this order, so a result's index names its table, and doPedido must know how to select each of
// them.
inline constexpr const char* kTabelasDoPedido[] = {
    "TBVENPEDIDO",    "TBVENITENSPEDIDO", "TBVENPEDIDO_PARCELAS",    "TBVENCONSUMIDOR",        "TBRECORIGEM",
    "TBRECDOCUMENTO", "TBRECBAIXA",       "TBUNIBLOQUEIO",           "TBVENCOMISSAO",          "TBVENCOMISSAOREC",
    "TBVENCOMISSAOREC_LIG_CH", "TBVENMOVIMENTO", "TBUNIMOV_ALMOX",   "TBVENPEDIDO_DOC_FISCAL", "TBVENNFCE",
    "TBVENNFECORVANE", "TBRECPREDATADO",  "TBRECDOCOCORRENCIA"};

// The fixture holds the maintenance databases that SetUp creates and the helpers that open them.
class ManutencaoFixture : public ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        // Any existing file at these paths is removed first, so each database holds only the
        // script that follows.
        for (const char* b : {"OFICIAL.db", "CONTINGENCIA.db"}) std::filesystem::remove(home_ / "data" / b);
        CriaBanco(home_ / "data" / "OFICIAL.db", std::string(DadosEmpresas) + EstoqueOficial);
        CriaBanco(home_ / "data" / "CONTINGENCIA.db", std::string(DadosEmpresas) + VendasManutencao());
        // Stock place 1 matches the first ALMOX in EstoqueOficial and the ALMOX of every movement
        // row.
        Config("[ConfigGeral]\nAlmoxarifado=1");
    }

    TFPRIN& Aba(int pagina) {
        TFPRIN& f = Abre();
        f.PageControlManutencao.setActivePageIndex(pagina);
        // Boxes shown while the window opened are dropped, so mensagens reports only what the test
        // itself caused.
        dialogs_.clear();
        return f;
    }
    // Each call opens a fresh connection. The temporary in linhas and executa is destroyed at the
    // end of that statement.
    std::unique_ptr<db::Connection> banco(const char* nome) {
        return db::openEmbedded(home_ / "data" / (std::string(nome) + ".db"), "DBA");
    }
    db::testing::Rows linhas(const char* nome, const std::string& sql) { return db::testing::rowsOf(*banco(nome), sql); }
    void executa(const char* nome, const std::string& sql) { banco(nome)->execute(sql); }
    db::testing::Rows estoque() {
        // Ordered by the key columns, so two snapshots of the same stock compare equal.
        return linhas("OFICIAL", "SELECT EMPRESA, ALMOX, PRODUTO, COR, TAMANHO, ESTOQUE_BALANCO, ESTOQUE_ORIGEM FROM "
                                 "DBA.TBESTPRODUTO_ALMOX ORDER BY 1, 2, 3, 4, 5");
    }
    // SELECT * has no defined row order, so rows are sorted lexicographically on their text before
    // any comparison.
    static db::testing::Rows ordenadas(db::testing::Rows r) {
        std::sort(r.begin(), r.end());
        return r;
    }
    // The rows of company 001's order `pedido` (its commission `id`) in each table of the orders.
    static std::string doPedido(const std::string& tabela, const std::string& pedido, int id) {
        const std::string e = "EMPRESA = '001' AND ";
        // Receivable origins and pre-dated cheques point to the order through PEDIDO_VENDA rather
        // than PEDIDO.
        if (tabela == "TBRECORIGEM" || tabela == "TBRECPREDATADO") return e + "PEDIDO_VENDA = '" + pedido + "'";
        if (tabela == "TBRECDOCUMENTO" || tabela == "TBRECBAIXA" || tabela == "TBUNIBLOQUEIO" ||
            tabela == "TBRECDOCOCORRENCIA")
            return e + "NR_DOCUMENTO = 'D" + pedido.substr(3) + "'";
        // This table has no EMPRESA column, so the commission id alone selects the order's row.
        if (tabela == "TBVENCOMISSAOREC_LIG_CH") return "ID_COMISSAO = " + std::to_string(id);
        if (tabela == "TBUNIMOV_ALMOX")
            return e + "IDENTIFICADOR BETWEEN " + std::to_string(id * 10) + " AND " + std::to_string(id * 10 + 9);
        return e + "PEDIDO = '" + pedido + "'";
    }
    // Every row, whole, of each table of the orders: those of the order (`dele`) or the others.
    std::vector<db::testing::Rows> pedidos(const std::string& pedido = "0000101", int id = 501, bool dele = false) {
        std::vector<db::testing::Rows> t;
        for (const char* tabela : kTabelasDoPedido)
            t.push_back(ordenadas(linhas("CONTINGENCIA", std::string("SELECT * FROM DBA.") + tabela + " WHERE " +
                                                             (dele ? "" : "NOT ") + "(" + doPedido(tabela, pedido, id) + ")")));
        return t;
    }
    std::vector<db::testing::Rows> tudo() {
        std::vector<db::testing::Rows> t;
        for (const char* tabela : kTabelasDoPedido)
            t.push_back(ordenadas(linhas("CONTINGENCIA", std::string("SELECT * FROM DBA.") + tabela)));
        return t;
    }
    std::string fireTriggers() {
        const auto r = linhas("CONTINGENCIA", "SELECT SETTING FROM SYSOPTIONS WHERE USER_NAME = 'DBA' AND \"OPTION\" = "
                                              "'FIRE_TRIGGERS'");
        // An empty string means DBA has no row for FIRE_TRIGGERS.
        return r.empty() ? "" : r[0][0];
    }
    std::vector<std::string> mensagens() {
        std::vector<std::string> m;
        // Each box is recorded as "caption: text".
        for (const auto& r : dialogs_.messages()) m.push_back(r.caption + ": " + r.text);
        return m;
    }
};

}  // namespace talvex::testing
