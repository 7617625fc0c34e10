// The merge with the destination's keys: across pages, with composite keys, and with keys whose
// order this side cannot know (accents), where it falls back to a probe per row.
#include "forms/copiador/ChavesDoDestino.h"
#include "forms/copiador/CopiaFixture.h"

namespace talvex::transfer::testing {
namespace {

class ChavesDestino : public CopiaFixture {
protected:
    void SetUp() override {
        CopiaFixture::SetUp();
        run(contingencia, "CREATE TABLE DBA.TBK (EMPRESA CHAR(3) NOT NULL, A VARCHAR(10) NOT NULL, B INTEGER NOT NULL, "
                          "PRIMARY KEY (EMPRESA, A, B))");
        run(contingencia, "INSERT INTO DBA.TBK VALUES ('001', 'a', 1), ('001', 'a', 3), ('001', 'B', 2), "
                          "('001', 'c', 1), ('001', 'd', 9), ('002', 'b', 5), ('001', 'x', 1)");
    }
};

TEST_F(ChavesDestino, MergesAcrossPagesWithCompositeKeys) {
    ChavesDoDestino d("CONTINGENCIA", "TBK", {"A", "B"}, {{"EMPRESA", db::Value("001")}}, 2);
    struct Caso {
        const char* a;
        int b;
        Presenca esperada;
    } casos[] = {{"a", 1, Presenca::Presente}, {"a", 2, Presenca::Ausente}, {"a", 3, Presenca::Presente},
                 {"b", 2, Presenca::Ausente},  // the destination's 'B' differs in case: its guard decides
                 {"b", 5, Presenca::Ausente},  // another company's key
                 {"c", 1, Presenca::Presente}, {"d", 1, Presenca::Ausente}, {"x", 1, Presenca::Presente},
                 {"z", 1, Presenca::Ausente}};
    for (const Caso& c : casos)
        EXPECT_EQ(d.procura({db::Value(c.a), db::Value(c.b)}), c.esperada) << c.a << c.b;
}

TEST_F(ChavesDestino, ASourceThatGoesBackwardsMakesTheAnswerUncertain) {
    ChavesDoDestino d("CONTINGENCIA", "TBK", {"A", "B"}, {{"EMPRESA", db::Value("001")}}, 2);
    EXPECT_EQ(d.procura({db::Value("c"), db::Value(1)}), Presenca::Presente);
    EXPECT_EQ(d.procura({db::Value("a"), db::Value(1)}), Presenca::Incerta);
    EXPECT_EQ(d.procura({db::Value("x"), db::Value(1)}), Presenca::Incerta);
}

// Accented keys sort by the database's collation, which this side does not follow: the answers
// stay right through the per-row probe.
TEST_F(ChavesDestino, AccentedKeysFallBackToTheProbe) {
    run(contingencia, "INSERT INTO DBA.TBK VALUES ('001', 'É', 1), ('001', 'e', 7), ('001', 'f', 1)");
    run(oficial, "CREATE TABLE DBA.TBK (EMPRESA CHAR(3) NOT NULL, A VARCHAR(10) NOT NULL, B INTEGER NOT NULL, "
                 "PRIMARY KEY (EMPRESA, A, B))");
    run(oficial, "INSERT INTO DBA.TBK VALUES ('001', 'É', 1), ('001', 'e', 7), ('001', 'f', 1), ('001', 'é', 2), "
                 "('001', 'ê', 3)");
    PresencaNoDestino p(QueryContingencia, "CONTINGENCIA", "TBK", {"EMPRESA", "A", "B"}, "001");
    QueryTrabalho.SQL().Add("SELECT * FROM DBA.TBK WHERE EMPRESA = '001'" + p.ordem());
    QueryTrabalho.Open();
    std::vector<std::string> presentes;
    for (; !QueryTrabalho.Eof(); QueryTrabalho.Next())
        if (p.existe(QueryTrabalho))
            presentes.push_back(QueryTrabalho.Fields(1).AsString() + QueryTrabalho.Fields(2).AsString());
    std::sort(presentes.begin(), presentes.end());
    EXPECT_EQ(presentes, (std::vector<std::string>{"e7", "f1", "É1"}));
}

}  // namespace
}  // namespace talvex::transfer::testing
