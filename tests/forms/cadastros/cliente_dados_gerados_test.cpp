// Every generated customer of company 001 copied one by one, with its lookups: every column of the
// five customer tables arrives as the insert writes it (notes of 1 320 characters and an empty name
// among them); copied again from the registers run the columns the insert leaves out arrive, every
// column the update compares is written when the official one changes, and a last run finds
// nothing to write.

#include "ClienteFixture.h"
#include "forms/cadastros/Alterados.h"
#include "support/Conferencia.h"
#include "support/DadosGerados.h"

namespace talvex::transfer::testing {
namespace {

using test::Conferencia;
using test::Esperado;
namespace vira = test::vira;

const char* const kDaEmpresa = "CODIGO IN (SELECT CODIGO FROM DBA.TBUNICLIFOR WHERE EMPRESA = '001')";

// A note longer than any cut the copy could make, with what a literal would alter.
std::string notaLonga(const std::string& codigo) {
    std::string n = "Cliente " + codigo + ": ";
    for (int k = 0; n.size() < 1320; ++k) n += "observação d'Ávila nº " + std::to_string(k) + " \\ ";
    return n.substr(0, 1320);
}

// An empty number is written as no value: a credit or person column that is zero stays as it was.
Esperado zeroNulo() {
    return vira::Com([](const db::Value& v, const test::Linha&) {
        return v.isNull() || db::Value(v).toText().find_first_not_of("0.") == std::string::npos ? db::Value{} : v;
    });
}

class ClientesGerados : public ClienteFixture {
protected:
    void SetUp() override {
        ClienteFixture::SetUp();
        TALVEX_PRECISA_DE("talvexgen");
        test::runScriptText(oficial.connection(), test::geraDados(dir, "--rows 40 --companies 2"));
        ajustes.UtilizaRegraicms = ajustes.ExisteCodigoCalc = true;
        const auto todos = codigos();
        for (std::size_t i = 0; i < todos.size(); i += 3) {
            const std::vector<db::Binding> b = {{"", db::Value(notaLonga(todos[i]))}, {"", db::Value(todos[i])}};
            oficial.connection().execute("UPDATE DBA.TBUNICLIFORDADOS SET OBSERVACAO = ? WHERE CODIGO = ?", b);
        }
        run(oficial, "UPDATE DBA.TBUNICLIFORDADOS SET NOME = '' WHERE CODIGO = '" + todos[1] + "'");
    }
    std::vector<std::string> codigos() {
        std::vector<std::string> v;
        for (const auto& r : rows(oficial, "SELECT CODIGO FROM DBA.TBUNICLIFOR WHERE EMPRESA = '001' ORDER BY 1"))
            v.push_back(r[0]);
        return v;
    }

    // The five tables as the insert writes them; with `atualizado`, after the registers run's update.
    std::vector<Conferencia> conferencias(bool atualizado) {
        const Esperado t = vira::VazioNulo(), n = vira::NuloZero(), zero = vira::Fixo(0), nulo = vira::Nulo();
        std::map<std::string, Esperado> dados = {
            {"CPF_CGC", t}, {"TIPO", t}, {"ADIANTAMENTO", zero}, {"COMPRAS_PEND", zero}, {"BANCO", t}, {"AGENCIA", t},
            {"CONTA_CORRENTE", t}, {"COMPRA_ISEN_FRETE", zero}, {"VENDA_ISEN_FRETE", zero}, {"ADIANT_FOR_S_ORI", zero},
            {"ADIANT_CLI_TOTAL", zero}, {"ADIANT_CLI_S_ORI", zero}, {"EMAIL", t}, {"HOMEPAGE", t}, {"FAX", t},
            {"FORMA_CONTATO", t}, {"OBSERVACAO", t}, {"CELULAR", t}, {"INDICE_SONORO", n}, {"BENS", t},
            {"FANTASIA", t}, {"INSC_ESTADUAL", t}, {"ENDERECO_COBRANCA", t}, {"CEP_COBRANCA", t},
            {"FONE_COBRANCA", t}, {"CONTATO", t}, {"REFERENCIA1", t}, {"REFERENCIA2", t}, {"FONE_REF1", t},
            {"FONE_REF2", t}, {"REF_BANCARIA", t}, {"FONE_REF_BANCARIA", t}, {"GERENTE_BANCO", t}, {"AVALISTA1", t},
            {"CPF_CGC_AVALISTA1", t}, {"FONE_AVALISTA1", t}, {"AVALISTA2", t}, {"CPF_CGC_AVALISTA2", t},
            {"FONE_AVALISTA2", t}, {"AREA_ATUACAO", t}, {"ROTA_ENTREGA", t}, {"DISTANCIA_KM", n},
            {"EMPRESA_CADASTRO", vira::Fixo("001")}, {"RESIDENCIA", t}, {"RESIDENCIA_ANO", t}, {"RESIDENCIA_MES", t},
            {"FOTO", t}, {"NR_ENDERECO", t}, {"EMITE_RECEITA", t}, {"TIPOCF", t}, {"TIPOINSCESTADUAL", t},
            {"REFERENCIA3", t}, {"FONE_REF3", t}, {"OBRIGA_LIBERACAO_VENDA", t}, {"AUTORIZA_NOTIFICACAO_COB", t},
            {"MEUCREDIARIO_RISCO", t}, {"DATAHORA_MEUCREDIARIO", nulo}, {"IDCREDITSCORE", t}, {"CELULAR_REF1", t},
            {"FONE_COM_REF1", t}, {"CELULAR_REF2", t}, {"FONE_COM_REF2", t}, {"CELULAR_REF3", t},
            {"FONE_COM_REF3", t}, {"VINCULO_REF_1", t}, {"VINCULO_REF_2", t}, {"VINCULO_REF_3", t},
            // Left out of the insert, written by the update.
            {"COMPLEMENTO_ENDERECO", atualizado ? t : nulo}, {"COMPLEMENTO_ENDERECO_COBRANCA", atualizado ? t : nulo}};
        std::map<std::string, Esperado> empresa = {
            {"SITUACAO", t}, {"USUARIO", t}, {"AGENCIA_COBRANCA", t}, {"COMISSIONADO", t}, {"COMISSAO_GARANTIDA", n},
            {"COMISSAO_GARANTIDA_TIPO", t}, {"ICMS_REGIME_ESPECIAL", n}, {"COD_CST", t},
            {"TIPO_FRETE_DEFAULT_CLIFOR", t}, {"INSCRICAO_SUFRAMA", t}, {"PERC_MVA_ICMS_ST", n},
            {"PERC_RED_BC_ICMS_ST", n}, {"ALIQUOTA_ICMS_ST", n}, {"CSOSN", t}, {"CODIGO_CALC", t},
            {"DATA_ALTERACAO", nulo},
            // Left out of the insert, written by the update (a null number: no difference from NULL).
            {"REDUCAO_ICMS_REGIME_ESPECIAL", atualizado ? vira::NaoComparada() : nulo},
            {"USA_ICMS_REGIME_ESPECIAL", atualizado ? t : vira::Fixo("N")},
            {"CONTA_CTB_CLI", atualizado ? t : nulo}, {"CONTA_CTB_FOR", atualizado ? t : nulo}};
        if (atualizado) empresa.erase("REDUCAO_ICMS_REGIME_ESPECIAL");
        std::map<std::string, Esperado> credito = {
            {"DATA_AUTORIZACAO", atualizado ? vira::NaoComparada() : nulo}, {"LIMITE_CREDITO", n},
            {"USUARIO_AUTORIZOU", nulo}, {"VENDA_CH_PREDATADO", t}, {"VENDA_CREDIARIO", t},
            {"CONDICAO_PAGTO_PADRAO", t}, {"PERC_DIFERENCIACAO_PRECO", n}, {"ATRASO_MAXIMO", t},
            {"VALOR_CONCEITO", n}, {"FORCA_COND_PAGTO", t}, {"PERC_DIFERENCIACAO_SERVICO", n}, {"TIPO_AJUSTE_PRECO", t},
            // Left out of the insert; the update writes what is not empty.
            {"GERAR_TAXA_COBRANCA", atualizado ? vira::Com([](const db::Value& v, const test::Linha&) {
                 return v.isNull() || v.toText().empty() ? db::Value("N") : v;
             })
                                               : vira::Fixo("N")},
            {"DESCONTO_FINANCEIRO", atualizado ? zeroNulo() : nulo},
            {"FORMA_APLICACAO_DIFERENCIACAO", atualizado ? t : nulo}};
        if (atualizado) credito.erase("DATA_AUTORIZACAO");
        std::map<std::string, Esperado> fisica = {
            {"SEXO", t}, {"TEMPO_SERVICO", n}, {"LOCAL_TRABALHO", t}, {"FONE_LOCAL_TRAB", t}, {"RG", t},
            {"RENDA_MENSAL", n}, {"RENDA_FAMILIAR", n}, {"EST_CIVIL", t}, {"CARTAO_CREDITO", t},
            {"DIA_VEN_CARTAO", t}, {"NOME_CONJUGE", t}, {"CPF_CONJUGE", t}, {"LOCAL_TRAB_CONJUGE", t},
            {"NOME_PAI", t}, {"NOME_MAE", t}, {"NUMERO_PASSAPORTE", t}, {"ATUACAO_CONJUGE", t}, {"DIA_NASC", t},
            {"MES_NASC", t}, {"NACIONALIDADE", t}, {"COMPLEMENTO_RG", t}};
        std::map<std::string, Esperado> juridica = {
            {"POSSUI_CONVENIO", t}, {"INSC_MUNICIPAL", atualizado ? t : nulo}, {"SUFRAMA", atualizado ? t : nulo}};
        return {{.tabela = "TBUNICLIFORDADOS", .origem = kDaEmpresa, .excecoes = dados},
                {.tabela = "TBUNICLIFOR", .origem = "EMPRESA = '001'", .excecoes = empresa},
                {.tabela = "TBUNICLIFORCREDITO", .origem = "EMPRESA = '001'", .excecoes = credito},
                {.tabela = "TBUNIPFISICA", .origem = kDaEmpresa, .excecoes = fisica},
                {.tabela = "TBUNIPJURIDICA", .origem = kDaEmpresa, .excecoes = juridica}};
    }
    void confere(bool atualizado) {
        for (const Conferencia& c : conferencias(atualizado))
            EXPECT_TRUE(test::ConfereLinhas(oficial.connection(), contingencia.connection(), c));
    }
};

TEST_F(ClientesGerados, EveryColumnArrivesAndARunAfterTheUpdateFindsNothingToWrite) {
    const auto todos = codigos();
    ASSERT_FALSE(todos.empty());
    for (const auto& c : todos) {
        const ResultadoCopia r = copia(c);
        EXPECT_TRUE(r.ok()) << c << ": " << r.primeiroErro;
    }
    EXPECT_TRUE(dialogs.messages().empty()) << dialogs.messages().front().text;
    confere(false);

    // Copied again as the registers run does, column by column: it brings the columns the insert
    // leaves out.
    ajustes.CliAtualizar = true;
    for (const auto& c : todos) EXPECT_TRUE(copia(c, true).ok()) << c;
    confere(true);

    // Every column the update compares changes in the official database, each to a value of its
    // own: each one arrives, the note whole.
    const std::vector<std::string> colunas = {
        "NR_ENDERECO", "COMPLEMENTO_ENDERECO_COBRANCA", "COMPLEMENTO_ENDERECO", "RESIDENCIA_MES", "CPF_CGC",
        "RESIDENCIA_ANO", "RESIDENCIA", "ROTA_ENTREGA", "CPF_CGC_AVALISTA2", "AVALISTA2", "TIPOINSCESTADUAL",
        "FONE_AVALISTA1", "CPF_CGC_AVALISTA1", "AVALISTA1", "GERENTE_BANCO", "FONE_REF_BANCARIA", "REF_BANCARIA",
        "FONE_REF2", "FONE_REF1", "REFERENCIA1", "CONTATO", "CODIGO_CIDADE_COBRANCA", "FONE_COBRANCA", "BAIRRO_COBRANCA", "ENDERECO_COBRANCA",
        "INSC_ESTADUAL", "FANTASIA", "CELULAR", "CODIGO_CIDADE", "TRANSPORTADORA", "FAX", "HOMEPAGE", "EMAIL", "CONTA_CORRENTE", "AGENCIA", "BANCO", "TIPO",
        "CEP", "FONE", "NOME", "ENDERECO", "BAIRRO", "EMITE_RECEITA", "ID_PAIS", "TIPOCF"};
    for (std::size_t i = 0; i < todos.size(); i += 2) {
        test::ValoresProprios(oficial.connection(), "TBUNICLIFORDADOS", colunas, "CODIGO = '" + todos[i] + "'");
        const std::vector<db::Binding> b = {{"", db::Value(notaLonga(todos[i] + " nova"))}, {"", db::Value(todos[i])}};
        oficial.connection().execute("UPDATE DBA.TBUNICLIFORDADOS SET OBSERVACAO = ? WHERE CODIGO = ?", b);
    }
    for (const auto& c : todos) EXPECT_TRUE(copia(c, true).ok()) << c;
    confere(true);

    // A last run: nothing differs, so no batch is written and none is saved.
    std::filesystem::remove(std::filesystem::path(DirSql) / "VexFCLogCliente.txt");
    for (const auto& c : todos) {
        const ResultadoCopia r = copia(c, true);
        EXPECT_TRUE(r.ok()) << c << ": " << r.primeiroErro;
        EXPECT_EQ(r.copiados, 0) << c << traco("VexFCLogCliente.txt");
        EXPECT_EQ(r.ignorados, 1) << c;
    }
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(DirSql) / "VexFCLogCliente.txt"));
    EXPECT_TRUE(log().empty()) << log().front();
}

// The active rule links of the company's customers arrive, each once, as registered now by the
// user "AUTOR"; a customer the contingency database lacks is copied first.
TEST_F(ClientesGerados, RuleLinksArriveRegisteredNowByAutor) {
    const std::string ativos = "STATUS = 'A' AND " + std::string(kDaEmpresa).replace(0, 6, "CLIENTE");
    ASSERT_NE(one(oficial, "SELECT COUNT(*) FROM DBA.tbunicliforregracomercial WHERE " + ativos), "0");
    ajustes.RepCliente = true;
    const std::string antes = one(contingencia, "SELECT NOW(*)");
    for (int vez = 0; vez < 2; ++vez) {
        const ResultadoCopia r = replication::ReplicaRegraClientes(ctx);
        EXPECT_TRUE(r.ok()) << r.primeiroErro;
    }
    const std::string depois = one(contingencia, "SELECT NOW(*)");
    EXPECT_TRUE(test::ConfereLinhas(oficial.connection(), contingencia.connection(),
                                    {.tabela = "tbunicliforregracomercial",
                                     .origem = ativos,
                                     .destino = "",
                                     .excecoes = {{"USUARIO", vira::Fixo("AUTOR")},
                                                  {"DATA_CADASTRO", vira::NaoComparada()}}}));  // below
    EXPECT_EQ(one(contingencia, "SELECT COUNT(*) FROM DBA.tbunicliforregracomercial WHERE DATA_CADASTRO < '" +
                                    antes + "' OR DATA_CADASTRO > '" + depois + "' OR DATA_CADASTRO IS NULL"),
              "0");
    EXPECT_TRUE(log().empty()) << log().front();
}

}  // namespace
}  // namespace talvex::transfer::testing
