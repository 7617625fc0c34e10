// The price copy over the generator's company 001, in both price schemas: every column of every
// values row, item and link row arrives as the insert writes it; after every column changes in the
// official database, the update writes each column it writes and leaves the others as they were.
#include "forms/cadastros/AlteradosFixture.h"
#include "forms/precos/Precos.h"
#include "platform/rtl/DateTime.h"
#include "support/Conferencia.h"
#include "support/DadosGerados.h"

namespace talvex::replication {
namespace {

using copiador::ResultadoCopia;
using test::Conferencia;
using test::Esperado;
namespace vira = test::vira;

// The amounts a values row (or an item of the older schema) carries.
const std::vector<std::string> kValores = {
    "LUCRO_LIQUIDO", "CUSTO_OPERACIONAL", "COMISSAO_EXCEDENTE", "COMISSAO_VENDA", "PRECO_VENDA_INFORMADO",
    "PRECO_VENDA_SUGERIDO", "PRECO_VENDA_MINIMO", "QUANTIDADE_MINIMA", "QUANTIDADE_LIMITE", "QUANTIDADE_VENDIDA",
    "PRECO_VENDA_AUTOMATICO", "PRECO_VENDA_MINIMO_LIB", "PERC_VENDA_MINIMO", "PERC_VENDA_MINIMO_LIB",
    "PRECO_VENDA_OFFLINE", "LUCRO_LIQUIDO_VALOR", "OPERA_LUCRO_LIQUIDO_FIXO", "TIPO_LUCRO_LIQUIDO",
    "DATA_ULT_ATUALIZACAO", "USUARIO_ATUALIZOU"};
// Of them, what an update writes (a values row's writes the automatic-price flag too).
const std::vector<std::string> kAtualizados = {
    "COMISSAO_VENDA", "PRECO_VENDA_INFORMADO", "COMISSAO_EXCEDENTE", "PRECO_VENDA_SUGERIDO", "PRECO_VENDA_MINIMO",
    "PRECO_VENDA_MINIMO_LIB", "PERC_VENDA_MINIMO", "PERC_VENDA_MINIMO_LIB", "CUSTO_OPERACIONAL", "LUCRO_LIQUIDO",
    "DATA_ULT_ATUALIZACAO", "USUARIO_ATUALIZOU"};

const char* const kDaEmpresa = "EMPRESA = '001'";
const char* const kUsados =
    "ID_TABPRECOVALORES IN (SELECT ID_TABPRECOVALORES FROM DBA.TBESTITENSTABELAPRECO WHERE EMPRESA = '001')";

class PrecosGerados : public testing::AlteradosFixture {
protected:
    void SetUp() override {
        AlteradosFixture::SetUp();
        TALVEX_PRECISA_DE("talvexgen");
        rtl::SetClock([] { return rtl::EncodeDate(2024, 3, 15) + rtl::EncodeTime(10, 30, 0, 0); });
        // Every valid table: the generator's items are in tables 1 and 2, valid till 2099.
        ajustes.AtualizaTodasAsTabelas = "S";
        ajustes.RepPrecos = true;
    }
    void TearDown() override {
        rtl::SetClock(nullptr);
        AlteradosFixture::TearDown();
    }
    void gera(const std::string& mais = "") {
        test::runScriptText(oficial.connection(), test::geraDados(dir, "--rows 30 --companies 2" + mais));
    }
    // The amounts as an insert writes them: numbers or zero, texts or NULL, an empty date today and
    // an empty user the default one.
    static std::map<std::string, Esperado> insercao() {
        std::map<std::string, Esperado> m;
        for (const std::string& c : kValores) m[c] = vira::NuloZero();
        for (const char* c : {"PRECO_VENDA_AUTOMATICO", "OPERA_LUCRO_LIQUIDO_FIXO", "TIPO_LUCRO_LIQUIDO"})
            m[c] = vira::VazioNulo();
        m["DATA_ULT_ATUALIZACAO"] = vira::Com([](const db::Value& v, const test::Linha&) {
            return v.isNull() ? db::Value(db::Date{2024, 3, 15}) : v;
        });
        m["USUARIO_ATUALIZOU"] = vira::Com([](const db::Value& v, const test::Linha&) {
            return v.isNull() || v.toText().empty() ? db::Value("REPLICA") : v;
        });
        return m;
    }
    // After an update over rows that differ everywhere: what it writes is the source's (each now a
    // value), the rest as it was.
    std::map<std::string, Esperado> atualizacao(const std::string& tabela, const std::vector<std::string>& chave,
                                                std::vector<std::string> outras, std::vector<std::string> escritas) {
        std::map<std::string, Esperado> m;
        escritas.insert(escritas.end(), kAtualizados.begin(), kAtualizados.end());
        for (const std::string& c : kValores)
            if (std::find(escritas.begin(), escritas.end(), c) == escritas.end()) outras.push_back(c);
        for (const std::string& c : outras) m[c] = vira::Antes(contingencia.connection(), tabela, c, chave);
        return m;
    }
    void confere(const Conferencia& c) {
        EXPECT_TRUE(test::ConfereLinhas(oficial.connection(), contingencia.connection(), c));
    }
};

TEST_F(PrecosGerados, TheNewerSchemaValuesItemsAndLinks) {
    gera();
    ResultadoCopia r = ReplicaPrecos(ctx, false);
    ASSERT_TRUE(r.ok()) << r.primeiroErro;
    std::map<std::string, Esperado> valores = insercao();
    valores["EMPRESA_CADASTRO"] = vira::VazioNulo();
    valores["STATUS"] = vira::Fixo("A");
    valores["VALOR_MARKUP"] = vira::Nulo();  // not written
    confere({.tabela = "TBESTITENSTABELAPRECOVALORES", .origem = kUsados, .destino = "", .excecoes = valores});
    confere({.tabela = "TBESTITENSTABELAPRECO", .origem = kDaEmpresa, .excecoes = {{"STATUS", vira::Fixo("A")}}});
    confere({.tabela = "TBESTITENSTABELAPRECO_LIG_VALORES",
             .tabelaOrigem = "TBESTITENSTABELAPRECO",
             .origem = kDaEmpresa,
             .chave = {"EMPRESA", "CODIGO_TABELA", "PRODUTO", "COR", "TAMANHO"}});

    // Everything changes in the official values rows, and the items' status.
    std::vector<std::string> todas = kValores;
    todas.insert(todas.end(), {"EMPRESA_CADASTRO", "STATUS", "VALOR_MARKUP"});
    test::ValoresProprios(oficial.connection(), "TBESTITENSTABELAPRECOVALORES", todas, kUsados);
    test::ValoresProprios(oficial.connection(), "TBESTITENSTABELAPRECO", {"STATUS"}, kDaEmpresa);
    const auto antes = atualizacao("TBESTITENSTABELAPRECOVALORES", {"ID_TABPRECOVALORES"},
                                   {"EMPRESA_CADASTRO", "VALOR_MARKUP"}, {"PRECO_VENDA_AUTOMATICO"});
    ajustes.AtualizarPrecos = true;
    r = ReplicaPrecos(ctx, false);
    ASSERT_TRUE(r.ok()) << r.primeiroErro;
    confere({.tabela = "TBESTITENSTABELAPRECOVALORES", .origem = kUsados, .destino = "", .excecoes = antes});
    confere({.tabela = "TBESTITENSTABELAPRECO", .origem = kDaEmpresa});
}

TEST_F(PrecosGerados, TheOlderSchemaItemsWithTheirAmounts) {
    for (db::Database* d : {&oficial, &contingencia})
        test::runScript(d->connection(), std::filesystem::path(TALVEX_FIXTURES_DIR) / "schema" / "older_prices.sql");
    ajustes.TabelaPrecoNova = false;
    gera(" --older-prices");
    ResultadoCopia r = ReplicaPrecos(ctx, false);
    ASSERT_TRUE(r.ok()) << r.primeiroErro;
    std::map<std::string, Esperado> itens = insercao();
    itens["STATUS"] = vira::Fixo("A");
    confere({.tabela = "TBESTITENSTABELAPRECO", .origem = kDaEmpresa, .excecoes = itens});

    std::vector<std::string> todas = kValores;
    todas.push_back("STATUS");
    test::ValoresProprios(oficial.connection(), "TBESTITENSTABELAPRECO", todas, kDaEmpresa);
    const auto antes =
        atualizacao("TBESTITENSTABELAPRECO", {"EMPRESA", "CODIGO_TABELA", "PRODUTO", "COR", "TAMANHO"}, {}, {});
    ajustes.AtualizarPrecos = true;
    r = ReplicaPrecos(ctx, false);
    ASSERT_TRUE(r.ok()) << r.primeiroErro;
    confere({.tabela = "TBESTITENSTABELAPRECO", .origem = kDaEmpresa, .excecoes = antes});
}

}  // namespace
}  // namespace talvex::replication
