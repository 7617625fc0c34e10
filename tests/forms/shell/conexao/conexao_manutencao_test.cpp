// The connection probe and the keep-alive: a connection lost under the program is opened
// again, a query of the old connection fails clearly, and an outage is reported once.
#include <gtest/gtest.h>

#include <string>

#include "forms/shell/ShellFixture.h"

namespace talvex::testing {
namespace {

class ManutencaoTest : public ShellFixture {
protected:
    void Tick() { loop_.advance(vcl::Millis{30000}); }
    std::size_t Caixas() const { return dialogs_.messages().size(); }
};

TEST_F(ManutencaoTest, MudaRegistroReopensALostConnectionAndItsOpenQueryFailsClearly) {
    TFPRIN& f = Abre();
    struct Caso {
        bool contingencia;
        db::Database* banco;
        db::Query* consulta;
    };
    const Caso casos[] = {{false, &f.DatabaseBDQuorvel, &f.QueryPesquisa},
                          {true, &f.DatabaseContingencia, &f.QueryPesquisaCont}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.banco->Name());
        c.consulta->SQL().Add("SELECT CODIGO FROM DBA.TBGERCIDADE ORDER BY CODIGO");
        c.consulta->Open();
        const auto geracao = c.banco->generation();
        f.MudaRegistro(c.contingencia);  // answers: nothing happens
        EXPECT_EQ(c.banco->generation(), geracao);
        c.banco->breakConnection();
        f.MudaRegistro(c.contingencia);
        EXPECT_TRUE(c.banco->Connected());
        EXPECT_FALSE(c.banco->broken());
        EXPECT_GT(c.banco->generation(), geracao);
        try {
            c.consulta->Next();
            ADD_FAILURE() << "a query of the old connection read on";
        } catch (const db::DbError& e) {
            EXPECT_NE(std::string(e.what()).find("reaberta ou perdida"), std::string::npos) << e.what();
        }
        c.consulta->Open();  // opened again, it reads on the new connection
        EXPECT_EQ(c.consulta->RecordCount(), 2);
    }
}

TEST_F(ManutencaoTest, WithoutAContingencyDatabaseMudaRegistroProbesTheOfficialOne) {
    Config("[Inicial]\nUsaBdContigencia=N\nUSALerTabPrecoTxt=S");
    TFPRIN& f = Abre();
    ASSERT_EQ(SisBdSecundario, "");
    const auto geracao = f.DatabaseBDQuorvel.generation();
    f.DatabaseBDQuorvel.breakConnection();
    f.MudaRegistro(true);
    EXPECT_GT(f.DatabaseBDQuorvel.generation(), geracao);
    EXPECT_FALSE(f.DatabaseBDQuorvel.broken());
    EXPECT_FALSE(f.DatabaseContingencia.Connected());
}

TEST_F(ManutencaoTest, KeepAliveReopensAndReportsAFailedReconnectionOncePerOutage) {
    TFPRIN& f = Abre();
    ASSERT_TRUE(f.TimerInatividade.enabled());
    EXPECT_EQ(f.TimerInatividade.interval(), 30000);
    // A drop the keep-alive mends by itself: no box.
    f.DatabaseContingencia.breakConnection();
    Tick();
    EXPECT_FALSE(f.DatabaseContingencia.broken());
    EXPECT_TRUE(f.QueryInatividade.Active());
    EXPECT_TRUE(f.QueryInatividadeCont.Active());
    EXPECT_EQ(Caixas(), 0u);

    // The official database goes away: one box however many ticks.
    const fs::path oficial = home_ / "data" / "OFICIAL.db";
    fs::rename(oficial, home_ / "data" / "fora.db");
    f.DatabaseBDQuorvel.breakConnection();
    Tick();
    Tick();
    Tick();
    ASSERT_EQ(Caixas(), 1u);
    EXPECT_NE(dialogs_.messages()[0].text.find("OFICIAL"), std::string::npos) << dialogs_.messages()[0].text;
    EXPECT_TRUE(f.TimerInatividade.enabled());

    // Back again: the next tick reconnects; a new outage is a new box.
    fs::rename(home_ / "data" / "fora.db", oficial);
    Tick();
    EXPECT_TRUE(f.OficialConectado());
    EXPECT_TRUE(f.QueryInatividade.Active());
    fs::rename(oficial, home_ / "data" / "fora.db");
    f.DatabaseBDQuorvel.breakConnection();
    Tick();
    Tick();
    EXPECT_EQ(Caixas(), 2u);
}

// A connection that reopens but whose keep-alive query keeps failing is one outage, not a box
// every 30 seconds.
TEST_F(ManutencaoTest, AKeepAliveQueryThatKeepsFailingIsReportedOnce) {
    TFPRIN& f = Abre();
    for (db::Query* q : f.QueriesContingencia()) q->Close();  // no read open on the table
    f.DatabaseContingencia.connection().execute("DROP TABLE DBA.TBGEREMPRESA");
    Tick();
    Tick();
    Tick();
    EXPECT_EQ(Caixas(), 1u);
    EXPECT_TRUE(f.DatabaseContingencia.Connected());
}

TEST_F(ManutencaoTest, AnOfficialDatabaseMissingAtStartIsNotReportedAgainByTheKeepAlive) {
    fs::remove(home_ / "data" / "OFICIAL.db");
    TFPRIN& f = Abre();
    ASSERT_EQ(Caixas(), 1u);  // by the connection
    Tick();
    Tick();
    EXPECT_EQ(Caixas(), 1u);
    CriaBanco(home_ / "data" / "OFICIAL.db");
    Tick();
    EXPECT_TRUE(f.OficialConectado());
    EXPECT_EQ(Caixas(), 1u);
}

TEST_F(ManutencaoTest, TheKeepAliveDoesNothingInAnAutomaticRun) {
    Config("[Inicial]\nExecucaoAutomatica=S\nHblAgn=SAG");
    TFPRIN& f = Abre();
    f.FazConecaoBD();
    f.DatabaseBDQuorvel.breakConnection();
    Tick();
    EXPECT_TRUE(f.DatabaseBDQuorvel.broken());
    EXPECT_FALSE(f.QueryInatividade.Active());
    EXPECT_EQ(Caixas(), 0u);
}

}  // namespace
}  // namespace talvex::testing
