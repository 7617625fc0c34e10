// The generator's supplier-product links of company 001: every active link of a product not excluded
// arrives with every column as the insert writes it (the 36 tax rules among them); after every rule
// changes in the official database, the full update writes each one, and leaves what it does not
// write as it was.
#include "forms/cadastros/ForProd.h"
#include "AlteradosFixture.h"
#include "support/Conferencia.h"
#include "support/DadosGerados.h"

namespace talvex::replication {
namespace {

using test::Conferencia;
using test::Esperado;
namespace vira = test::vira;

const std::vector<std::string> kImpostos = {
    "CST_ICMS", "PERC_RED_BC_ICMS", "ALIQUOTA_ICMS", "PERC_MVA_ICMS_ST", "PERC_RED_BC_ICMS_ST", "ALIQUOTA_ICMS_ST",
    "CST_IPI", "ALIQUOTA_IPI", "COD_ENQ", "IND_APUR", "CARGA_TRIBUTARIA", "MOD_DET_BASE_ICMS", "MOD_DET_BASE_ICMS_ST",
    "CST_IPI_DEV_COMPRA", "CSOSN", "GERA_OBS_LANC_FISCAIS", "CODIGO_OBSERVACAO", "GERA_OUTRAS_OBRIG_TRIB",
    "COMPOE_TOTAL_NF", "CODIGO_AJUSTE_BENE_INC", "CODIGO_AJUSTE_BENE_INC_COMPL", "UTILIZA_VALORES_APURACAO_ICMS",
    "UTILIZA_VALORES_APURACAO_ICMS_ST", "OBSERVACAO_COMPLEMENTAR", "GERA_INF_ICMS_ANTECIPADO",
    "CODIGO_AJUBENINC_APURA_ICMS", "CODIGO_AJUBENINC_AP_ICMS_COMPL", "CODIGO_INFO_ADICIONAL",
    "CODIGO_INFO_ADICIONAL_COMPL", "USAR_COD_PREF_FORNECEDOR", "CODIGO_PREFERENCIAL", "ALIQ_ICMS_OUTRAS_OBRIG",
    "RED_BC_ICMS_OUTRAS_OBRIG", "FORMULA_CALC_OUTRAS_OBRIG", "USA_CALC_ICMS_DIFERENCIAL", "ALIQ_ICMS_DIFERENCIAL"};
const std::vector<std::string> kNumericos = {"PERC_RED_BC_ICMS", "ALIQUOTA_ICMS", "PERC_MVA_ICMS_ST",
                                             "PERC_RED_BC_ICMS_ST", "ALIQUOTA_ICMS_ST", "ALIQUOTA_IPI",
                                             "ALIQ_ICMS_OUTRAS_OBRIG", "RED_BC_ICMS_OUTRAS_OBRIG", "ALIQ_ICMS_DIFERENCIAL"};

bool em(const std::vector<std::string>& l, const std::string& n) { return std::find(l.begin(), l.end(), n) != l.end(); }

const char* const kTomados =
    "STATUS = 'A' AND EMPRESA = '001' AND EXISTS (SELECT NULL FROM DBA.TBESTPRODUTO P WHERE P.EMPRESA = "
    "TBESTFOR_PROD.EMPRESA AND P.CODIGO_INT = TBESTFOR_PROD.PRODUTO AND P.STATUS <> 'E')";

class ForProdGerados : public testing::AlteradosFixture {
protected:
    void SetUp() override {
        AlteradosFixture::SetUp();
        TALVEX_PRECISA_DE("talvexgen");
        test::runScriptText(oficial.connection(), test::geraDados(dir, "--rows 30 --companies 2"));
        // Their products and suppliers have their own steps.
        ajustes.RepProduto = ajustes.RepCliente = true;
        ajustes.ExisteCodigoCalc = ajustes.UtilizaRegraicmsForProd = true;
        ajustes.CalculoPadrao = "PADRAO";
        run(oficial, "UPDATE DBA.TBESTFOR_PROD SET CODIGO_CALC = '' WHERE PRODUTO = '00000002'");
    }
};

TEST_F(ForProdGerados, EveryColumnOfEveryLinkArrivesInsertedAndUpdated) {
    const copiador::ResultadoCopia r = ReplicaForProd(ctx, "", "");
    EXPECT_TRUE(r.ok()) << r.primeiroErro;
    std::map<std::string, Esperado> insercao = {
        {"CODIGO_FORNECEDOR", vira::Nulo()},  // not written
        {"DATA_ULT_COMPRA", vira::Nulo()}, {"VALOR_ULT_COMPRA", vira::Fixo(0)}, {"FRETE_ULT_COMPRA", vira::Fixo(0)},
        {"PRAZO_ULT_COMPRA", vira::Nulo()}, {"DATA_ENTRADA", vira::Nulo()}, {"HOMOLOGADO", vira::Fixo("N")},
        {"QTD_COMPRA_SEGUIDA", vira::Fixo(0)}, {"STATUS", vira::Fixo("A")},
        {"CODIGO_CALC", vira::Com([](const db::Value& v, const test::Linha&) {
             return v.isNull() || v.toText().empty() ? db::Value("PADRAO") : v;
         })}};
    // The rules: numbers as numbers, three texts quoted as they are, the others empty as NULL.
    for (const std::string& c : kImpostos)
        if (em(kNumericos, c)) insercao[c] = vira::NuloZero();
        else if (!em({"UTILIZA_VALORES_APURACAO_ICMS", "OBSERVACAO_COMPLEMENTAR", "GERA_INF_ICMS_ANTECIPADO"}, c))
            insercao[c] = vira::VazioNulo();
    EXPECT_TRUE(test::ConfereLinhas(oficial.connection(), contingencia.connection(),
                                    {.tabela = "TBESTFOR_PROD", .origem = kTomados, .destino = "", .excecoes = insercao}));

    // Every rule, the calculation code, the user and the purchase data change in the official
    // database; the update writes the rules, the code and the status, nothing else.
    const std::vector<std::string> chave = {"EMPRESA", "FORNECEDOR", "PRODUTO"};
    const Esperado outras = vira::Antes(contingencia.connection(), "TBESTFOR_PROD", "GERA_OUTRAS_OBRIG_TRIB", chave);
    const Esperado usuarios = vira::Antes(contingencia.connection(), "TBESTFOR_PROD", "USUARIO", chave);
    std::vector<std::string> colunas = kImpostos;
    colunas.insert(colunas.end(), {"CODIGO_CALC", "USUARIO", "VALOR_ULT_COMPRA", "HOMOLOGADO", "CODIGO_FORNECEDOR"});
    test::ValoresProprios(oficial.connection(), "TBESTFOR_PROD", colunas, kTomados);
    ajustes.AtualizaForProd = true;
    const copiador::ResultadoCopia u = ReplicaForProd(ctx, "", "");
    EXPECT_TRUE(u.ok()) << u.primeiroErro;
    EXPECT_EQ(u.copiados, r.copiados);
    std::map<std::string, Esperado> atualizacao = insercao;
    for (const std::string& c : kImpostos) atualizacao.erase(c);  // each as the source holds it now
    atualizacao.erase("CODIGO_CALC");
    atualizacao["GERA_OUTRAS_OBRIG_TRIB"] = outras;
    atualizacao["USUARIO"] = usuarios;
    EXPECT_TRUE(test::ConfereLinhas(oficial.connection(), contingencia.connection(),
                                    {.tabela = "TBESTFOR_PROD", .origem = kTomados, .destino = "", .excecoes = atualizacao}));
}

}  // namespace
}  // namespace talvex::replication
