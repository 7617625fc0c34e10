// Cancellations over the generator's data. Sales copied while open, with the stock their items moved,
// and then cancelled in the official database end cancelled without receivables or stock movements;
// cancelled sales the destination lacks are copied first; a sale whose cancellation fails stays
// whole. Cancelled entries go with their items and movements, all in one transaction.
#include <string>
#include <vector>

#include "PeriodoFixture.h"

namespace talvex::transfer::testing {
namespace {

const char* const kGeracao = "--rows 60 --companies 1 --today 2024-03-20";

class Cancelamentos : public PeriodoFixture {
protected:
    void SetUp() override {
        PeriodoFixture::SetUp();
        gera("60");
    }

    // The generator's rows of `tabelas` in the contingency database too, as a copy made earlier.
    void tambemNaContingencia(const std::string& tabelas) {
        TALVEX_PRECISA_DE("talvexgen");
        test::runScriptText(contingencia.connection(),
                            test::geraDados(dir, std::string(kGeracao) + " --tables " + tabelas));
    }

    std::vector<std::string> pedidos(const std::string& condicao) {
        std::vector<std::string> v;
        for (const auto& r : rows(oficial, "SELECT P.PEDIDO FROM DBA.TBVENPEDIDO P JOIN DBA.TBESTCONDICAOPAGTO C ON "
                                           "C.EMPRESA = P.EMPRESA AND C.CODIGO = P.CONDICAO_PAGAMENTO WHERE " + condicao +
                                           " ORDER BY 1"))
            v.push_back(r[0]);
        return v;
    }
    static std::string lista(const std::vector<std::string>& v) {
        std::string s;
        for (const auto& p : v) s += (s.empty() ? "'" : ",'") + p + "'";
        return "(" + s + ")";
    }

    // What a cancelled sale leaves in the destination: its receivables, their instalments and
    // write-offs, and its items' stock movements.
    static std::string receberDe(const std::string& em) {
        return "EXISTS (SELECT NULL FROM DBA.TBRECORIGEM O WHERE O.EMPRESA = X.EMPRESA AND O.CLIENTE = X.CLIENTE AND "
               "O.SERIE = X.SERIE AND O.NR_DOCUMENTO = X.NR_DOCUMENTO AND O.PEDIDO_VENDA IN " + em + ")";
    }
    static std::string estoqueDe(const std::string& em) {
        return "X.IDENTIFICADOR IN (SELECT I.IDENTIFICADOR FROM DBA.TBVENITENSPEDIDO I WHERE I.EMPRESA = X.EMPRESA AND "
               "I.PEDIDO IN " + em + " AND I.IDENTIFICADOR <> 0)";
    }
    long long restos(const std::string& em) {
        return linhas(contingencia, "TBRECORIGEM", "X.PEDIDO_VENDA IN " + em) +
               linhas(contingencia, "TBRECDOCUMENTO", receberDe(em)) + linhas(contingencia, "TBRECBAIXA", receberDe(em)) +
               linhas(contingencia, "TBUNIMOV_ALMOX", estoqueDe(em));
    }
    // Everything else the destination holds of receivables and stock.
    Rows outros(const std::string& em) {
        Rows r;
        for (const std::string& sql :
             {"SELECT * FROM DBA.TBRECORIGEM X WHERE X.PEDIDO_VENDA IS NULL OR X.PEDIDO_VENDA NOT IN " + em + " ORDER BY 1, 2, 3, 4",
              "SELECT * FROM DBA.TBRECDOCUMENTO X WHERE NOT " + receberDe(em) + " ORDER BY 1, 2, 3, 4, 5",
              "SELECT * FROM DBA.TBRECBAIXA X WHERE NOT " + receberDe(em) + " ORDER BY 1, 2, 3, 4, 5, 6",
              "SELECT * FROM DBA.TBUNIMOV_ALMOX X WHERE NOT " + estoqueDe(em) + " ORDER BY 1, 2, 3, 4, 5, 6, 7"})
            for (auto& linha : rows(contingencia, sql)) r.push_back(std::move(linha));
        return r;
    }
    std::string status(const std::string& pedido) {
        return one(contingencia, "SELECT STATUS FROM DBA.TBVENPEDIDO WHERE EMPRESA = '001' AND PEDIDO = '" + pedido + "'");
    }
};

// Open sales with their receivables and stock movements, copied; some of them then cancelled.
class VendasCanceladas : public Cancelamentos {
protected:
    void SetUp() override {
        Cancelamentos::SetUp();
        if (IsSkipped()) return;
        const std::string comDocumento =
            "P.EMPRESA = '001' AND P.STATUS <> 'C' AND P.PROPOSTA = 'N' AND (P.NUMERO_ECF IS NOT NULL OR P.NOTA_FISCAL "
            "<> '0000000' OR P.NUMERO_NFCE IS NOT NULL) AND EXISTS (SELECT NULL FROM DBA.TBRECORIGEM O WHERE O.EMPRESA "
            "= P.EMPRESA AND O.PEDIDO_VENDA = P.PEDIDO AND EXISTS (SELECT NULL FROM DBA.TBRECBAIXA B WHERE B.EMPRESA = "
            "O.EMPRESA AND B.CLIENTE = O.CLIENTE AND B.SERIE = O.SERIE AND B.NR_DOCUMENTO = O.NR_DOCUMENTO))";
        abertas = pedidos(comDocumento + " AND " + noPeriodo("P.DATA_VENDA"));
        antigas = pedidos(comDocumento + " AND P.DATA_VENDA < '2024/03/01'");
        ASSERT_GE(abertas.size(), 3u) << "o gerador não tem vendas com baixas o bastante no período";
        ASSERT_FALSE(antigas.empty());
        naoCopiadas = pedidos("P.EMPRESA = '001' AND P.STATUS = 'C' AND P.PROPOSTA = 'N' AND (P.NUMERO_ECF IS NOT NULL "
                              "OR P.NOTA_FISCAL <> '0000000' OR P.NUMERO_NFCE IS NOT NULL) AND " +
                              noPeriodo("P.DATA_VENDA"));
        ASSERT_FALSE(naoCopiadas.empty());
        for (const auto* v : {&abertas, &antigas})
            for (const std::string& p : *v) ASSERT_TRUE(copia(p, false).copia.ok()) << p;
        // Every stock movement of the company, as copies made earlier brought them.
        run(contingencia, "DELETE FROM DBA.TBUNIMOV_ALMOX");
        tambemNaContingencia("TBUNIMOV_ALMOX");
        // A movement of no item: its identifier 0 is no sale's.
        run(contingencia, "INSERT INTO DBA.TBUNIMOV_ALMOX (EMPRESA, PRODUTO, COR, TAMANHO, ALMOX, ORIGEM, IDENTIFICADOR, "
                          "QUANTIDADE) SELECT EMPRESA, PRODUTO, COR, TAMANHO, 1, 'AJU', 0, 1 FROM DBA.TBVENITENSPEDIDO "
                          "WHERE PEDIDO = '" + abertas[0] + "' AND IDENTIFICADOR <> 0");
        run(oficial, "UPDATE DBA.TBVENPEDIDO SET STATUS = 'C' WHERE EMPRESA = '001' AND PEDIDO IN " +
                         lista(abertas) + " OR PEDIDO = '" + antigas[0] + "'");
        canceladas = lista(abertas);
    }

    std::vector<std::string> abertas, antigas, naoCopiadas;
    std::string canceladas;
};

TEST_F(VendasCanceladas, EndCancelledWithoutReceivablesOrStockMovements) {
    ASSERT_GT(restos(canceladas), 0);
    ASSERT_GT(linhas(contingencia, "TBUNIMOV_ALMOX", estoqueDe(canceladas)), 0);
    const Rows resto = outros(canceladas);
    const long long antigasAntes = restos(lista(antigas));

    const ResultadoCopia r = passos::VendasCanceladas(ctx);
    ASSERT_TRUE(r.ok()) << r.primeiroErro;
    EXPECT_EQ(r.copiados, static_cast<long long>(abertas.size() + naoCopiadas.size()));
    EXPECT_EQ(ProgressBarUni.position(), r.lidos);
    for (const auto* v : {&abertas, &naoCopiadas})
        for (const std::string& p : *v) EXPECT_EQ(status(p), "C") << p;
    EXPECT_EQ(restos(canceladas), 0);
    EXPECT_EQ(restos(lista(naoCopiadas)), 0);
    // The rest as it was: other sales' receivables and stock, movements of no item, and the sale
    // cancelled outside the period.
    EXPECT_EQ(outros(canceladas), resto);
    EXPECT_EQ(status(antigas[0]), "E");
    EXPECT_EQ(restos(lista(antigas)), antigasAntes);
    EXPECT_TRUE(log().empty());

    const ResultadoCopia de_novo = passos::VendasCanceladas(ctx);
    EXPECT_TRUE(de_novo.ok()) << de_novo.primeiroErro;
    EXPECT_EQ(de_novo.copiados, 0);
    EXPECT_EQ(de_novo.ignorados, r.lidos);
    EXPECT_EQ(outros(canceladas), resto);
}

// A sale cancelled in the contingency database, copied again by a later step of the run (its
// register movement, its fiscal-document rows, its NF-e record all call the order copy): the order is
// found there, and what its cancellation took out does not come back, even where the official
// database still keeps it.
TEST_F(VendasCanceladas, ACancelledSaleCopiedAgainGetsNoReceivablesOrStockBack) {
    const std::string p = naoCopiadas.front();
    // The official sale kept a receivable and a stock movement of its first item.
    run(oficial, "INSERT INTO DBA.TBRECORIGEM (EMPRESA, CLIENTE, SERIE, NR_DOCUMENTO, QTDE_PARCELAS, PEDIDO_VENDA) "
                 "VALUES ('001', 'XX0001', 'NF', '" + p + "', 1, '" + p + "')");
    run(oficial, "UPDATE DBA.TBVENITENSPEDIDO SET IDENTIFICADOR = 9900001 WHERE EMPRESA = '001' AND PEDIDO = '" + p +
                     "' AND AGRUPAMENTO = '001'");
    run(oficial, "INSERT INTO DBA.TBUNIMOV_ALMOX (EMPRESA, PRODUTO, COR, TAMANHO, ALMOX, ORIGEM, IDENTIFICADOR, "
                 "QUANTIDADE) SELECT EMPRESA, PRODUTO, COR, TAMANHO, 1, 'VEN', 9900001, 1 FROM DBA.TBVENITENSPEDIDO "
                 "WHERE EMPRESA = '001' AND PEDIDO = '" + p + "' AND AGRUPAMENTO = '001'");
    ASSERT_TRUE(passos::VendasCanceladas(ctx).ok());
    EXPECT_EQ(status(p), "C");
    EXPECT_EQ(restos(lista({p})), 0);
    const ResultadoVenda v = copia(p, false);
    ASSERT_TRUE(v.copia.ok()) << v.copia.primeiroErro;
    EXPECT_EQ(v.pedido, p);
    EXPECT_EQ(status(p), "C");
    EXPECT_EQ(restos(lista({p})), 0);
}

// The stock movements of the second sale cannot go: it keeps its receivables, its movements and its
// status, with one line naming it; the others are cancelled.
TEST_F(VendasCanceladas, ASaleWhoseCancellationFailsMidwayStaysAsItWas) {
    const std::string falha = abertas[1];
    const std::string id = one(contingencia, "SELECT MIN(IDENTIFICADOR) FROM DBA.TBVENITENSPEDIDO WHERE PEDIDO = '" +
                                                 falha + "' AND IDENTIFICADOR <> 0");
    run(contingencia, "CREATE TABLE DBA.UMA (X INTEGER)");
    run(contingencia, "INSERT INTO DBA.UMA (X) VALUES (1)");
    run(contingencia, "CREATE TABLE DBA.FALHA (X INTEGER NOT NULL)");
    run(contingencia, "CREATE TRIGGER TR_FALHA AFTER DELETE ON DBA.TBUNIMOV_ALMOX REFERENCING OLD AS velho FOR EACH ROW "
                      "BEGIN INSERT INTO DBA.FALHA (X) SELECT NULL FROM DBA.UMA WHERE velho.IDENTIFICADOR = " + id + " END");
    const std::string dela = lista({falha});
    const long long antes = restos(dela);
    ASSERT_GT(linhas(contingencia, "TBRECBAIXA", receberDe(dela)), 0);

    const ResultadoCopia r = passos::VendasCanceladas(ctx);
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.falhas, 1);
    EXPECT_EQ(status(falha), "E");
    EXPECT_EQ(restos(dela), antes);
    for (const std::string& p : abertas) EXPECT_EQ(status(p), p == falha ? "E" : "C") << p;
    EXPECT_TRUE(log().empty()) << log().front();
    EXPECT_EQ(MemoLog.lines().lines(), std::vector<std::string>{std::string(kPrefixoVendaCancelada) + "TBVENPEDIDO (EMPRESA = '001', "
                                                                "PEDIDO = '" + falha + "'): " + r.primeiroErro});
}

class EntradasCanceladas : public Cancelamentos {
protected:
    void SetUp() override {
        Cancelamentos::SetUp();
        if (IsSkipped()) return;
        tambemNaContingencia("TBESTENTRADA,TBESTITENSENTRADA,TBUNIMOV_ALMOX");
        // Copied while open: with the stock their items moved (the copy reads no status of the destination).
        run(contingencia, "INSERT INTO DBA.TBUNIMOV_ALMOX (EMPRESA, PRODUTO, COR, TAMANHO, DATA, ALMOX, ORIGEM, "
                          "IDENTIFICADOR, QUANTIDADE) SELECT I.EMPRESA, I.PRODUTO, I.COR, I.TAMANHO, E.DATA_ENTRADA, 1, "
                          "'ENT', I.IDENTIFICADOR, I.QUANTIDADE FROM DBA.TBESTITENSENTRADA I JOIN DBA.TBESTENTRADA E ON "
                          "E.EMPRESA = I.EMPRESA AND E.FORNECEDOR = I.FORNECEDOR AND E.SERIE = I.SERIE AND E.NUMERO_NF "
                          "= I.NUMERO_NF WHERE E.STATUS = 'C'");
    }
    static std::string canceladas(const std::string& noPeriodo) {
        return "EXISTS (SELECT NULL FROM DBA.TBESTENTRADA E WHERE E.EMPRESA = X.EMPRESA AND E.FORNECEDOR = X.FORNECEDOR "
               "AND E.SERIE = X.SERIE AND E.NUMERO_NF = X.NUMERO_NF AND E.STATUS = 'C' AND " + noPeriodo + ")";
    }
    // The destination's entries, items and stock movements.
    Rows estoque() {
        Rows r;
        for (const char* sql : {"SELECT * FROM DBA.TBESTENTRADA ORDER BY 1, 2, 3, 4",
                                "SELECT * FROM DBA.TBESTITENSENTRADA ORDER BY 1, 2, 3, 4, IDENTIFICADOR",
                                "SELECT * FROM DBA.TBUNIMOV_ALMOX ORDER BY 1, 2, 3, 4, 5, 6, 7"})
            for (auto& linha : rows(contingencia, sql)) r.push_back(std::move(linha));
        return r;
    }
};

TEST_F(EntradasCanceladas, GoWithTheirItemsAndStockMovements) {
    const std::string doPeriodo = canceladas(noPeriodo("E.DATA_DIGITACAO"));
    const long long entradas = linhas(oficial, "TBESTENTRADA", "X.STATUS = 'C' AND " + noPeriodo("X.DATA_DIGITACAO"));
    ASSERT_GT(entradas, 0);
    ASSERT_GT(linhas(oficial, "TBESTENTRADA", "X.STATUS = 'C' AND NOT (" + noPeriodo("X.DATA_DIGITACAO") + ")"), 0);
    // The destination's movements of the period's cancelled entries, by their items' identifiers.
    const std::string movimentos = "X.IDENTIFICADOR IN (SELECT X.IDENTIFICADOR FROM DBA.TBESTITENSENTRADA X WHERE " +
                                   doPeriodo + ")";
    ASSERT_GT(linhas(contingencia, "TBUNIMOV_ALMOX", movimentos), 0);
    // What stays: the rows of every other entry.
    const std::string fora = "NOT " + canceladas(noPeriodo("E.DATA_DIGITACAO"));
    run(contingencia, "CREATE TABLE DBA.ANTES (IDENTIFICADOR INTEGER)");
    run(contingencia, "INSERT INTO DBA.ANTES SELECT X.IDENTIFICADOR FROM DBA.TBESTITENSENTRADA X WHERE " + doPeriodo);
    const long long resto = linhas(contingencia, "TBESTENTRADA") - entradas;
    const long long restoItens = linhas(contingencia, "TBESTITENSENTRADA", fora);
    const long long restoMovimentos =
        linhas(contingencia, "TBUNIMOV_ALMOX", "X.IDENTIFICADOR NOT IN (SELECT IDENTIFICADOR FROM DBA.ANTES)");

    const ResultadoCopia r = passos::EntradasCanceladas(ctx);
    ASSERT_TRUE(r.ok()) << r.primeiroErro;
    EXPECT_EQ(r.copiados, entradas);
    EXPECT_EQ(linhas(contingencia, "TBESTENTRADA"), resto);
    EXPECT_EQ(linhas(contingencia, "TBESTITENSENTRADA"), restoItens);
    EXPECT_EQ(linhas(contingencia, "TBUNIMOV_ALMOX"), restoMovimentos);
    EXPECT_EQ(linhas(contingencia, "TBUNIMOV_ALMOX", "X.IDENTIFICADOR IN (SELECT IDENTIFICADOR FROM DBA.ANTES)"), 0);

    const Rows depois = estoque();
    const ResultadoCopia de_novo = passos::EntradasCanceladas(ctx);
    EXPECT_TRUE(de_novo.ok()) << de_novo.primeiroErro;
    EXPECT_EQ(de_novo.copiados, 0);
    EXPECT_EQ(de_novo.ignorados, entradas);
    EXPECT_EQ(estoque(), depois);

    // A period without cancelled entries runs nothing.
    ajustes.Inicio = ajustes.Fim = "01/01/2000";
    const ResultadoCopia nenhuma = passos::EntradasCanceladas(ctx);
    EXPECT_TRUE(nenhuma.ok());
    EXPECT_EQ(nenhuma.lidos, 0);
}

// The items of the last cancelled entry cannot go: no entry of the run goes.
TEST_F(EntradasCanceladas, AFailureLeavesEveryEntryAsItWas) {
    ajustes.Inicio = "01/01/2020";  // every cancelled entry
    const Rows ultima = rows(oficial, "SELECT FORNECEDOR, NUMERO_NF FROM DBA.TBESTENTRADA WHERE STATUS = 'C' ORDER BY "
                                      "DATA_DIGITACAO DESC");
    ASSERT_GT(ultima.size(), 1u);
    run(contingencia, "CREATE TABLE DBA.UMA (X INTEGER)");
    run(contingencia, "INSERT INTO DBA.UMA (X) VALUES (1)");
    run(contingencia, "CREATE TABLE DBA.FALHA (X INTEGER NOT NULL)");
    run(contingencia, "CREATE TRIGGER TR_FALHA AFTER DELETE ON DBA.TBESTITENSENTRADA REFERENCING OLD AS velho FOR EACH "
                      "ROW BEGIN INSERT INTO DBA.FALHA (X) SELECT NULL FROM DBA.UMA WHERE velho.NUMERO_NF = '" +
                          ultima[0][1] + "' END");
    const Rows antes = estoque();

    const ResultadoCopia r = passos::EntradasCanceladas(ctx);
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.copiados, 0);
    EXPECT_EQ(estoque(), antes);
    EXPECT_TRUE(log().empty()) << log().front();
    ASSERT_EQ(MemoLog.lines().lines().size(), 1u);
    EXPECT_EQ(MemoLog.lines().lines()[0].rfind(std::string(kPrefixoEntradaCancelada) + "TBESTENTRADA (EMPRESA = '001', "
                                                   "FORNECEDOR = '" + ultima[0][0],
                                               0),
              0u)
        << MemoLog.lines().lines()[0];
    EXPECT_EQ(MemoLog.lines().lines()[0].substr(MemoLog.lines().lines()[0].size() - r.primeiroErro.size()), r.primeiroErro);
}

}  // namespace
}  // namespace talvex::transfer::testing
