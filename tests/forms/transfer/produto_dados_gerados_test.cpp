// Every generated product of company 001 copied one by one, as the registers run does: the
// products, their grids and stock places arrive value for value; a second run updates them and
// adds nothing twice.

#include "ProdutoFixture.h"
#include "support/DadosGerados.h"
#include "forms/transfer/ProdutoColunas.h"

namespace talvex::transfer::testing {
namespace {

class ProdutosGerados : public ProdutoFixture {
protected:
    void SetUp() override {
        ProdutoFixture::SetUp();
        if (!test::geradorCompilado()) GTEST_SKIP() << "talvexgen não compilado";
        test::runScriptText(oficial.connection(), test::geraDados(dir, "--rows 40 --companies 2"));
        ajustes.ReplicarAlm = true;
    }
    void copiaTodos() {
        for (const auto& p : rows(oficial, "SELECT CODIGO_INT FROM DBA.TBESTPRODUTO WHERE EMPRESA = '001' ORDER BY 1")) {
            const ResultadoCopia r = copia(p[0], true);
            EXPECT_TRUE(r.ok()) << p[0] << ": " << r.primeiroErro;
        }
    }
};

TEST_F(ProdutosGerados, EveryProductArrivesWholeAndASecondRunAddsNothing) {
    ajustes.ProdAtualizar = true;
    ajustes.RepProduto = true;
    std::string colunas;
    for (const auto* lista : {&produto::kInsercaoPrimeira, &produto::kInsercaoSegunda, &produto::kInsercaoFinal})
        for (const auto& c : *lista)
            // The characteristic is cut to 200 characters; an empty family is written NULL.
            if (c != "CARACTERISTICA" && c != "FAMILIA") colunas += (colunas.empty() ? "" : ",") + c;
    const std::string produtos = "SELECT " + colunas + " FROM DBA.TBESTPRODUTO WHERE EMPRESA = '001' ORDER BY CODIGO_INT";
    const std::string grades = "SELECT EMPRESA, PRODUTO, COR, TAMANHO, EXCLUIDO, ESTOQUE_ORIGEM, CODIGO_BARRA, "
                               "CODIGO_FABRICACAO, CODIGO_REFERENCIA FROM DBA.TBESTGRADE WHERE EMPRESA = '001' ORDER BY 2, 3, 4";
    const std::string almox = "SELECT EMPRESA, ALMOX, PRODUTO, COR, TAMANHO, ESTOQUE_ORIGEM, LOCALIZACAO_FISICA, USUARIO, "
                              "ORDEM FROM DBA.TBESTPRODUTO_ALMOX WHERE EMPRESA = '001' ORDER BY 2, 3, 4, 5";
    copiaTodos();
    iguais(produtos);
    iguais(grades);
    iguais(almox);
    iguais("SELECT CAST(CARACTERISTICA AS VARCHAR(200)), IF FAMILIA = '' THEN NULL ELSE FAMILIA ENDIF "
           "FROM DBA.TBESTPRODUTO WHERE EMPRESA = '001' ORDER BY CODIGO_INT");
    // The update writes a null number as 0 and an empty text as NULL: the texts and the rows that
    // keep their values are compared.
    copiaTodos();
    iguais("SELECT CODIGO_INT, DESCRICAO, CODIGO_REFERENCIA FROM DBA.TBESTPRODUTO WHERE EMPRESA = '001' ORDER BY 1");
    iguais(grades);
    iguais(almox);
    EXPECT_TRUE(log().empty()) << log().front();
}

}  // namespace
}  // namespace talvex::transfer::testing
