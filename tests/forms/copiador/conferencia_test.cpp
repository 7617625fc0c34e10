// The whole-row comparison the copy tests use: it passes a faithful copy with its listed
// transformations, and names every way a copy can go wrong.
#include <gtest/gtest.h>

#include "platform/embedded/EmbeddedTestSupport.h"
#include "support/Conferencia.h"
#include "support/TempDir.h"

namespace talvex::test {
namespace {

class ConferenciaTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (auto* c : {&o, &d}) {
            *c = db::openEmbedded(tmp.path() / (c == &o ? "o.db" : "d.db"), "DBA");
            (*c)->execute("CREATE TABLE DBA.T (EMPRESA CHAR(3) NOT NULL, CODIGO CHAR(4) NOT NULL, NOME VARCHAR(300), "
                          "VALOR NUMERIC(15,2), STATUS CHAR(1), PRIMARY KEY (EMPRESA, CODIGO))");
        }
        o->execute("INSERT INTO DBA.T VALUES ('001', '0001', 'Ana d''Ávila', 10.5, 'X'), ('001', '0002', '', NULL, 'Y'), "
                   "('002', '0003', 'outra empresa', 1, 'Z')");
        d->execute("INSERT INTO DBA.T VALUES ('005', '0001', 'Ana d''Ávila', 10.50, 'A'), ('005', '0002', NULL, 0, 'A')");
    }
    // The copy of company 001 written as 005, every status 'A', texts empty-as-NULL, numbers null-as-0.
    Conferencia conferencia() {
        return {.tabela = "T",
                .origem = "EMPRESA = '001'",
                .destino = "EMPRESA = '005'",
                .excecoes = {{"EMPRESA", vira::Fixo("005")},
                             {"nome", vira::VazioNulo()},
                             {"VALOR", vira::NuloZero()},
                             {"STATUS", vira::Fixo("A")}}};
    }
    ::testing::AssertionResult confere(const Conferencia& c) { return ConfereLinhas(*o, *d, c); }
    static std::string mensagem(const ::testing::AssertionResult& r) { return r.message(); }

    TempDir tmp{"conferencia"};
    std::unique_ptr<db::Connection> o, d;
};

TEST_F(ConferenciaTest, AFaithfulCopyWithItsTransformationsPasses) { EXPECT_TRUE(confere(conferencia())); }

TEST_F(ConferenciaTest, EveryWayACopyGoesWrongIsNamed) {
    struct Caso {
        const char* falha;
        const char* sql;
        const char* mensagem;
    } casos[] = {
        {"a text cut", "UPDATE DBA.T SET NOME = 'Ana' WHERE CODIGO = '0001'", "NOME esperado 'Ana d'Ávila', chegou 'Ana'"},
        {"a value turned NULL", "UPDATE DBA.T SET VALOR = NULL WHERE CODIGO = '0002'", "VALOR esperado '0', chegou <NULL>"},
        {"a row missing", "DELETE FROM DBA.T WHERE CODIGO = '0002'", "não chegou: EMPRESA = '005', CODIGO = '0002'"},
        {"a row too many", "INSERT INTO DBA.T VALUES ('005', '0009', 'x', 1, 'A')", "a mais no destino: EMPRESA = '005', CODIGO = '0009'"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.falha);
        d->begin();
        d->execute(c.sql);
        const auto r = confere(conferencia());
        d->rollback();
        EXPECT_FALSE(r);
        EXPECT_NE(mensagem(r).find(c.mensagem), std::string::npos) << mensagem(r);
    }
    // A transformation left out of the list is a difference too.
    Conferencia sem = conferencia();
    sem.excecoes.erase("STATUS");
    EXPECT_NE(mensagem(confere(sem)).find("STATUS esperado 'X', chegou 'A'"), std::string::npos);
    // A destination column without a source needs its exception; an empty source proves nothing.
    d->execute("ALTER TABLE DBA.T ADD EXTRA INTEGER");
    EXPECT_NE(mensagem(confere(conferencia())).find("a coluna EXTRA não tem origem nem exceção"), std::string::npos);
    Conferencia vazia = conferencia();
    vazia.origem = "EMPRESA = '009'";
    EXPECT_NE(mensagem(confere(vazia)).find("nenhuma linha de origem"), std::string::npos);
}

}  // namespace
}  // namespace talvex::test
