// Another process's write lock makes this connection wait, never fail; texts of a group share
// transactions yet each stays whole.
#include <chrono>
#include <future>
#include <thread>

#include "EmbeddedTestSupport.h"
#include "platform/vcl/EventLoop.h"

namespace talvex::db::testing {
namespace {

using namespace std::chrono_literals;

class Bloqueio : public EmbeddedTest {
protected:
    void SetUp() override {
        EmbeddedTest::SetUp();
        run("CREATE TABLE DBA.T (ID INTEGER NOT NULL PRIMARY KEY, V VARCHAR(10))");
    }
    // Another connection to the same file holds a write transaction for `quanto`.
    std::future<void> outroEscreve(std::chrono::milliseconds quanto) {
        std::promise<void> pronto;
        auto comecou = pronto.get_future();
        auto fim = std::async(std::launch::async, [this, quanto, p = std::move(pronto)]() mutable {
            EmbeddedConnection outro(dir_ / "test.db", "DBA");
            outro.begin();
            outro.execute("INSERT INTO DBA.T VALUES (100000, 'outro')");
            p.set_value();
            std::this_thread::sleep_for(quanto);
            outro.commit();
        });
        comecou.wait();
        return fim;
    }
    long long conta(Connection& c) { return std::stoll(scalar(c, "SELECT COUNT(*) FROM DBA.T")); }
};

// A text that reads before it writes used to be refused at once when the other process committed
// while it waited; now each waits its turn.
TEST_F(Bloqueio, TextsWaitForAnotherProcesssWriteAndLoseNothing) {
    run("INSERT INTO DBA.T VALUES (0, 'antes')");
    auto outro = outroEscreve(2000ms);
    for (int i = 1; i <= 50; ++i) {
        const std::string id = std::to_string(i);
        run("BEGIN IF NOT EXISTS (SELECT NULL FROM DBA.T WHERE ID = " + id + ") BEGIN INSERT INTO DBA.T VALUES (" + id +
            ", 'x') END END");
    }
    outro.get();
    EXPECT_EQ(one("SELECT COUNT(*) FROM DBA.T"), "52");
}

TEST_F(Bloqueio, AnExplicitTransactionWaitsToo) {
    auto outro = outroEscreve(1500ms);
    conn_->begin();
    run("INSERT INTO DBA.T VALUES (1, 'x')");
    conn_->commit();
    outro.get();
    EXPECT_EQ(one("SELECT COUNT(*) FROM DBA.T"), "2");
}

TEST_F(Bloqueio, OpeningWaitsForALockHeldAtStartUp) {
    auto outro = outroEscreve(1500ms);
    EmbeddedConnection novo(dir_ / "test.db", "DBA");
    novo.execute("INSERT INTO DBA.T VALUES (1, 'x')");
    outro.get();
    EXPECT_EQ(scalar(novo, "SELECT COUNT(*) FROM DBA.T"), "2");
}

TEST_F(Bloqueio, GroupedTextsAreSeenByOthersOnlyOnceCommitted) {
    EmbeddedConnection outro(dir_ / "test.db", "DBA");
    ASSERT_TRUE(conn_->beginGroup(3, std::chrono::hours(1)));
    EXPECT_FALSE(conn_->beginGroup(1, std::chrono::hours(1)));  // a copy inside another: the outer group goes on
    run("INSERT INTO DBA.T VALUES (1, 'a')");
    run("INSERT INTO DBA.T VALUES (2, 'b')");
    EXPECT_EQ(conta(outro), 0);
    EXPECT_EQ(one("SELECT COUNT(*) FROM DBA.T"), "2");  // its own texts see each other
    run("INSERT INTO DBA.T VALUES (3, 'c')");
    EXPECT_EQ(conta(outro), 3);
    run("INSERT INTO DBA.T VALUES (4, 'd')");
    conn_->endGroup();
    EXPECT_EQ(conta(outro), 4);
}

TEST_F(Bloqueio, AFailingTextOfAGroupLeavesTheOthersWhole) {
    conn_->beginGroup(1000, std::chrono::hours(1));
    run("INSERT INTO DBA.T VALUES (1, 'a')");
    EXPECT_THROW(run("BEGIN INSERT INTO DBA.T VALUES (2, 'b'); INSERT INTO DBA.T VALUES (1, 'repetido') END"), DbError);
    run("INSERT INTO DBA.T VALUES (3, 'c')");
    conn_->endGroup();
    EmbeddedConnection outro(dir_ / "test.db", "DBA");
    EXPECT_EQ(rowsOf(outro, "SELECT ID FROM DBA.T ORDER BY 1"), (Rows{{"1"}, {"3"}}));
}

TEST_F(Bloqueio, AGroupCommitsByTimeAndMakesWayForAnExplicitTransaction) {
    EmbeddedConnection outro(dir_ / "test.db", "DBA");
    conn_->beginGroup(1000, 50ms);
    run("INSERT INTO DBA.T VALUES (1, 'a')");
    std::this_thread::sleep_for(60ms);
    run("INSERT INTO DBA.T VALUES (2, 'b')");
    EXPECT_EQ(conta(outro), 2);
    run("INSERT INTO DBA.T VALUES (3, 'c')");
    conn_->begin();  // the group's texts are kept before the explicit transaction
    run("INSERT INTO DBA.T VALUES (4, 'd')");
    conn_->rollback();
    EXPECT_EQ(conta(outro), 3);
    conn_->endGroup();
}

// The group's time is the program's clock: under a test's manual clock, time commits only when it moves.
TEST_F(Bloqueio, AGroupsTimeIsTheProgramsClock) {
    vcl::ManualClock relogio;
    vcl::EventLoop loop(relogio);
    EmbeddedConnection outro(dir_ / "test.db", "DBA");
    conn_->beginGroup(1000, 50ms);
    run("INSERT INTO DBA.T VALUES (1, 'a')");
    std::this_thread::sleep_for(60ms);
    run("INSERT INTO DBA.T VALUES (2, 'b')");
    EXPECT_EQ(conta(outro), 0);
    relogio.advanceTime(50ms);
    run("INSERT INTO DBA.T VALUES (3, 'c')");
    EXPECT_EQ(conta(outro), 3);
    conn_->endGroup();
}

// An explicit transaction inside a group is a savepoint of the group's transaction: it commits
// nothing of the group, its commit keeps its texts in the group (one text of it), its rollback undoes
// only its own texts.
TEST_F(Bloqueio, AnExplicitTransactionInsideAGroupIsOneTextOfIt) {
    EmbeddedConnection outro(dir_ / "test.db", "DBA");
    conn_->beginGroup(3, std::chrono::hours(1));
    run("INSERT INTO DBA.T VALUES (1, 'a')");
    conn_->begin();
    run("INSERT INTO DBA.T VALUES (2, 'b')");
    run("INSERT INTO DBA.T VALUES (3, 'c')");
    EXPECT_EQ(conta(outro), 0);
    conn_->commit();
    EXPECT_EQ(conta(outro), 0);  // two texts of the group so far
    EXPECT_EQ(one("SELECT COUNT(*) FROM DBA.T"), "3");
    conn_->begin();
    run("INSERT INTO DBA.T VALUES (4, 'd')");
    EXPECT_THROW(run("INSERT INTO DBA.T VALUES (1, 'repetido')"), DbError);
    conn_->commit();  // the third: the group commits
    EXPECT_EQ(conta(outro), 4);
    run("INSERT INTO DBA.T VALUES (5, 'e')");
    conn_->begin();
    run("INSERT INTO DBA.T VALUES (6, 'f')");
    conn_->rollback();
    EXPECT_EQ(rowsOf(outro, "SELECT ID FROM DBA.T ORDER BY 1"), (Rows{{"1"}, {"2"}, {"3"}, {"4"}, {"5"}}));
    // The group ends while a transaction is open: both are kept when the transaction commits.
    run("INSERT INTO DBA.T VALUES (7, 'g')");
    conn_->begin();
    run("INSERT INTO DBA.T VALUES (8, 'h')");
    conn_->endGroup();
    EXPECT_EQ(conta(outro), 5);
    conn_->commit();
    EXPECT_EQ(conta(outro), 7);
    EXPECT_FALSE(conn_->inTransaction());
}

TEST_F(Bloqueio, AWriteLockDuringAGroupCommitWaitsAndLosesNothing) {
    conn_->beginGroup(10, std::chrono::hours(1));
    for (int i = 1; i <= 5; ++i) run("INSERT INTO DBA.T VALUES (" + std::to_string(i) + ", 'a')");
    conn_->endGroup();  // commits: the other connection can now take the lock
    auto outro = outroEscreve(1000ms);
    conn_->beginGroup(10, std::chrono::hours(1));
    for (int i = 6; i <= 30; ++i) run("INSERT INTO DBA.T VALUES (" + std::to_string(i) + ", 'b')");
    conn_->endGroup();
    outro.get();
    EXPECT_EQ(one("SELECT COUNT(*) FROM DBA.T"), "31");
}

}  // namespace
}  // namespace talvex::db::testing
