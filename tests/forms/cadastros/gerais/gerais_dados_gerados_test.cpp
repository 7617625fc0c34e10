// Both passes for company 001 over generated sample data: every register the official database
// holds for the company reaches the contingency database, every column as the copy writes it, with
// nothing failing on the way.
#include <map>
#include <set>

#include "platform/text/Ascii.h"

#include "GeraisFixture.h"
#include "support/Conferencia.h"
#include "support/DadosGerados.h"

namespace talvex::replication {
namespace {

using test::Conferencia;
using test::Esperado;
namespace vira = test::vira;

class DadosGerados : public testing::GeraisFixture {
protected:
    void SetUp() override {
        GeraisFixture::SetUp();
        TALVEX_PRECISA_DE("talvexgen");
        test::runScriptText(oficial.connection(), test::geraDados(dir, "--rows 30 --companies 2"));
    }
    bool porEmpresa(const std::string& tabela) {
        return !rows(oficial, "SELECT COLUMN_NAME FROM SYSCOLUMN WHERE TABLE_ID = (SELECT TABLE_ID FROM SYSTABLE WHERE "
                              "TABLE_NAME = '" + tabela + "') AND COLUMN_NAME = 'EMPRESA'")
                    .empty();
    }
};

TEST_F(DadosGerados, EveryRegisterOfTheCompanyArrivesWithEveryColumn) {
    std::set<std::string> copiadas;
    for (bool semEmpresa : {true, false})
        for (const ResultadoTabela& t : ReplicaCadastrosGerais(ctx, semEmpresa).tabelas)
            if (!t.tabela.empty() && !t.atualizacao) copiadas.insert(text::upperAscii(t.tabela));
    EXPECT_TRUE(dialogs.messages().empty());
    for (const auto& l : log()) ADD_FAILURE() << l;
    ASSERT_FALSE(copiadas.empty());
    // What the copies do to a column: a column left out, a key of the contingency's own numbering.
    std::map<std::string, std::map<std::string, Esperado>> excecoes = {
        {"TBESTMARCA", {{"IDMARCA", vira::NaoComparada()}}},  // left out: the contingency's own numbering
        {"TBESTSUBGRUPO", {{"DATA_ALTERACAO", vira::Nulo()}}}};  // not among the copied columns
    // The rule links have no key in the catalogue: their identifier names them.
    std::map<std::string, std::string> chaves = {{"TBVENREGRACOMERCIALALM", "ID_REGRACOMERCIALALM"},
                                                 {"TBVENREGRACOMERCIALCOM", "ID_REGRACOMERCIALCOM"},
                                                 {"TBVENREGRACOMERCIALCPG", "ID_REGRACOMERCIALCPG"},
                                                 {"TBVENREGRACOMERCIALNAT", "ID_REGRACOMERCIALNAT"},
                                                 {"TBVENREGRACOMERCIALTAB", "ID_REGRACOMERCIALTAB"}};
    for (const std::string& tabela : copiadas) {
        Conferencia c{.tabela = tabela, .origem = porEmpresa(tabela) ? "EMPRESA = '001'" : "", .excecoes = excecoes[tabela]};
        if (chaves.count(tabela)) c.chave = {chaves[tabela]};
        EXPECT_TRUE(test::ConfereLinhas(oficial.connection(), contingencia.connection(), c));
    }
    // The users, matched on their name: twelve columns inserted, thirty updated (the update has its
    // own step); the code is the contingency's own numbering, an empty text of the insert is NULL.
    EXPECT_TRUE(test::ConfereLinhas(oficial.connection(), contingencia.connection(),
                                    {.tabela = "TBGERSENHA",
                                     .chave = {"NOME"},
                                     .excecoes = {{"CODIGO", vira::NaoComparada()},
                                                  {"INFORMATIVO", vira::VazioNulo()},
                                                  {"DATA_ALTERACAO", vira::Nulo()}}}));
}

}  // namespace
}  // namespace talvex::replication
