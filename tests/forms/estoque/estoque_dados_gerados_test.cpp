// The stock copies over the generator's company 001: every column of the stock places (arrived with
// their product, inserted alone, refreshed with and without the balance kept by the contingency
// database), of the monthly stock of a period and of the grid rows, as each copy writes it.
#include "forms/cadastros/AlteradosFixture.h"
#include "forms/estoque/Estoque.h"
#include "support/Conferencia.h"
#include "support/DadosGerados.h"

namespace talvex::replication {
namespace {

using copiador::ResultadoCopia;
using test::Conferencia;
using test::Esperado;
namespace vira = test::vira;

class EstoqueGerado : public testing::AlteradosFixture {
protected:
    void SetUp() override {
        AlteradosFixture::SetUp();
        TALVEX_PRECISA_DE("talvexgen");
        test::runScriptText(oficial.connection(), test::geraDados(dir, "--rows 30 --companies 2"));
        ajustes.ReplicarAlm = true;
    }
    // A rule for the rows that `sim` picks, another for the rest.
    static Esperado se(std::function<bool(const test::Linha&)> sim, Esperado a, Esperado b) {
        return [sim, a, b](const db::Value& v, const test::Linha& l) { return sim(l) ? a(v, l) : b(v, l); };
    }
};

// The stock places of the products with an active one: an active place arriving with its product is
// refreshed at once, one whose product the official database lacks is inserted alone; later runs
// refresh each column they write over a contingency row that differs in every column.
TEST_F(EstoqueGerado, StockPlacesArriveAndEachRefreshWritesItsColumns) {
    const std::string sozinho = one(oficial, "SELECT MIN(PRODUTO) FROM DBA.TBESTPRODUTO_ALMOX WHERE EMPRESA = '001' AND "
                                             "STATUS = 'A'");
    run(oficial, "DELETE FROM DBA.TBESTPRODUTO WHERE EMPRESA = '001' AND CODIGO_INT = '" + sozinho + "'");
    // The inactive places of the product inserted alone are not copied.
    const std::string copiados = "EMPRESA = '001' AND PRODUTO IN (SELECT PRODUTO FROM DBA.TBESTPRODUTO_ALMOX WHERE "
                                 "EMPRESA = '001' AND STATUS = 'A') AND (STATUS = 'A' OR PRODUTO <> '" + sozinho + "')";
    const auto ativo = [](const test::Linha& l) { return l["STATUS"].toText() == "A"; };
    const auto alone = [sozinho](const test::Linha& l) { return l["PRODUTO"].toText() == sozinho; };
    const Esperado t = vira::VazioNulo(), n = vira::NuloZero(), igual = vira::Igual(), nulo = vira::Nulo();

    ajustes.AtualizarEstoqueCMP = true;
    ResultadoCopia r = ReplicaAlmox(ctx);
    ASSERT_TRUE(r.ok()) << r.primeiroErro;
    // Refreshed: texts empty as NULL; arrived with the product: as they are, the flag its default.
    EXPECT_TRUE(test::ConfereLinhas(
        oficial.connection(), contingencia.connection(),
        {.tabela = "TBESTPRODUTO_ALMOX",
         .origem = copiados,
         .destino = "EMPRESA = '001'",
         .excecoes = {{"ESTOQUE_BALANCO", vira::Fixo(0)},
                      {"ESTOQUE_ORIGEM", se(ativo, n, igual)},
                      {"LOCALIZACAO_FISICA", se(ativo, t, igual)},
                      {"USUARIO", se(alone, t, igual)},
                      {"ORDEM", se(ativo, t, igual)},
                      {"PERMITE_ESTOQUE_NEGATIVO", se(ativo, t, vira::Fixo("N"))},
                      {"USUARIO_ALTERACAO", se(alone, t, nulo)},
                      {"QTD_MANTER", se(alone, n, nulo)}}}));

    // Each refresh over rows that differ in every column: what it writes comes from the official
    // row, what it leaves stays.
    const std::vector<std::string> todas = {"ORDEM", "LOCALIZACAO_FISICA", "STATUS", "PERMITE_ESTOQUE_NEGATIVO",
                                            "ESTOQUE_ORIGEM", "ESTOQUE_BALANCO", "USUARIO", "USUARIO_ALTERACAO",
                                            "QTD_MANTER"};
    const std::vector<std::string> chave = {"EMPRESA", "ALMOX", "PRODUTO", "COR", "TAMANHO"};
    for (const bool cmp : {true, false}) {
        SCOPED_TRACE(cmp ? "balance kept" : "balance copied");
        test::ValoresProprios(contingencia.connection(), "TBESTPRODUTO_ALMOX", todas, "STATUS = 'A'", cmp ? 1 : 2);
        std::map<std::string, Esperado> antes;
        for (const std::string& c : todas) antes[c] = vira::Antes(contingencia.connection(), "TBESTPRODUTO_ALMOX", c, chave);
        ajustes.AtualizarEstoqueCMP = cmp;
        ajustes.AtualizarPEN = cmp;
        r = ReplicaAlmox(ctx);
        ASSERT_TRUE(r.ok()) << r.primeiroErro;
        EXPECT_TRUE(test::ConfereLinhas(
            oficial.connection(), contingencia.connection(),
            {.tabela = "TBESTPRODUTO_ALMOX",
             .origem = copiados,
             .destino = "EMPRESA = '001'",
             .excecoes = {{"ORDEM", se(ativo, t, antes["ORDEM"])},
                          {"LOCALIZACAO_FISICA", se(ativo, t, antes["LOCALIZACAO_FISICA"])},
                          {"STATUS", se(ativo, igual, antes["STATUS"])},
                          {"PERMITE_ESTOQUE_NEGATIVO", se(ativo, cmp ? vira::Fixo("S") : t, antes["PERMITE_ESTOQUE_NEGATIVO"])},
                          {"ESTOQUE_ORIGEM", se(ativo, n, antes["ESTOQUE_ORIGEM"])},
                          {"ESTOQUE_BALANCO", cmp ? antes["ESTOQUE_BALANCO"] : se(ativo, n, antes["ESTOQUE_BALANCO"])},
                          {"USUARIO", antes["USUARIO"]},
                          {"USUARIO_ALTERACAO", antes["USUARIO_ALTERACAO"]},
                          {"QTD_MANTER", antes["QTD_MANTER"]}}}));
    }
}

// The months from November 2023 to January 2024 arrive, with the balance stock as 0; a second run
// leaves them as they are.
TEST_F(EstoqueGerado, MonthlyStockOfAPeriod) {
    // The generator's rows spread over 2022 to 2024, one month each.
    run(oficial, "UPDATE DBA.TBESTestoquemensal SET ANO = 2022 + CAST(COR AS INTEGER) / 12, "
                 "MES = CAST(COR AS INTEGER) % 12 + 1");
    ajustes.Inicio = "01/11/2023";
    ajustes.Fim = "31/01/2024";
    const std::string periodo = "EMPRESA = '001' AND ANO * 100 + MES BETWEEN 202311 AND 202401";
    const Conferencia c{.tabela = "TBESTestoquemensal",
                        .origem = periodo,
                        .destino = "",
                        .excecoes = {{"ESTOQUE_BALANCO", vira::Fixo(0)},
                                     {"ESTOQUE_ORIGEM", vira::NuloZero()},
                                     {"PRECO_REPOSICAO", vira::NuloZero()},
                                     {"FRETE_REPOSICAO", vira::NuloZero()},
                                     {"CUSTO_PRODUTO", vira::NuloZero()},
                                     {"CUSTO_FRETE", vira::NuloZero()},
                                     {"USUARIO", vira::VazioNulo()},
                                     {"PRECO_REPOSICAO_CTB", vira::NuloZero()},
                                     {"CUSTO_PRODUTO_CTB", vira::NuloZero()}}};
    for (int vez = 0; vez < 2; ++vez) {
        const ResultadoCopia r = ReplicaEstoqueMensal(ctx);
        ASSERT_TRUE(r.ok()) << r.primeiroErro;
        EXPECT_EQ(vez ? r.ignorados : r.copiados, std::stoll(one(oficial, "SELECT COUNT(*) FROM DBA.TBESTestoquemensal "
                                                                          "WHERE " + periodo)));
        EXPECT_TRUE(test::ConfereLinhas(oficial.connection(), contingencia.connection(), c));
    }
}

// The grid rows arrive with their product; a later run refreshes the exclusion flag and the codes of
// each row, and leaves the rest as it is.
TEST_F(EstoqueGerado, GridRowsArriveAndARefreshWritesTheFlagAndTheCodes) {
    const std::string daEmpresa = "EMPRESA = '001'";
    ResultadoCopia r = ReplicaGrade(ctx);
    ASSERT_TRUE(r.ok()) << r.primeiroErro;
    const Esperado zero = vira::Fixo(0), nulo = vira::Nulo();
    std::map<std::string, Esperado> inseridas = {
        {"USUARIO", vira::Fixo("ZUL")}, {"ESTOQUE_BALANCO", zero}, {"QTD_VENDIDA_ACU_BALANCO", zero},
        {"QTD_VENDIDA_ACU_ORIGEM", zero}, {"DATA_ULT_AUT_COMPRA", nulo}, {"DATA_ULT_ENTRADA", nulo},
        {"DATA_PRI_VENDA", nulo}, {"DATA_ULT_VENDA", nulo}, {"PRAZO_ULT_COMPRA", nulo}, {"DATA_ULT_INVENTARIO", nulo},
        {"REPOSICAO_SOLICITADA", vira::Fixo("N")}, {"QUANTIDADE_RESERVADA", zero}, {"QUANTIDADE_TRANSITO", zero}};
    EXPECT_TRUE(test::ConfereLinhas(oficial.connection(), contingencia.connection(),
                                    {.tabela = "TBESTGRADE", .origem = daEmpresa, .excecoes = inseridas}));

    const std::vector<std::string> chave = {"EMPRESA", "PRODUTO", "COR", "TAMANHO"};
    std::map<std::string, Esperado> atualizadas;
    for (const char* c : {"USUARIO", "ESTOQUE_BALANCO", "ESTOQUE_ORIGEM", "QTD_VENDIDA_ACU_BALANCO",
                          "QTD_VENDIDA_ACU_ORIGEM", "DATA_ULT_AUT_COMPRA", "DATA_ULT_ENTRADA", "DATA_PRI_VENDA",
                          "DATA_ULT_VENDA", "PRAZO_ULT_COMPRA", "DATA_ULT_INVENTARIO", "REPOSICAO_SOLICITADA",
                          "QUANTIDADE_RESERVADA", "QUANTIDADE_TRANSITO"})
        atualizadas[c] = vira::Antes(contingencia.connection(), "TBESTGRADE", c, chave);
    test::ValoresProprios(oficial.connection(), "TBESTGRADE",
                          {"EXCLUIDO", "CODIGO_BARRA", "CODIGO_FABRICACAO", "CODIGO_REFERENCIA", "USUARIO",
                           "ESTOQUE_ORIGEM", "DATA_ULT_ENTRADA", "QUANTIDADE_RESERVADA"},
                          daEmpresa);
    r = ReplicaGrade(ctx);
    ASSERT_TRUE(r.ok()) << r.primeiroErro;
    EXPECT_TRUE(test::ConfereLinhas(oficial.connection(), contingencia.connection(),
                                    {.tabela = "TBESTGRADE", .origem = daEmpresa, .excecoes = atualizadas}));
}

}  // namespace
}  // namespace talvex::replication
