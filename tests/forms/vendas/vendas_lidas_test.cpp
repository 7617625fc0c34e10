// The period copies of sales read what the destination holds a block of orders at a time, and the
// registers an order calls are asked for once a run: a rerun of an unchanged period sends no
// statement per order, an order changed in the contingency database between runs is given what it
// lacks as the copy of the single order gives it, look-alike sales stay two, and a register whose
// copy was undone is asked for again.
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "CaminhosFixture.h"
#include "forms/vendas/manutencao/Manutencao.h"
#include "forms/estoque/entradas/EntradaCancelada.h"
#include "forms/vendas/VendaCancelada.h"
#include "forms/vendas/VendasPeriodo.h"
#include "platform/db/embedded/EmbeddedConnection.h"

namespace talvex::transfer::testing {
namespace {

using Execucoes = std::map<std::string, long long>;

class VendasLidas : public CaminhosDaVenda {
protected:
    db::EmbeddedConnection& embutida(db::Database& d) { return dynamic_cast<db::EmbeddedConnection&>(d.connection()); }
    void observa() {
        for (db::Database* d : {&oficial, &contingencia}) embutida(*d).watchScans(true);
    }
    // The statements the engine ran on `d` since it was watched, each with its number of executions.
    Execucoes execucoes(db::Database& d) {
        Execucoes e;
        for (const auto& [sql, n] : embutida(d).scans()) e[sql] = n.executions;
        return e;
    }
    static Execucoes desde(const Execucoes& antes, const Execucoes& depois) {
        Execucoes d;
        for (const auto& [sql, n] : depois) {
            const auto it = antes.find(sql);
            if (const long long mais = n - (it == antes.end() ? 0 : it->second); mais > 0) d[sql] = mais;
        }
        return d;
    }
    // Only the steps that copy the period's orders: the sales with an invoice, the cancelled ones,
    // the coupon sales.
    copiador::ResultadoPassos soAsVendas() {
        const AjustesCopia antes = ajustes;
        for (bool AjustesCopia::*caixa :
             {&AjustesCopia::Baixas, &AjustesCopia::MovRegistradora, &AjustesCopia::MovCaixa, &AjustesCopia::MovRec,
              &AjustesCopia::DocFiscal, &AjustesCopia::DadosPAF, &AjustesCopia::MovNfeSAI, &AjustesCopia::VinculaReducao})
            ajustes.*caixa = false;
        const copiador::ResultadoPassos r = movimento();
        ajustes = antes;
        return r;
    }
    // Table by table, each row that differs named.
    static void mesmasLinhas(const std::map<std::string, Rows>& agora, const std::map<std::string, Rows>& antes,
                             const std::string& alemDe = "") {
        for (const auto& [tabela, linhas] : antes) {
            if (tabela == alemDe) continue;
            const Rows& a = agora.at(tabela);
            std::set<std::vector<std::string>> x(a.begin(), a.end()), y(linhas.begin(), linhas.end());
            for (const auto& l : x)
                if (!y.contains(l)) ADD_FAILURE() << tabela << " a mais: " << ::testing::PrintToString(l).substr(0, 300);
            for (const auto& l : y)
                if (!x.contains(l)) ADD_FAILURE() << tabela << " a menos: " << ::testing::PrintToString(l).substr(0, 300);
            EXPECT_EQ(a.size(), linhas.size()) << tabela;
        }
    }
    std::string cancelada() {
        return one(oficial, "SELECT MIN(P.PEDIDO) FROM DBA.TBVENPEDIDO P WHERE P.EMPRESA = '001' AND P.PROPOSTA = 'N' AND "
                            "P.STATUS = 'C' AND P.DATA_VENDA >= '2024/03/01' AND P.DATA_VENDA <= '2024/03/20' AND "
                            "(P.NUMERO_ECF IS NOT NULL OR P.NOTA_FISCAL <> '0000000' OR P.NUMERO_NFCE IS NOT NULL)");
    }
};

// After a first run, a second one of the same period finds every order as it left it: no statement
// runs once per order on either database (the blocks' reads run once per block), and nothing is
// written.
TEST_F(VendasLidas, TheRerunOfAnUnchangedPeriodSendsNoStatementPerOrder) {
    if (IsSkipped()) return;
    ASSERT_TRUE(semFalha(movimento()));
    const long long pedidos = static_cast<long long>(vendas().size());
    ASSERT_GE(pedidos, 20);
    ASSERT_NE(cancelada(), "NULL");  // the cancelled step has a sale to look at
    const auto antes = retrato();
    observa();
    const Execucoes o0 = execucoes(oficial), c0 = execucoes(contingencia);
    const auto r = soAsVendas();
    ASSERT_TRUE(semFalha(r));
    for (const auto& [passo, c] : r.passos) {
        EXPECT_EQ(c.copiados, 0) << passo;
        EXPECT_EQ(c.falhas, 0) << passo;
    }
    for (auto [banco, mais] : {std::pair{"oficial", desde(o0, execucoes(oficial))},
                               std::pair{"contingência", desde(c0, execucoes(contingencia))}}) {
        long long total = 0;
        for (const auto& [sql, n] : mais) {
            total += n;
            EXPECT_LT(n, 4) << banco << ": " << sql;
        }
        EXPECT_LT(total, pedidos) << banco;
    }
    EXPECT_EQ(retrato(), antes);
    EXPECT_EQ(fireTriggers(), "ON");
}

// A first run reads the official rows of the orders it writes a block at a time: no statement that
// reads a table hanging on an order (nor an item's stock movements, a receivable's documents or
// write-offs) runs once per order on the official database, and what is written is every row of
// every sale, column for column.
TEST_F(VendasLidas, AFirstRunReadsTheOfficialRowsOfItsOrdersABlockAtATime) {
    if (IsSkipped()) return;
    observa();
    const Execucoes o0 = execucoes(oficial);
    ASSERT_TRUE(semFalha(soAsVendas()));
    const long long pedidos = static_cast<long long>(vendas().size());
    ASSERT_GE(pedidos, 20);
    for (const auto& [sql, n] : desde(o0, execucoes(oficial)))
        for (const char* tabela : {"TBVENITENSPEDIDO", "TBUNIMOV_ALMOX", "TBVENCONSUMIDOR", "TBVENNFECORVANE", "TBVENNFCE",
                                   "TBRECORIGEM", "TBRECPREDATADO", "TBVENPEDIDO_PARCELAS", "TBVENPEDIDO_DOC_FISCAL",
                                   "TBRECDOCUMENTO", "TBRECBAIXA"})
            if (sql.find(std::string("\"") + tabela + "\"") != std::string::npos) {
                EXPECT_LT(n, 4) << sql;
            }
    umaVezCada();
    vendasInteiras();
}

// The whole movement run reads the official database a block of records at a time: an order's own
// reads (its header and its counts too, for the cancelled sales and the later steps), a cash entry's
// links, a receivable's documents and write-offs, a Z reduction's are each read with their block,
// not per record.
TEST_F(VendasLidas, AFirstMovementRunReadsEachRecordsRowsWithItsBlock) {
    if (IsSkipped()) return;
    observa();
    const Execucoes o0 = execucoes(oficial);
    ASSERT_TRUE(semFalha(movimento()));
    ASSERT_GT(conta(contingencia, "SELECT COUNT(*) FROM DBA.TBCXALANCTO_LIG_REC"), 10);
    ASSERT_GT(conta(contingencia, "SELECT COUNT(*) FROM DBA.TBRECDOCUMENTO"), 10);
    for (const auto& [sql, n] : desde(o0, execucoes(oficial)))
        for (const char* tabela : {"TBVENITENSPEDIDO", "TBUNIMOV_ALMOX", "TBVENPEDIDO_PARCELAS", "TBCXALANCTO_LIG_REC",
                                   "TBRECDOCUMENTO", "TBRECBAIXA", "TBVENECF_REDUCAO", "TBVENECF_REDUCAO_TOTALIZADOR",
                                   "TBVENPEDIDO_DOC_FISCAL"})
            if (sql.find(std::string("\"") + tabela + "\"") != std::string::npos) {
                // A statement per block, or per day of the period's 20 at most; a fiscal record's own
                // read (no list of keys) is sent once at most: the period's few are read ahead.
                const bool fiscal = std::string_view(tabela).starts_with("TBVENECF_REDUCAO") ||
                                    std::string_view(tabela) == "TBVENPEDIDO_DOC_FISCAL";
                EXPECT_LE(n, fiscal && sql.find(" IN (") == std::string::npos ? 1 : 20) << sql;
            }
    confere();
}

// An order changed in the contingency database between two runs: the rerun of the period copies
// gives it what it lacks, as the copy of the single order does, and leaves the rest as it was.
TEST_F(VendasLidas, AnOrderChangedInTheDestinationIsCompletedByTheRerun) {
    if (IsSkipped()) return;
    namespace fs = std::filesystem;
    // A sale on credit with a stock movement and an invoice.
    const std::string p = one(oficial, "SELECT MIN(P.PEDIDO) FROM DBA.TBVENPEDIDO P WHERE " + kVendas +
                                           " AND P.NOTA_FISCAL <> '0000000' AND EXISTS (SELECT NULL FROM DBA.TBRECORIGEM O "
                                           "WHERE O.EMPRESA = P.EMPRESA AND O.PEDIDO_VENDA = P.PEDIDO) AND EXISTS (SELECT "
                                           "NULL FROM DBA.TBVENITENSPEDIDO I JOIN DBA.TBUNIMOV_ALMOX M ON M.EMPRESA = "
                                           "I.EMPRESA AND M.IDENTIFICADOR = I.IDENTIFICADOR WHERE I.EMPRESA = P.EMPRESA "
                                           "AND I.PEDIDO = P.PEDIDO AND I.IDENTIFICADOR <> 0)");
    ASSERT_NE(p, "NULL");
    ASSERT_TRUE(semFalha(movimento()));
    const std::map<std::string, std::string> registro = copias();
    ASSERT_TRUE(registro.contains(p));
    const std::string n = "'" + registro.at(p) + "'";
    const auto esperado = retrato();
    const fs::path arquivo = dir / "data" / "CONTINGENCIA.db", copiado = dir / "contingencia-copiada.db";
    contingencia.Close();
    fs::copy_file(arquivo, copiado);
    abre(contingencia, "CONTINGENCIA");

    struct Caso {
        const char* nome;
        std::vector<std::string> muda;  // on the contingency database
        bool mesmasLinhas = true;       // the rerun leaves exactly the first run's rows
        const char* alemDe = "";        // but these
    };
    const std::string doPedido = " WHERE EMPRESA = '001' AND PEDIDO = " + n;
    const std::vector<Caso> casos{
        // The products its items name take the update path once more (a product the insert path
        // wrote is written again by it).
        {"os itens apagados", {"DELETE FROM DBA.TBVENITENSPEDIDO" + doPedido}, true, "TBESTPRODUTO"},
        {"um movimento de estoque apagado",
         {"DELETE FROM DBA.TBUNIMOV_ALMOX WHERE EMPRESA = '001' AND IDENTIFICADOR = (SELECT MIN(IDENTIFICADOR) FROM "
          "DBA.TBVENITENSPEDIDO" + doPedido + " AND IDENTIFICADOR <> 0)"}},
        {"a conta a receber apagada",
         {"DELETE FROM DBA.TBRECBAIXA WHERE EXISTS (SELECT NULL FROM DBA.TBRECORIGEM O WHERE O.EMPRESA = TBRECBAIXA.EMPRESA "
          "AND O.CLIENTE = TBRECBAIXA.CLIENTE AND O.SERIE = TBRECBAIXA.SERIE AND O.NR_DOCUMENTO = TBRECBAIXA.NR_DOCUMENTO "
          "AND O.EMPRESA = '001' AND O.PEDIDO_VENDA = " + n + ")",
          "DELETE FROM DBA.TBRECDOCUMENTO WHERE EXISTS (SELECT NULL FROM DBA.TBRECORIGEM O WHERE O.EMPRESA = "
          "TBRECDOCUMENTO.EMPRESA AND O.CLIENTE = TBRECDOCUMENTO.CLIENTE AND O.SERIE = TBRECDOCUMENTO.SERIE AND "
          "O.NR_DOCUMENTO = TBRECDOCUMENTO.NR_DOCUMENTO AND O.EMPRESA = '001' AND O.PEDIDO_VENDA = " + n + ")",
          "DELETE FROM DBA.TBRECORIGEM WHERE EMPRESA = '001' AND PEDIDO_VENDA = " + n}},
        {"uma coluna do cabeçalho em NULL", {"UPDATE DBA.TBVENPEDIDO SET VALOR_ICMS = NULL" + doPedido}},
        {"a nota fiscal mudada", {"UPDATE DBA.TBVENPEDIDO SET NOTA_FISCAL = '9999999'" + doPedido}},
        {"as parcelas apagadas", {"DELETE FROM DBA.TBVENPEDIDO_PARCELAS" + doPedido}},
        {"a linha do registro apagada", {"DELETE FROM DBA.TVFC_COPIA_PEDIDO" + doPedido}},
        {"o pedido eliminado", {}, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        contingencia.Close();
        fs::copy_file(copiado, arquivo, fs::copy_options::overwrite_existing);
        abre(contingencia, "CONTINGENCIA");
        for (const std::string& sql : c.muda) run(contingencia, sql);
        if (c.muda.empty()) {
            ASSERT_TRUE(tools::EliminaVendaEspecifica(ctx, p).ok());
        }
        ASSERT_TRUE(retrato() != esperado || copias() != registro);
        MemoLogExecucao.lines().clear();
        // The period copies alone: no later step's single copy makes up for them.
        ASSERT_TRUE(semFalha(soAsVendas()));
        if (c.mesmasLinhas) mesmasLinhas(retrato(), esperado, c.alemDe);
        EXPECT_EQ(copias(), registro);
        umaVezCada();
        vendasInteiras();
        EXPECT_EQ(fireTriggers(), "ON");
    }
}

// Two official sales alike in all but their number (customer, days, total, items, documents) are two
// copies, each recorded once; a rerun finds each as its own and writes nothing, also when the record
// of one of them is gone (that one is adopted again, under its own number).
TEST_F(VendasLidas, LookAlikeSalesStayTwo) {
    if (IsSkipped()) return;
    // A sale without receivables or cheques: their keys would be the other's.
    const std::string p = one(oficial, "SELECT MIN(P.PEDIDO) FROM DBA.TBVENPEDIDO P WHERE " + kVendas +
                                           " AND NOT EXISTS (SELECT NULL FROM DBA.TBRECORIGEM O WHERE O.EMPRESA = P.EMPRESA "
                                           "AND O.PEDIDO_VENDA = P.PEDIDO) AND NOT EXISTS (SELECT NULL FROM "
                                           "DBA.TBRECPREDATADO C WHERE C.EMPRESA = P.EMPRESA AND C.PEDIDO_VENDA = P.PEDIDO)"
                                           " AND EXISTS (SELECT NULL FROM DBA.TBVENITENSPEDIDO I WHERE I.EMPRESA = P.EMPRESA "
                                           "AND I.PEDIDO = P.PEDIDO)");
    ASSERT_NE(p, "NULL");
    const std::string gemea = "0900001";
    ASSERT_EQ(conta(oficial, "SELECT COUNT(*) FROM DBA.TBVENPEDIDO WHERE PEDIDO = '" + gemea + "'"), 0);
    // The rows of `p` in `tabela` again under the twin's number (its items moving no stock).
    const auto duplica = [&](const std::string& tabela) {
        std::string colunas, valores;
        for (const auto& c : rows(oficial, "SELECT C.COLUMN_NAME FROM SYSCOLUMN C JOIN SYSTABLE T ON T.TABLE_ID = "
                                           "C.TABLE_ID WHERE T.TABLE_NAME = '" + tabela + "' ORDER BY C.COLUMN_ID")) {
            colunas += (colunas.empty() ? "" : ",") + c[0];
            const std::string v = c[0] == "PEDIDO" ? "'" + gemea + "'" : c[0] == "IDENTIFICADOR" ? "0" : "X." + c[0];
            valores += (valores.empty() ? "" : ",") + v;
        }
        run(oficial, "INSERT INTO DBA." + tabela + " (" + colunas + ") SELECT " + valores + " FROM DBA." + tabela +
                         " X WHERE X.EMPRESA = '001' AND X.PEDIDO = '" + p + "'");
    };
    for (const char* t : {"TBVENPEDIDO", "TBVENITENSPEDIDO", "TBVENPEDIDO_PARCELAS"}) duplica(t);
    ASSERT_EQ(conta(oficial, "SELECT COUNT(*) FROM DBA.TBVENPEDIDO WHERE PEDIDO = '" + gemea + "'"), 1);
    ASSERT_TRUE(semFalha(movimento()));
    const auto umaDeCada = [&] {
        const std::map<std::string, std::string> m = copias();
        ASSERT_TRUE(m.contains(p));
        ASSERT_TRUE(m.contains(gemea));
        EXPECT_NE(m.at(p), m.at(gemea));
        EXPECT_EQ(conta(contingencia, "SELECT COUNT(*) FROM DBA.TBVENPEDIDO WHERE EMPRESA = '001' AND PEDIDO IN ('" +
                                          m.at(p) + "', '" + m.at(gemea) + "')"),
                  2);
    };
    umaDeCada();
    const std::map<std::string, std::string> registro = copias();
    const auto antes = retrato();
    for (const bool semRegistro : {false, true}) {
        SCOPED_TRACE(semRegistro);
        if (semRegistro)
            run(contingencia, "DELETE FROM DBA.TVFC_COPIA_PEDIDO WHERE EMPRESA = '001' AND PEDIDO = '" + registro.at(gemea) + "'");
        const auto r = movimento();
        ASSERT_TRUE(semFalha(r));
        for (const auto& [passo, c] : r.passos) EXPECT_EQ(c.copiados, 0) << passo;
        umaDeCada();
        EXPECT_EQ(copias(), registro);
        EXPECT_EQ(retrato(), antes);
    }
}

// The salesperson, the customer and the price items of the period's orders are each asked for once
// in a run, however many orders name them: the sales written again over registers that are there
// probe each register they name once.
TEST_F(VendasLidas, TheRegistersOfTheOrdersAreAskedForOncePerRun) {
    if (IsSkipped()) return;
    ASSERT_TRUE(semFalha(movimento()));
    for (const std::string& v : vendas()) ASSERT_TRUE(tools::EliminaVendaEspecifica(ctx, v).ok()) << v;
    observa();
    const Execucoes c0 = execucoes(contingencia);
    MemoLogExecucao.lines().clear();
    ASSERT_TRUE(semFalha(soAsVendas()));
    umaVezCada();
    const Execucoes mais = desde(c0, execucoes(contingencia));
    // The probes of a register's copy, and its inserts.
    const auto sondas = [&](const std::string& tabela) {
        long long n = 0;
        for (const auto& [sql, k] : mais)
            if (sql.starts_with("SELECT NULL FROM \"" + tabela + "\" WHERE")) n += k;
        return n;
    };
    const auto insercoes = [&](const std::string& tabela) {
        long long n = 0;
        for (const auto& [sql, k] : mais)
            if (sql.starts_with("INSERT INTO \"" + tabela + "\" ")) n += k;
        return n;
    };
    const std::string itens = "DBA.TBVENITENSPEDIDO I JOIN DBA.TBVENPEDIDO P ON P.EMPRESA = I.EMPRESA AND P.PEDIDO = "
                              "I.PEDIDO WHERE " + kVendas + " AND I.TABELA IS NOT NULL";
    const std::string comCliente = "DBA.TBVENPEDIDO P WHERE " + kVendas + " AND P.CLIENTE IS NOT NULL";
    struct Caso {
        const char* tabela;
        long long distintos, vezes;  // the registers named, and how many times
    };
    const auto distintos = [&](const std::string& colunas, const std::string& de) {
        return conta(oficial, "SELECT COUNT(*) FROM (SELECT DISTINCT " + colunas + " FROM " + de + ") X");
    };
    const std::vector<Caso> casos{
        {"TBESTCOMISSIONADO", distintos("P.COMISSIONADO", "DBA.TBVENPEDIDO P WHERE " + kVendas),
         conta(oficial, "SELECT COUNT(*) FROM DBA.TBVENPEDIDO P WHERE " + kVendas)},
        {"TBUNICLIFORDADOS", distintos("P.CLIENTE", comCliente), conta(oficial, "SELECT COUNT(*) FROM " + comCliente)},
        {"TBESTITENSTABELAPRECO", distintos("I.TABELA, I.PRODUTO, I.COR, I.TAMANHO", itens),
         conta(oficial, "SELECT COUNT(*) FROM " + itens)}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.tabela);
        // Named more often than there are of them: asked for per order or item, the count would show it.
        ASSERT_GT(c.vezes, c.distintos);
        EXPECT_EQ(insercoes(c.tabela), 0);
        EXPECT_GT(sondas(c.tabela), 0);
        EXPECT_LE(sondas(c.tabela), c.distintos);
    }
}

// A register copied inside an order's transaction that is undone is gone with it: the next copy of
// the order in the same run asks for it again and writes it.
TEST_F(VendasLidas, ARegisterWhoseCopyWasUndoneIsAskedForAgain) {
    if (IsSkipped()) return;
    const std::string p = one(oficial, "SELECT MIN(P.PEDIDO) FROM DBA.TBVENPEDIDO P WHERE " + kVendas +
                                           " AND P.CLIENTE IS NOT NULL AND P.CLIENTE <> '' AND EXISTS (SELECT NULL FROM "
                                           "DBA.TBVENITENSPEDIDO I WHERE I.EMPRESA = P.EMPRESA AND I.PEDIDO = P.PEDIDO AND "
                                           "I.TABELA IS NOT NULL)");
    ASSERT_NE(p, "NULL");
    const std::string comissionado = one(oficial, "SELECT COMISSIONADO FROM DBA.TBVENPEDIDO WHERE EMPRESA = '001' AND PEDIDO = '" + p + "'");
    const std::string cliente = one(oficial, "SELECT CLIENTE FROM DBA.TBVENPEDIDO WHERE EMPRESA = '001' AND PEDIDO = '" + p + "'");
    const Rows item = rows(oficial, "SELECT TABELA, PRODUTO, COR, TAMANHO FROM DBA.TBVENITENSPEDIDO WHERE EMPRESA = '001' "
                                    "AND PEDIDO = '" + p + "' AND TABELA IS NOT NULL ORDER BY 1, 2, 3, 4");
    ASSERT_FALSE(item.empty());
    const std::vector<std::pair<const char*, std::string>> registros{
        {"comissionado", "SELECT COUNT(*) FROM DBA.TBESTCOMISSIONADO WHERE EMPRESA = '001' AND CODIGO = '" + comissionado + "'"},
        {"cliente", "SELECT COUNT(*) FROM DBA.TBUNICLIFORDADOS WHERE CODIGO = '" + cliente + "'"},
        {"item de preço", "SELECT COUNT(*) FROM DBA.TBESTITENSTABELAPRECO WHERE EMPRESA = '001' AND CODIGO_TABELA = '" +
                              item[0][0] + "' AND PRODUTO = '" + item[0][1] + "' AND COR = '" + item[0][2] +
                              "' AND TAMANHO = '" + item[0][3] + "'"}};
    for (const auto& [nome, sql] : registros) ASSERT_EQ(conta(contingencia, sql), 0) << nome;
    const auto escreve = [&](ContextoCopia& c) {
        const ResultadoVenda v = VerificaVendaEspecifica(c, "001", p, false);
        EXPECT_TRUE(v.copia.ok()) << v.copia.primeiroErro;
        return v.copia;
    };
    const std::vector<copiador::Passo> passos{
        {.nome = "Desfeito", .copia = [&](ContextoCopia& c) {
             copiador::Copiador base(c, {.passo = "Teste"});
             ResultadoCopia r;
             EXPECT_THROW(base.emTransacao([&] {
                 r = escreve(c);
                 for (const auto& [nome, sql] : registros) EXPECT_EQ(conta(contingencia, sql), 1) << nome;
                 throw std::runtime_error("desfeita");
             }),
                          std::runtime_error);
             return r;
         }},
        {.nome = "De novo", .copia = [&](ContextoCopia& c) { return escreve(c); }}};
    EXPECT_TRUE(semFalha(copiador::ExecutaPassos(ctx, passos, "Teste", {}, copiador::Painel::Movimentacao)));
    for (const auto& [nome, sql] : registros) EXPECT_EQ(conta(contingencia, sql), 1) << nome;
}

// A cancelled sale the cancelled step finds as it left it is known whole for the rest of the run: a
// later step's single copy of it reads nothing. One that lacks rows (its items gone) is left for that
// copy to count again, which gives them back.
TEST_F(VendasLidas, ACancelledSaleFoundWholeIsNotReadAgainByALaterSingleCopy) {
    if (IsSkipped()) return;
    ASSERT_TRUE(semFalha(movimento()));
    const std::string p = cancelada();
    ASSERT_NE(p, "NULL");
    const std::map<std::string, std::string> registro = copias();
    ASSERT_TRUE(registro.contains(p));
    const std::string itens = "SELECT COUNT(*) FROM DBA.TBVENITENSPEDIDO WHERE EMPRESA = '001' AND PEDIDO = '";
    const long long oficiais = conta(oficial, itens + p + "'");
    ASSERT_GT(oficiais, 0);
    observa();
    for (const bool semItens : {false, true}) {
        SCOPED_TRACE(semItens);
        if (semItens) run(contingencia, "DELETE FROM DBA.TBVENITENSPEDIDO WHERE EMPRESA = '001' AND PEDIDO = '" + registro.at(p) + "'");
        Execucoes o0, c0, o1, c1;
        ResultadoVenda v;
        const std::vector<copiador::Passo> passos{
            {.nome = "Canceladas", .copia = [&](ContextoCopia& c) { return VerificaVendaCancelada(c, "001"); }},
            {.nome = "Uma", .copia = [&](ContextoCopia& c) {
                 o0 = execucoes(oficial), c0 = execucoes(contingencia);
                 v = VerificaVendaEspecifica(c, "001", p, false);
                 o1 = execucoes(oficial), c1 = execucoes(contingencia);
                 return v.copia;
             }}};
        ASSERT_TRUE(semFalha(copiador::ExecutaPassos(ctx, passos, "Teste", {}, copiador::Painel::Movimentacao)));
        EXPECT_EQ(v.pedido, registro.at(p));
        EXPECT_EQ(conta(contingencia, itens + registro.at(p) + "'"), oficiais);
        if (!semItens) {
            EXPECT_EQ(v.copia.copiados, 0);
            EXPECT_TRUE(desde(o0, o1).empty());
            EXPECT_TRUE(desde(c0, c1).empty());
        } else {
            EXPECT_EQ(v.copia.copiados, 1);
        }
    }
}

}  // namespace
}  // namespace talvex::transfer::testing
