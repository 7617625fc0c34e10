// SET OPTION <user>.FIRE_TRIGGERS: stored per user in the database, obeyed by the triggers it defines.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <sqlite3.h>

#include "EmbeddedTestSupport.h"

namespace talvex::db::testing {
namespace {

class Triggers : public EmbeddedTest {
protected:
    void SetUp() override {
        EmbeddedTest::SetUp();
        run("CREATE TABLE DBA.PRODUTO (CODIGO CHAR(6) NOT NULL PRIMARY KEY, PRECO NUMERIC(12,2))");
        run("CREATE TABLE DBA.LOG_PRODUTO (CODIGO CHAR(6), EVENTO VARCHAR(10), PRECO NUMERIC(12,2))");
        run("CREATE TRIGGER TR_PRODUTO_INS AFTER INSERT ON DBA.PRODUTO REFERENCING NEW AS novo FOR EACH ROW "
            "BEGIN INSERT INTO DBA.LOG_PRODUTO (CODIGO, EVENTO, PRECO) VALUES (novo.CODIGO, 'insert', novo.PRECO) END");
        run("CREATE TRIGGER TR_PRODUTO_UPD AFTER UPDATE OF PRECO ON DBA.PRODUTO REFERENCING OLD AS antigo NEW AS novo FOR EACH ROW "
            "BEGIN INSERT INTO DBA.LOG_PRODUTO (CODIGO, EVENTO, PRECO) VALUES (novo.CODIGO, 'update', antigo.PRECO) END");
    }
    std::string logCount() { return one("SELECT COUNT(*) FROM LOG_PRODUTO"); }
    std::string setting(const std::string& user) {
        return one("SELECT SETTING FROM SYSOPTIONS WHERE USER_NAME = '" + user + "' AND \"OPTION\" = 'FIRE_TRIGGERS'");
    }
};

// A disk that fills while the triggers are off: the switch back on cannot be written (a process may
// write no file past a limit; no write of the database has room then). It is kept beside the
// database and stored when the file is next opened.
TEST_F(Triggers, ASwitchOnLostToAFullDiskIsStoredAtTheNextOpening) {
    run("CREATE TABLE DBA.GRANDE (ID INTEGER NOT NULL PRIMARY KEY, TEXTO LONG VARCHAR)");
    const auto arquivo = dir_ / "test.db";
    const std::filesystem::path guardado = arquivo.string() + "-options";
    conn_.reset();
    const pid_t filho = fork();
    ASSERT_GE(filho, 0);
    if (filho == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit r{};
        getrlimit(RLIMIT_FSIZE, &r);
        r.rlim_cur = static_cast<rlim_t>(std::filesystem::file_size(arquivo)) + 300000;
        setrlimit(RLIMIT_FSIZE, &r);
        EmbeddedConnection c(arquivo, "DBA");
        c.execute("SET OPTION DBA.FIRE_TRIGGERS = 'OFF'");
        int id = 0;
        try {
            while (true) c.execute("INSERT INTO DBA.GRANDE VALUES (" + std::to_string(++id) + ", REPEAT('x', 3000))");
        } catch (const DbError&) {
        }
        try {  // the last room taken by small rows: each stays, so the files only grow (an update could
               // go on for ever in a log the engine restarts after a checkpoint)
            while (true) c.execute("INSERT INTO DBA.GRANDE VALUES (" + std::to_string(++id) + ", 'y')");
        } catch (const DbError&) {
        }
        try {
            c.execute("SET OPTION DBA.FIRE_TRIGGERS = 'ON'");
        } catch (const DbError&) {
            _exit(0);
        }
        _exit(1);
    }
    int estado = 0;
    waitpid(filho, &estado, 0);
    ASSERT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0) << "the switch back on was written: no full disk";
    EXPECT_TRUE(std::filesystem::exists(guardado));
    reconnect();
    EXPECT_EQ(setting("DBA"), "ON");
    EXPECT_FALSE(std::filesystem::exists(guardado));
    run("INSERT INTO PRODUTO VALUES ('000001', 10)");
    EXPECT_EQ(logCount(), "1");
}

TEST_F(Triggers, FireWhenOptionIsOn) {
    run("INSERT INTO PRODUTO VALUES ('000001', 10)");
    run("UPDATE PRODUTO SET PRECO = 12 WHERE CODIGO = '000001'");
    EXPECT_EQ(rows("SELECT EVENTO, PRECO FROM LOG_PRODUTO ORDER BY EVENTO"), (Rows{{"insert", "10.00"}, {"update", "10.00"}}));
}

TEST_F(Triggers, OffInsideTheBatchStopsThem) {
    run("BEGIN SET OPTION DBA.FIRE_TRIGGERS = 'OFF' END BEGIN INSERT INTO DBA.PRODUTO VALUES ('000001', 10) END "
        "BEGIN SET OPTION DBA.FIRE_TRIGGERS = 'ON' END ");
    EXPECT_EQ(logCount(), "0");
    run("INSERT INTO PRODUTO VALUES ('000002', 10)");
    EXPECT_EQ(logCount(), "1");
}

TEST_F(Triggers, SecondPlacementInsideOwnBeginEnd) {
    run("BEGIN\nSET OPTION DBA.FIRE_TRIGGERS = 'OFF' \nINSERT INTO DBA.PRODUTO VALUES ('000001', 10)\nSET OPTION DBA.FIRE_TRIGGERS = 'ON' \nEND");
    EXPECT_EQ(logCount(), "0");
}

TEST_F(Triggers, OffPersistsForTheUserAcrossReconnect) {
    run("  \t SET OPTION DBA.FIRE_TRIGGERS = 'OFF' ");
    EXPECT_EQ(setting("DBA"), "OFF");
    reconnect("DBA");
    run("INSERT INTO PRODUTO VALUES ('000001', 10)");
    EXPECT_EQ(logCount(), "0");
    // another user keeps its own setting
    reconnect("OUTRO");
    run("INSERT INTO PRODUTO VALUES ('000002', 10)");
    EXPECT_EQ(logCount(), "1");
    reconnect("dba");
    run("    SET OPTION dba.FIRE_TRIGGERS = 'ON' ");
    reconnect("DBA");
    run("INSERT INTO PRODUTO VALUES ('000003', 10)");
    EXPECT_EQ(logCount(), "2");
    EXPECT_EQ(setting("DBA"), "ON");
}

TEST_F(Triggers, OptionDoesNotEndTheTransaction) {
    conn_->begin();
    run("SET OPTION DBA.FIRE_TRIGGERS = 'OFF'");
    EXPECT_TRUE(conn_->inTransaction());
    run("INSERT INTO PRODUTO VALUES ('000001', 10)");
    run("SET OPTION DBA.FIRE_TRIGGERS = 'ON'");
    conn_->rollback();
    EXPECT_EQ(one("SELECT COUNT(*) FROM PRODUTO"), "0");
    EXPECT_EQ(logCount(), "0");
}

TEST_F(Triggers, TemporaryOptionIsNotStored) {
    run("SET TEMPORARY OPTION DBA.FIRE_TRIGGERS = 'OFF'");
    run("INSERT INTO PRODUTO VALUES ('000001', 10)");
    EXPECT_EQ(logCount(), "0");
    EXPECT_EQ(setting("DBA"), "<no row>");
    reconnect();
    run("INSERT INTO PRODUTO VALUES ('000002', 10)");
    EXPECT_EQ(logCount(), "1");
}

TEST_F(Triggers, InvalidSettingRefused) {
    std::string e = errorOf("SET OPTION DBA.FIRE_TRIGGERS = 'TALVEZ'");
    EXPECT_NE(e.find("FIRE_TRIGGERS"), std::string::npos) << e;
}


// A connection that already wrote a setting skips looking it up again; the stored setting must still end up
// what the last text asked for when something else changed it in between.
class StoredSetting : public Triggers {
protected:
    void setOnTwice() {
        run("BEGIN SET OPTION DBA.FIRE_TRIGGERS = 'OFF' END BEGIN SET OPTION DBA.FIRE_TRIGGERS = 'ON' END");
        run("BEGIN SET OPTION DBA.FIRE_TRIGGERS = 'OFF' END INSERT INTO PRODUTO VALUES ('000009', 1) "
            "BEGIN SET OPTION DBA.FIRE_TRIGGERS = 'ON' END");
        ASSERT_EQ(setting("DBA"), "ON");
    }
};

TEST_F(StoredSetting, ChangedByAnotherConnection) {
    setOnTwice();
    EmbeddedConnection other(dir_ / "test.db", "DBA");
    other.execute("SET OPTION DBA.FIRE_TRIGGERS = 'OFF'");
    run("INSERT INTO PRODUTO VALUES ('000001', 10) BEGIN SET OPTION DBA.FIRE_TRIGGERS = 'ON' END");
    EXPECT_EQ(setting("DBA"), "ON");
}

TEST_F(StoredSetting, TableWrittenByAText) {
    setOnTwice();
    run("DELETE FROM _sa_option WHERE user_name = 'DBA'");
    run("INSERT INTO PRODUTO VALUES ('000001', 10) BEGIN SET OPTION DBA.FIRE_TRIGGERS = 'ON' END");
    EXPECT_EQ(setting("DBA"), "ON");
}

TEST_F(StoredSetting, WrittenInARolledBackTransaction) {
    setOnTwice();
    conn_->begin();
    run("INSERT INTO PRODUTO VALUES ('000001', 10) BEGIN SET OPTION DBA.FIRE_TRIGGERS = 'OFF' END");
    conn_->rollback();
    EXPECT_EQ(setting("DBA"), "ON");
    run("INSERT INTO PRODUTO VALUES ('000002', 10) BEGIN SET OPTION DBA.FIRE_TRIGGERS = 'OFF' END");
    EXPECT_EQ(setting("DBA"), "OFF");
}

// The catalog names each trigger of a user with its table, event (I, U, C for UPDATE OF, D) and time
// (B before, A after), never the engine's own; a file made before
// the view knew it (its SYSTABLE listing every view but the catalog's) is brought up to date on opening.
TEST_F(Triggers, TheCatalogNamesEachTriggerWithItsTable) {
    run("CREATE TABLE DBA.SEM_GATILHO (ID INTEGER NOT NULL DEFAULT AUTOINCREMENT PRIMARY KEY)");
    run("CREATE TRIGGER TR_ANTES BEFORE UPDATE ON DBA.PRODUTO FOR EACH ROW BEGIN INSERT INTO DBA.LOG_PRODUTO (CODIGO) "
        "VALUES ('antes') END");
    run("CREATE TRIGGER TR_APAGA before delete ON DBA.PRODUTO FOR EACH ROW BEGIN INSERT INTO DBA.LOG_PRODUTO (CODIGO) "
        "VALUES ('update') END");
    const std::string deProduto = "SELECT TRIGGER_NAME, EVENT, TRIGGER_TIME FROM SYSTRIGGER WHERE TABLE_ID = (SELECT "
                                  "TABLE_ID FROM SYSTABLE WHERE TABLE_NAME = 'produto') ORDER BY TRIGGER_NAME";
    const Rows gatilhos{{"TR_ANTES", "U", "B"}, {"TR_APAGA", "D", "B"}, {"TR_PRODUTO_INS", "I", "A"},
                        {"TR_PRODUTO_UPD", "C", "A"}};
    EXPECT_EQ(rows(deProduto), gatilhos);
    EXPECT_EQ(one("SELECT COUNT(*) FROM SYSTRIGGER WHERE TABLE_ID = (SELECT TABLE_ID FROM SYSTABLE WHERE TABLE_NAME = "
                  "'SEM_GATILHO')"),
              "0");
    EXPECT_EQ(one("SELECT COUNT(*) FROM SYSTRIGGER"), "4");
    EXPECT_EQ(one("SELECT COUNT(*) FROM SYSTABLE WHERE TABLE_NAME LIKE 'SYS%'"), "0");

    conn_.reset();
    sqlite3* antigo = nullptr;
    ASSERT_EQ(sqlite3_open((dir_ / "test.db").c_str(), &antigo), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(antigo,
                           "DROP VIEW SYSTABLE; CREATE VIEW SYSTABLE AS SELECT s.rowid AS TABLE_ID, s.name AS TABLE_NAME, "
                           "1 AS CREATOR, 'BASE' AS TABLE_TYPE FROM sqlite_schema s WHERE s.type IN ('table','view')",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(antigo);
    reconnect();
    EXPECT_EQ(one("SELECT COUNT(*) FROM SYSTABLE WHERE TABLE_NAME LIKE 'SYS%'"), "0");
    EXPECT_EQ(rows(deProduto), gatilhos);
}

// A trigger of several events fires on each of them and on no other, is one trigger in the catalogue
// with the event SQL Anywhere gives such a trigger (A: INSERT, DELETE; B: INSERT, UPDATE; E: DELETE,
// UPDATE; M: all three), and goes whole when dropped. A file whose SYSTRIGGER was made before such
// triggers gets the view again on opening.
TEST_F(Triggers, ATriggerOfSeveralEventsFiresOnEachAndIsOneInTheCatalog) {
    run("CREATE TABLE DBA.ITEM (ID INTEGER NOT NULL PRIMARY KEY, V INTEGER)");
    run("CREATE TABLE DBA.DISPAROS (N INTEGER)");
    struct Caso {
        const char* eventos;
        const char* evento;           // in the catalogue
        bool insere, altera, apaga;   // what fires it
    };
    const Caso casos[] = {{"INSERT, UPDATE", "B", true, true, false},
                          {"DELETE, UPDATE", "E", false, true, true},
                          {"INSERT, DELETE, UPDATE", "M", true, true, true},
                          {"UPDATE, INSERT, DELETE", "M", true, true, true},
                          {"INSERT, DELETE", "A", true, false, true},
                          {"UPDATE OF V, INSERT", "B", true, true, false},
                          {"INSERT, UPDATE OF V, DELETE", "M", true, true, true}};
    const std::string doItem = "SELECT TRIGGER_NAME, EVENT, TRIGGER_TIME FROM SYSTRIGGER WHERE TABLE_ID = (SELECT "
                               "TABLE_ID FROM SYSTABLE WHERE TABLE_NAME = 'ITEM')";
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.eventos);
        run(std::string("CREATE TRIGGER TR_ITEM BEFORE ") + c.eventos +
            " ON DBA.ITEM FOR EACH ROW BEGIN INSERT INTO DBA.DISPAROS (N) VALUES (1) END");
        EXPECT_EQ(rows(doItem), (Rows{{"TR_ITEM", c.evento, "B"}}));
        EXPECT_EQ(one("SELECT COUNT(*) FROM SYSOBJECTS WHERE TYPE = 'TR' AND NAME LIKE '%TR_ITEM%'"), "1");
        const auto dispara = [&](const std::string& sql, bool deve) {
            SCOPED_TRACE(sql);
            run("DELETE FROM DBA.DISPAROS");
            run(sql);
            EXPECT_EQ(one("SELECT COUNT(*) FROM DBA.DISPAROS"), deve ? "1" : "0");
        };
        dispara("INSERT INTO DBA.ITEM VALUES (1, 1)", c.insere);
        dispara("UPDATE DBA.ITEM SET V = 2 WHERE ID = 1", c.altera);
        dispara("DELETE FROM DBA.ITEM WHERE ID = 1", c.apaga);
        run("DROP TRIGGER tr_item");
        EXPECT_TRUE(rows(doItem).empty());
        dispara("INSERT INTO DBA.ITEM VALUES (1, 1)", false);
        dispara("UPDATE DBA.ITEM SET V = 2 WHERE ID = 1", false);
        dispara("DELETE FROM DBA.ITEM WHERE ID = 1", false);
    }
    // Each event once; none that is not one.
    EXPECT_THROW(run("CREATE TRIGGER TR_ITEM BEFORE INSERT, INSERT ON DBA.ITEM FOR EACH ROW BEGIN INSERT INTO "
                     "DBA.DISPAROS (N) VALUES (1) END"),
                 DbError);
    EXPECT_THROW(run("CREATE TRIGGER TR_ITEM BEFORE INSERT, SELECT ON DBA.ITEM FOR EACH ROW BEGIN INSERT INTO "
                     "DBA.DISPAROS (N) VALUES (1) END"),
                 DbError);
    EXPECT_TRUE(rows(doItem).empty());

    run("CREATE TRIGGER TR_ITEM AFTER DELETE, UPDATE ON DBA.ITEM FOR EACH ROW BEGIN INSERT INTO DBA.DISPAROS (N) "
        "VALUES (1) END");
    conn_.reset();
    sqlite3* antigo = nullptr;
    ASSERT_EQ(sqlite3_open((dir_ / "test.db").c_str(), &antigo), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(antigo,
                           "DROP VIEW SYSTRIGGER; CREATE VIEW SYSTRIGGER AS SELECT 200000 + g.rowid AS TRIGGER_ID, "
                           "t.rowid AS TABLE_ID, g.name AS TRIGGER_NAME, 'D' AS EVENT, 'A' AS TRIGGER_TIME FROM "
                           "sqlite_schema g JOIN sqlite_schema t ON t.type = 'table' AND t.name = g.tbl_name WHERE "
                           "g.type = 'trigger' AND g.name NOT LIKE '\\_sa\\_%' ESCAPE '\\'",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(antigo);
    reconnect();
    EXPECT_EQ(rows(doItem), (Rows{{"TR_ITEM", "E", "A"}}));
}

// What the connection knows of the stored setting outlives a commit (an explicit one, one inside a group,
// the group's own), but never another connection's change made after it.
TEST_F(StoredSetting, ChangedByAnotherConnectionAfterACommit) {
    enum How { Explicit, ExplicitInGroup, GroupOnly };
    for (How how : {Explicit, ExplicitInGroup, GroupOnly}) {
        SCOPED_TRACE(how);
        run("DELETE FROM PRODUTO");
        if (how != Explicit) conn_->beginGroup(1000, std::chrono::hours(1));
        if (how != GroupOnly) conn_->begin();
        setOnTwice();
        if (how != GroupOnly) conn_->commit();
        if (how != Explicit) conn_->endGroup();
        EmbeddedConnection other(dir_ / "test.db", "DBA");
        other.execute("SET OPTION DBA.FIRE_TRIGGERS = 'OFF'");
        run("INSERT INTO PRODUTO VALUES ('0000" + std::to_string(10 + how) + "', 10) BEGIN SET OPTION DBA.FIRE_TRIGGERS = 'ON' END");
        EXPECT_EQ(setting("DBA"), "ON");
    }
}

}  // namespace
}  // namespace talvex::db::testing
