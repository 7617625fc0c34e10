// Every generated product of company 001 copied one by one, as the registers run does: every column
// of the products, their grid rows, stock places and colours arrives as the insert writes it; after
// every column the update writes changes in the official database, and some grid rows and stock
// places are lost in the contingency one, a second run writes each changed column and adds back
// what was lost, nothing twice.

#include <set>

#include "ProdutoFixture.h"
#include "support/Conferencia.h"
#include "support/DadosGerados.h"

namespace talvex::transfer::testing {
namespace {

using test::Conferencia;
using test::Esperado;
namespace vira = test::vira;

// The columns the update writes, with the cost boxes ticked and the line columns in use.
const std::vector<std::string> kAtualizadas = {
    "DESCRICAO", "POSSUI_COD_BARRA", "CODIGO_BARRA", "PESO_KG", "CUBAGEM", "NR_DECIMAIS_QTD", "NR_DECIMAIS_VLR",
    "COD_ST_COM_EST", "COD_ST_VEN_EST", "COD_ST_VEN_FORA", "RED_BC_COM_EST", "RED_BC_VEN_EST", "RED_BC_VEN_FORA",
    "SUBSTITUICAO_TRIB", "INSC_EST_SUBSTITUTO", "CARGA_TRIBUTARIA", "ESCALARELEVANTE", "FABRICANTEESCALAREL",
    "PRODANVISA", "PERMITEREPETIRNAVENDA", "QTD_VOLUME", "PONTO_PEDIDO_MAXIMO", "TEXTO_NF", "COD_ST_COM_FORA",
    "RED_BC_COM_FORA", "NR_DECIMAIS_VLR_VENDA", "CODIGO_FABRICACAO", "GRUPO", "SUBGRUPO", "MARCA", "MEDIDA",
    "CODIGO_REFERENCIA", "POSSUI_SERIE", "PESO_KG_EMB", "CUBAGEM_EMB", "QTD_PROD_MED_SAIDA", "FRACIONA_MED_SAIDA",
    "MEDIDA_ENTRADA", "QTD_PROD_MED_ENTRADA", "ALTERA_QTD_MED_ENTRADA", "DESCRICAO_FISCAL",
    "SUBSTITUICAO_TRIB_PERCENTUAL", "ALIQUOTA_ICMS", "REGIME_ICMS_ENTRADA", "REGIME_ICMS_SAIDA",
    "MARGEM_ICMS_INTEGRAL", "TRABALHA_QTD_ESP_VENDA", "MOD_DET_BASE_ICMS", "COD_ST_IPI", "ALIQUOTA_IPI_REVENDA",
    "IPI_CST", "ALIQUOTA_PIS", "ALIQUOTA_COFINS", "VALOR_BC_ICMS_ST", "ALIQUOTA_ICMS_ST", "MOD_BC_ICMS_ST",
    "PERC_ICMS_MVAST", "FATOR_CONVERSAO_UNID_ENT", "RED_BC_IPI_VENDA", "EX_IPI", "IND_APUR", "COD_ENQ",
    "FRETE_REPOSICAO", "PRECO_REPOSICAO", "CUSTO_PRODUTO", "CUSTO_FRETE", "IPI", "CUSTO_PRODUTO_CTB",
    "PRECO_REPOSICAO_CTB", "CUSTO_PRODUTO_CMP", "PRECO_REPOSICAO_CMP", "ID_NBM_NCM", "TIPO_SERVICO", "ID_REGRAISSQN",
    "ID_LAYOUTCODIGO", "ALIQNAC", "ALIQIMP", "CODIGO_ANP", "CODIGO_CNAE", "PERCALIQFCP", "FAMILIA", "IDLINHA",
    "IDDIMENSAO", "ALIQEST", "ALIQMUN", "STATUS", "ID_REGRAICMSVENDA"};

class ProdutosGerados : public ProdutoFixture {
protected:
    void SetUp() override {
        ProdutoFixture::SetUp();
        TALVEX_PRECISA_DE("talvexgen");
        test::runScriptText(oficial.connection(), test::geraDados(dir, "--rows 40 --companies 2"));
        ajustes.ReplicarAlm = ajustes.UsaLInha = ajustes.UtilizaRegraicms = true;
        ajustes.ProdAtualizar = ajustes.RepProduto = true;
        ajustes.AtualizaDadosCusto = ajustes.DadosCustoCTB = ajustes.AtualizarEstoqueCMP = true;
    }
    void copiaTodos() {
        for (const auto& p : rows(oficial, "SELECT CODIGO_INT FROM DBA.TBESTPRODUTO WHERE EMPRESA = '001' ORDER BY 1")) {
            const ResultadoCopia r = copia(p[0], true);
            EXPECT_TRUE(r.ok()) << p[0] << ": " << r.primeiroErro;
        }
    }
    // `perdidos`: the products whose grid rows and stock places the update path added back.
    void confere(bool atualizado, const std::set<std::string>& perdidos = {}) {
        const auto seRefeito = [perdidos](Esperado refeito, Esperado inserido) {
            return [perdidos, refeito, inserido](const db::Value& v, const test::Linha& l) {
                return perdidos.count(l["PRODUTO"].toText()) ? refeito(v, l) : inserido(v, l);
            };
        };
        std::map<std::string, Esperado> produto = {
            // Cut on insert, and never updated.
            {"CARACTERISTICA", vira::Com([](const db::Value& v, const test::Linha&) {
                 return v.isNull() ? v : db::Value(v.toText().substr(0, 200));
             })},
            {"FAMILIA", vira::VazioNulo()}, {"IDLINHA", vira::VazioNulo()}, {"IDDIMENSAO", vira::VazioNulo()},
            // Not written by the insert; the update writes the volume.
            {"QTD_VOLUME", atualizado ? vira::VazioNulo() : vira::Nulo()}, {"UNIDADE", vira::Nulo()},
            {"DATA_ALTERACAO", vira::Nulo()}};
        const std::string daEmpresa = "EMPRESA = '001'";
        const std::string comGrade =
            "EMPRESA = '001' AND PRODUTO IN (SELECT CODIGO_INT FROM DBA.TBESTPRODUTO WHERE EMPRESA = '001')";
        const Esperado zero = vira::Fixo(0), nulo = vira::Nulo();
        std::map<std::string, Esperado> grade = {
            {"USUARIO", vira::Fixo("ZUL")}, {"ESTOQUE_BALANCO", zero}, {"QTD_VENDIDA_ACU_BALANCO", zero},
            {"QTD_VENDIDA_ACU_ORIGEM", zero}, {"DATA_ULT_AUT_COMPRA", nulo}, {"DATA_ULT_ENTRADA", nulo},
            {"DATA_PRI_VENDA", nulo}, {"DATA_ULT_VENDA", nulo}, {"PRAZO_ULT_COMPRA", nulo}, {"DATA_ULT_INVENTARIO", nulo},
            {"REPOSICAO_SOLICITADA", vira::Fixo("N")}, {"QUANTIDADE_RESERVADA", zero}, {"QUANTIDADE_TRANSITO", zero},
            // Added back by the update: not excluded, no stock of origin.
            {"EXCLUIDO", seRefeito(vira::Fixo("N"), vira::Igual())},
            {"ESTOQUE_ORIGEM", seRefeito(zero, vira::Igual())}};
        std::map<std::string, Esperado> almox = {
            {"ESTOQUE_BALANCO", zero}, {"USUARIO_ALTERACAO", nulo}, {"QTD_MANTER", nulo},
            // Added back by the update: active, with the flag the official row has.
            {"STATUS", seRefeito(vira::Fixo("A"), vira::Igual())},
            {"PERMITE_ESTOQUE_NEGATIVO",
             seRefeito(vira::Igual(), vira::Fixo("N"))}};
        for (const Conferencia& c :
             {Conferencia{.tabela = "TBESTPRODUTO", .origem = daEmpresa, .excecoes = produto},
              Conferencia{.tabela = "TBESTGRADE", .origem = comGrade, .excecoes = grade},
              Conferencia{.tabela = "TBESTPRODUTO_ALMOX", .origem = comGrade, .excecoes = almox},
              Conferencia{.tabela = "TBESTCOR",
                          .origem = "CODIGO IN (SELECT COR FROM DBA.TBESTGRADE WHERE " + comGrade + ")",
                          .destino = "",
                          .excecoes = {{"USUARIO", vira::Fixo("REPLICA")}}}})
            EXPECT_TRUE(test::ConfereLinhas(oficial.connection(), contingencia.connection(), c));
    }
};

TEST_F(ProdutosGerados, EveryColumnArrivesAndTheUpdateWritesEveryColumnItCompares) {
    copiaTodos();
    confere(false);

    // Every column the update writes changes, each to a value of its own (a grid stays a grid);
    // some products lose their grid rows and stock places in the contingency database.
    std::vector<std::string> mudam;
    for (const std::string& c : kAtualizadas)
        if (c != "POSSUI_GRADE") mudam.push_back(c);
    test::ValoresProprios(oficial.connection(), "TBESTPRODUTO", mudam, "EMPRESA = '001'");
    std::set<std::string> perdidos;
    for (const auto& p : rows(oficial, "SELECT CODIGO_INT FROM DBA.TBESTPRODUTO WHERE EMPRESA = '001' AND POSSUI_GRADE "
                                       "= 'S' AND EXISTS (SELECT NULL FROM DBA.TBESTGRADE G WHERE G.EMPRESA = '001' AND "
                                       "G.PRODUTO = CODIGO_INT) ORDER BY 1"))
        if (perdidos.size() < 3) perdidos.insert(p[0]);
    ASSERT_FALSE(perdidos.empty());
    for (const std::string& p : perdidos)
        for (const char* t : {"TBESTGRADE", "TBESTPRODUTO_ALMOX"})
            run(contingencia, std::string("DELETE FROM DBA.") + t + " WHERE PRODUTO = '" + p + "'");
    copiaTodos();
    confere(true, perdidos);
    EXPECT_TRUE(log().empty()) << log().front();
}

}  // namespace
}  // namespace talvex::transfer::testing
