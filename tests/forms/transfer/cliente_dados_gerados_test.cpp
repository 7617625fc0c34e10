// Every generated customer of company 001 copied one by one, with its lookups: the rows arrive,
// nothing fails; copied again from the registers run the columns the insert leaves out arrive, and
// a third time nothing differs and no batch is written.

#include "ClienteFixture.h"
#include "support/DadosGerados.h"

namespace talvex::transfer::testing {
namespace {

class ClientesGerados : public ClienteFixture {
protected:
    void SetUp() override {
        ClienteFixture::SetUp();
        if (!test::geradorCompilado()) GTEST_SKIP() << "talvexgen não compilado";
        test::runScriptText(oficial.connection(), test::geraDados(dir, "--rows 40 --companies 2"));
    }
    std::vector<std::string> codigos() {
        std::vector<std::string> v;
        for (const auto& r : rows(oficial, "SELECT CODIGO FROM DBA.TBUNICLIFOR WHERE EMPRESA = '001' ORDER BY 1"))
            v.push_back(r[0]);
        return v;
    }
};

TEST_F(ClientesGerados, EveryCustomerArrivesAndARunAfterTheUpdateFindsNothingToWrite) {
    const auto todos = codigos();
    ASSERT_FALSE(todos.empty());
    for (const auto& c : todos) {
        const ResultadoCopia r = copia(c);
        EXPECT_TRUE(r.ok()) << c << ": " << r.primeiroErro;
    }
    EXPECT_TRUE(dialogs.messages().empty()) << dialogs.messages().front().text;
    // Texts written through the empty-is-NULL rule are compared so.
    auto t = [](const char* c) { return std::string("IF ") + c + " = '' THEN NULL ELSE " + c + " ENDIF"; };
    const std::string dados = "SELECT CODIGO, NOME, ENDERECO, BAIRRO, " + t("CPF_CGC") + ", " +
                              t("CAST(OBSERVACAO AS VARCHAR(200))") + ", CODIGO_CIDADE, " + t("BANCO") + ", " +
                              t("AGENCIA") + ", EMPRESA_CADASTRO FROM DBA.TBUNICLIFORDADOS WHERE CODIGO IN "
                              "(SELECT CODIGO FROM DBA.TBUNICLIFOR WHERE EMPRESA = '001') ORDER BY 1";
    iguais(dados);
    iguais("SELECT EMPRESA, CODIGO, " + t("SITUACAO") + ", " + t("COMISSIONADO") +
           " FROM DBA.TBUNICLIFOR WHERE EMPRESA = '001' ORDER BY 2");
    // A null limit is written 0.
    iguais("SELECT EMPRESA, CODIGO, COALESCE(LIMITE_CREDITO, 0) FROM DBA.TBUNICLIFORCREDITO WHERE EMPRESA = '001' ORDER BY 2");
    iguais("SELECT CODIGO, " + t("SEXO") + ", " + t("RG") + " FROM DBA.TBUNIPFISICA WHERE CODIGO IN (SELECT CODIGO FROM DBA.TBUNICLIFOR WHERE "
           "EMPRESA = '001') ORDER BY 1");

    // Copied again as the registers run does, column by column: it brings the columns the insert
    // leaves out; a third time nothing differs, so no batch is written and none is saved.
    ajustes.CliAtualizar = true;
    for (const auto& c : todos) EXPECT_TRUE(copia(c, true).ok()) << c;
    iguais("SELECT CODIGO, " + t("COMPLEMENTO_ENDERECO") + ", " + t("COMPLEMENTO_ENDERECO_COBRANCA") +
           " FROM DBA.TBUNICLIFORDADOS WHERE CODIGO IN (SELECT CODIGO FROM DBA.TBUNICLIFOR WHERE EMPRESA = '001') "
           "ORDER BY 1");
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

}  // namespace
}  // namespace talvex::transfer::testing
