// Both passes for company 001 over generated sample data: every register the official database
// holds for the company reaches the contingency database, with nothing failing on the way.
#include <map>

#include "platform/text/Ascii.h"

#include "GeraisFixture.h"
#include "support/DadosGerados.h"

namespace talvex::replication {
namespace {

class DadosGerados : public testing::GeraisFixture {
protected:
    void SetUp() override {
        GeraisFixture::SetUp();
        if (!test::geradorCompilado()) GTEST_SKIP() << "talvexgen não compilado";
        test::runScriptText(oficial.connection(), test::geraDados(dir, "--rows 30 --companies 2"));
    }
    long long oficiais(const std::string& tabela) {
        const bool porEmpresa = !rows(oficial, "SELECT COLUMN_NAME FROM SYSCOLUMN WHERE TABLE_ID = (SELECT TABLE_ID FROM "
                                               "SYSTABLE WHERE TABLE_NAME = '" + tabela + "') AND COLUMN_NAME = 'EMPRESA'")
                                     .empty();
        return std::stoll(one(oficial, "SELECT COUNT(*) FROM DBA." + tabela + (porEmpresa ? " WHERE EMPRESA = '001'" : "")));
    }
};

TEST_F(DadosGerados, EveryRegisterOfTheCompanyIsCopied) {
    std::map<std::string, long long> copiados;
    for (bool semEmpresa : {true, false})
        for (const ResultadoTabela& t : ReplicaCadastrosGerais(ctx, semEmpresa).tabelas)
            if (!t.tabela.empty() && !t.atualizacao)
                copiados[text::upperAscii(t.tabela)] += t.resultado.copiados;
    EXPECT_TRUE(dialogs.messages().empty());
    for (const auto& l : log()) ADD_FAILURE() << l;
    for (const auto& [tabela, n] : copiados) EXPECT_EQ(n, oficiais(tabela)) << tabela;
    EXPECT_EQ(conta(contingencia, "TBGERSENHA"), conta(oficial, "TBGERSENHA"));
}

}  // namespace
}  // namespace talvex::replication
