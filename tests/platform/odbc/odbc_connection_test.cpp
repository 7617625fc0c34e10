/*
 * Tests the ODBC connection layer against the SQLite ODBC driver loaded through unixODBC. A
 * process-wide OdbcFiles object writes odbcinst.ini and odbc.ini into a new directory and points
 * ODBCSYSINI and ODBCINI at them on its first use, before any connection opens. Each fixture test
 * then gets a data source and database file of its own from freshDataSource and opens conn_ on it,
 * so tests share no tables. The free functions decimalFromText and odbcConnectionString are
 * checked without a connection, and tests that need the driver skip when its library file is
 * absent.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/TempDir.h"
#include "platform/db/odbc/OdbcConnection.h"
#include "platform/odbcini/OdbcDataSources.h"

namespace fs = std::filesystem;
using namespace talvex::db;
using talvex::db::odbc::openOdbc;
using talvex::odbcini::OdbcDataSources;

namespace {

// Fixture tests and RefusedConnectionsReportTheDriverManagerText skip when no file exists at this
// path, so it must match where the driver library is installed.
constexpr const char* kSqliteDriver = "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so";

// The ODBC files of the whole test program: unixODBC reads ODBCSYSINI and ODBCINI, so they are
// set once, before the first connection, and every data source is written up front.
class OdbcFiles {
public:
    // The function-local static is built on the first call, which is what sets the environment
    // variables, and is destroyed at program exit, which removes the directory.
    static OdbcFiles& get() {
        static OdbcFiles files;
        return files;
    }
    const fs::path& dir() const { return dir_; }
    // A data source of its own whose database is a new file (the driver's Database names it): the
    // connection string names a database as SQL Anywhere does, which the SQLite driver does not read.
    std::string freshDataSource(fs::path& database) {
        // count_ is raised before use, so the first call gives db1.sqlite and "Talvex Test 1", and
        // the third gives db3.sqlite and "Talvex Test 3". No name ever matches the fixed "Talvex
        // Test" entry written by the constructor.
        database = dir_ / ("db" + std::to_string(++count_) + ".sqlite");
        const std::string dsn = "Talvex Test " + std::to_string(count_);
        // The entry goes into the same odbc.ini that ODBCINI names, so the driver manager can find
        // this data source when openOdbc is called.
        OdbcDataSources ds(dir_ / "odbc.ini");
        ds.writeValue(dsn, "Driver", "TalvexSQLite");
        ds.writeValue(dsn, "Database", database.string());
        ds.writeValue(dsn, "Timeout", "2000");
        return dsn;
    }

private:
    OdbcFiles() {
        // PastaNova supplies the directory that every file here lives in. The destructor removes
        // it as a whole.
        dir_ = talvex::test::PastaNova("talvex-odbc");
        // The driver is registered under the name TalvexSQLite, which each data source references
        // through its Driver value.
        std::ofstream(dir_ / "odbcinst.ini") << "[TalvexSQLite]\nDescription=SQLite3\nDriver=" << kSqliteDriver
                                             << "\n";
        OdbcDataSources ds(dir_ / "odbc.ini");
        ds.writeValue("Talvex Test", "Driver", "TalvexSQLite");
        ds.writeValue("Talvex Test", "Database", (dir_ / "dsn.sqlite").string());
        ds.writeValue("Talvex Test", "Timeout", "2000");
        // This data source points at a library that does not exist, so connecting to it yields the
        // driver manager's load error, which the refused-connection test looks for.
        ds.writeValue("NoSuchDriver", "Driver", "/nonexistent/libnothing.so");
        ::setenv("ODBCSYSINI", dir_.c_str(), 1);
        ::setenv("ODBCINI", (dir_ / "odbc.ini").c_str(), 1);
    }
    ~OdbcFiles() {
        std::error_code ec;
        // Removal errors are caught in ec, so teardown at program exit never throws.
        fs::remove_all(dir_, ec);
    }
    fs::path dir_;
    int count_ = 0;
};

class OdbcConnectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp also skips the test body, so conn_ is never used while it is still null.
        if (!fs::exists(kSqliteDriver)) GTEST_SKIP() << "SQLite ODBC driver not installed";
        fs::path arquivo;
        dsn_ = OdbcFiles::get().freshDataSource(arquivo);
        database_ = arquivo.string();
        // The database argument is empty, so the data source's own Database value decides which
        // file is opened.
        conn_ = openOdbc(dsn_, "", "dba", "sql");
    }

    std::vector<std::vector<Value>> rows(std::string_view sql, std::span<const Binding> b = {}) {
        auto rs = conn_->execute(sql, b);
        std::vector<std::vector<Value>> out;
        // Statements that give no result set (DDL, INSERT, an UPDATE touching no row) come back as
        // null and yield no rows here.
        if (!rs) return out;
        while (rs->next()) {
            out.emplace_back();
            for (std::size_t i = 0; i < rs->columns().size(); ++i) out.back().push_back(rs->value(i));
        }
        return out;
    }
    std::int64_t count(std::string_view table) {
        // The query must return at least one row and one column; at() throws rather than reading
        // past the end.
        return rows("SELECT COUNT(*) FROM " + std::string(table)).at(0).at(0).get<std::int64_t>();
    }

    std::string dsn_, database_;
    std::unique_ptr<odbc::OdbcConnection> conn_;
};

TEST_F(OdbcConnectionTest, ReadsTypedColumnsAndNulls) {
    conn_->execute(
        "CREATE TABLE T (I INTEGER, S VARCHAR(20), N NUMERIC(10,2), F DOUBLE, D DATE, TS TIMESTAMP, TM TIME, "
        "B BIT, M TEXT, BIN BLOB)");
    conn_->execute(
        "INSERT INTO T VALUES (42, 'ação', 12.5, 0.25, '2024-02-29', '2024-02-29 13:45:10', '08:30:05', 1, "
        "'memo text', X'00FF10')");
    conn_->execute("INSERT INTO T VALUES (NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL)");

    auto rs = conn_->execute("SELECT I, S, N, F, D, TS, TM, B, M, BIN FROM T ORDER BY I DESC");
    ASSERT_TRUE(rs);
    // The expected type of each selected column in order. With this driver, NUMERIC and DOUBLE
    // both arrive as Decimal.
    const std::vector<FieldType> types = {FieldType::Integer, FieldType::Text,     FieldType::Decimal,
                                          FieldType::Decimal, FieldType::Date,     FieldType::DateTime,
                                          FieldType::Time,    FieldType::Boolean,  FieldType::Memo,
                                          FieldType::Binary};
    ASSERT_EQ(rs->columns().size(), types.size());
    for (std::size_t i = 0; i < types.size(); ++i)
        EXPECT_EQ(rs->columns()[i].type, types[i]) << rs->columns()[i].name;
    EXPECT_EQ(rs->columns()[0].name, "I");
    // The size comes from the declared VARCHAR(20).
    EXPECT_EQ(rs->columns()[1].size, 20);
    // This driver reports NUMERIC as a double; a server's NUMERIC arrives as digits (see below).
    EXPECT_EQ(rs->columns()[2].scale, 0);

    ASSERT_TRUE(rs->next());
    EXPECT_EQ(rs->value(0), Value(42));
    EXPECT_EQ(rs->value(1), Value("ação"));
    EXPECT_EQ(rs->value(2), Value(12.5));
    EXPECT_EQ(rs->value(3), Value(0.25));
    EXPECT_EQ(rs->value(4), Value(Date{2024, 2, 29}));
    EXPECT_EQ(rs->value(5), Value(Timestamp{{2024, 2, 29}, {13, 45, 10, 0}}));
    EXPECT_EQ(rs->value(6), Value(TimeOfDay{8, 30, 5, 0}));
    EXPECT_EQ(rs->value(7), Value(true));
    EXPECT_EQ(rs->value(8), Value("memo text"));
    EXPECT_EQ(rs->value(9), Value(Blob{0x00, 0xFF, 0x10}));

    ASSERT_TRUE(rs->next());
    for (std::size_t i = 0; i < types.size(); ++i) EXPECT_TRUE(rs->value(i).isNull()) << i;
    // Calling next again after the last row must stay false and must not throw.
    EXPECT_FALSE(rs->next());
    EXPECT_FALSE(rs->next());
}

TEST_F(OdbcConnectionTest, StreamsLongTextsWhole) {
    conn_->execute("CREATE TABLE L (M TEXT)");
    std::string big(100000, 'x');
    // Distinct first and last characters make a result that is cut short, or that loses a piece at
    // either end, fail the comparison.
    big[0] = 'a';
    big.back() = 'z';
    const Binding b[] = {{"", Value(big)}};
    conn_->execute("INSERT INTO L VALUES (?)", b);
    EXPECT_EQ(rows("SELECT M FROM L").at(0).at(0), Value(big));
}

TEST_F(OdbcConnectionTest, BindsEachValueType) {
    conn_->execute(
        "CREATE TABLE P (I INTEGER, S VARCHAR(20), N NUMERIC(10,2), F DOUBLE, D DATE, TS TIMESTAMP, B BIT, "
        "BIN BLOB)");
    // 9000000000 does not fit in 32 bits, so a narrow integer binding would show up here. The
    // apostrophe in O'Neil checks that text is bound and not spliced into the SQL.
    const Binding values[] = {{"", Value(std::int64_t{9000000000})},
                              {"", Value("O'Neil")},
                              {"", Value(Decimal{"-1234.05", 2})},
                              {"", Value(1.5)},
                              {"", Value(Date{1999, 12, 31})},
                              {"", Value(Timestamp{{2001, 1, 2}, {3, 4, 5, 250000}})},
                              {"", Value(false)},
                              {"", Value(Blob{1, 2, 3})}};
    conn_->execute("INSERT INTO P VALUES (?, ?, ?, ?, ?, ?, ?, ?)", values);
    const Binding nulls[] = {{"", Value()}, {"", Value()}};
    conn_->execute("INSERT INTO P (I, S) VALUES (?, ?)", nulls);

    const auto r = rows("SELECT I, S, N, F, D, TS, B, BIN FROM P ORDER BY I DESC");
    ASSERT_EQ(r.size(), 2u);
    for (std::size_t i = 0; i < std::size(values); ++i) {
        if (i == 2) continue;
        EXPECT_EQ(r[0][i], values[i].value) << i << ": " << r[0][i].toText();
    }
    EXPECT_EQ(r[0][2], Value(-1234.05));  // the decimal's digits, kept by this driver as a double
    EXPECT_TRUE(r[1][0].isNull());
    EXPECT_TRUE(r[1][1].isNull());

    const Binding lookup[] = {{"", Value("O'Neil")}};
    EXPECT_EQ(rows("SELECT I FROM P WHERE S = ?", lookup).size(), 1u);
}

// A row loop sends one text with new values: prepared once, each row's values arrive, a failing
// row leaves the next ones working, and a read in between changes nothing.
TEST_F(OdbcConnectionTest, TheSameTextRunsAgainWithNewValues) {
    conn_->execute("CREATE TABLE R (A INTEGER PRIMARY KEY, B VARCHAR(10))");
    const std::string sql = "INSERT INTO R VALUES (?, ?)";
    for (int i = 1; i <= 3; ++i) {
        const Binding b[] = {{"", Value(i)}, {"", i == 2 ? Value() : Value("v" + std::to_string(i))}};
        conn_->execute(sql, b);
    }
    const Binding repetido[] = {{"", Value(1)}, {"", Value("x")}};
    EXPECT_THROW(conn_->execute(sql, repetido), DbError);
    const Binding busca[] = {{"", Value(3)}};
    EXPECT_EQ(rows("SELECT B FROM R WHERE A = ?", busca).size(), 1u);
    const Binding quarto[] = {{"", Value(4)}, {"", Value("v4")}};
    conn_->execute(sql, quarto);
    const auto r = rows("SELECT A, B FROM R ORDER BY A");
    ASSERT_EQ(r.size(), 4u);
    EXPECT_TRUE(r[1][1].isNull());
    EXPECT_EQ(r[3], (std::vector<Value>{Value(4), Value("v4")}));
}

TEST_F(OdbcConnectionTest, MapsNamedMarkersInOrderOfTheText) {
    conn_->execute("CREATE TABLE N (A INTEGER, B VARCHAR(10), C VARCHAR(10))");
    // Bound in another order than the text names them; a name twice; a colon inside a literal stays.
    const Binding b[] = {{"codigo", Value(7)}, {"NOME", Value("x")}};
    conn_->execute("INSERT INTO N VALUES (:CODIGO, :nome, ':NOME')", b);
    // The :NOME and :CODIGO inside the line comment and the block comment must not be taken as
    // markers. If they were, the marker count would no longer match the bindings.
    conn_->execute("INSERT INTO N SELECT A + 1, :NOME, C FROM N -- :NOME\n WHERE A = :CODIGO /* :CODIGO */", b);
    const auto r = rows("SELECT A, B, C FROM N ORDER BY A");
    ASSERT_EQ(r.size(), 2u);
    // The quoted ':NOME' is stored as literal text and is not replaced by a value.
    EXPECT_EQ(r[0], (std::vector<Value>{Value(7), Value("x"), Value(":NOME")}));
    EXPECT_EQ(r[1], (std::vector<Value>{Value(8), Value("x"), Value(":NOME")}));
}

TEST_F(OdbcConnectionTest, DriverErrorsArriveAsDbErrorWithTheirText) {
    try {
        conn_->execute("SELECT * FROM NAO_EXISTE");
        FAIL() << "no error";
    } catch (const DbError& e) {
        EXPECT_NE(std::string(e.what()).find("no such table: NAO_EXISTE"), std::string::npos) << e.what();
    }
    // The connection is still usable after the failure; a statement touching no row is no failure.
    EXPECT_EQ(rows("SELECT 1").at(0).at(0).toText(), "1");
    conn_->execute("CREATE TABLE U (A INTEGER)");
    // An UPDATE matching no row returns a null result and does not raise an error.
    EXPECT_EQ(conn_->execute("UPDATE U SET A = 1 WHERE A = 2"), nullptr);
    EXPECT_TRUE(conn_->isAlive());
}

TEST(OdbcConnect, RefusedConnectionsReportTheDriverManagerText) {
    if (!fs::exists(kSqliteDriver)) GTEST_SKIP();
    // This test has no fixture, so the call is made only to set ODBCSYSINI and ODBCINI before
    // openOdbc.
    OdbcFiles::get();
    struct {
        const char* dsn;
        const char* text;
    } cases[] = {{"Not Configured", "Data source name not found"}, {"NoSuchDriver", "libnothing"}};
    for (const auto& c : cases) {
        try {
            openOdbc(c.dsn, "", "dba", "sql");
            ADD_FAILURE() << c.dsn << " connected";
        } catch (const DbError& e) {
            EXPECT_NE(std::string(e.what()).find(c.text), std::string::npos) << e.what();
        }
    }
}

TEST_F(OdbcConnectionTest, RollbackUndoesAndCommitKeeps) {
    conn_->execute("CREATE TABLE X (A INTEGER)");
    EXPECT_FALSE(conn_->inTransaction());
    conn_->begin();
    EXPECT_TRUE(conn_->inTransaction());
    // A second begin while a transaction is open throws.
    EXPECT_THROW(conn_->begin(), DbError);
    conn_->execute("INSERT INTO X VALUES (1)");
    EXPECT_EQ(count("X"), 1);
    conn_->rollback();
    EXPECT_FALSE(conn_->inTransaction());
    EXPECT_EQ(count("X"), 0);

    conn_->begin();
    conn_->execute("INSERT INTO X VALUES (2)");
    conn_->commit();
    // Seen by another connection: the commit reached the file and autocommit is back on.
    conn_->execute("INSERT INTO X VALUES (3)");
    auto other = openOdbc(dsn_, "", "dba", "sql");
    auto rs = other->execute("SELECT COUNT(*) FROM X");
    ASSERT_TRUE(rs->next());
    // The count is 2: row 1 was rolled back, row 2 was committed, and row 3 went in under
    // autocommit.
    EXPECT_EQ(rs->value(0), Value(2));

    // With no transaction open, commit throws but rollback does not.
    EXPECT_THROW(conn_->commit(), DbError);
    EXPECT_NO_THROW(conn_->rollback());
}

TEST_F(OdbcConnectionTest, ReconnectsAfterCloseAndOpenResultsFailClearly) {
    conn_->execute("CREATE TABLE R (A INTEGER)");
    conn_->execute("INSERT INTO R VALUES (1)");
    conn_->execute("INSERT INTO R VALUES (2)");
    auto open = conn_->execute("SELECT A FROM R");
    ASSERT_TRUE(open->next());

    conn_->begin();
    conn_->execute("INSERT INTO R VALUES (3)");
    conn_->close();  // the open transaction is rolled back
    EXPECT_FALSE(conn_->isOpen());
    EXPECT_FALSE(conn_->isAlive());
    EXPECT_FALSE(conn_->inTransaction());
    // A result set left open across close fails on its next call and does not read a closed
    // handle.
    EXPECT_THROW(open->next(), DbError);
    EXPECT_THROW(conn_->execute("SELECT 1"), DbError);
    open.reset();

    conn_ = openOdbc(dsn_, "", "dba", "sql");
    // Two rows remain, so the insert of 3 inside the open transaction was rolled back by close.
    EXPECT_EQ(count("R"), 2);
    EXPECT_EQ(conn_->user(), "dba");
}

TEST_F(OdbcConnectionTest, DataSourceDatabaseServesWhenNoneIsGiven) {
    // Empty database, user and password: the fixed "Talvex Test" source and its dsn.sqlite serve.
    // That file is shared by the whole process, so CREATE IF NOT EXISTS and DELETE make the test
    // repeatable.
    auto viaDsn = openOdbc("Talvex Test", "", "", "");
    viaDsn->execute("CREATE TABLE IF NOT EXISTS D (A INTEGER)");
    viaDsn->execute("DELETE FROM D");
    viaDsn->execute("INSERT INTO D VALUES (5)");
    viaDsn.reset();
    EXPECT_TRUE(fs::exists(OdbcFiles::get().dir() / "dsn.sqlite"));
    EXPECT_THROW(conn_->execute("SELECT A FROM D"), DbError);  // the test's own database is another file
}

TEST(OdbcDecimalText, BringsDriverTextToTheScale) {
    struct {
        const char* text;
        int scale;
        const char* digits;
    } cases[] = {{"12.5", 2, "12.50"},   {"-0.125", 2, "-0.13"}, {"0.994", 2, "0.99"}, {"9.995", 2, "10.00"},
                 {"-0.001", 2, "0.00"},  {"007", 0, "7"},        {".5", 1, "0.5"},     {"1e-3", 3, "0.001"},
                 {" 3.10 ", 3, "3.100"}, {"-99.5", 0, "-100"}};
    for (const auto& c : cases)
        EXPECT_EQ(odbc::decimalFromText(c.text, c.scale), (Decimal{c.digits, c.scale})) << c.text;
}

TEST(OdbcConnectionString, BracesValuesThatNeedThem) {
    EXPECT_EQ(odbc::odbcConnectionString("ASA 11.0 Sample", "base", "dba", "p;w}d"),
              "DSN=ASA 11.0 Sample;DatabaseName=base;UID=dba;PWD={p;w}}d};");
    EXPECT_EQ(odbc::odbcConnectionString("ODBCG", "", "", ""), "DSN=ODBCG;");
}

}  // namespace

namespace {

// The connection step writes the data-source values and connects right after, in one process:
// the driver manager must see the file as just written.
TEST_F(OdbcConnectionTest, SeesDataSourcesWrittenAfterEarlierConnections) {
    conn_->execute("CREATE TABLE W (A INTEGER)");
    conn_->execute("INSERT INTO W VALUES (4)");
    OdbcDataSources ds(OdbcFiles::get().dir() / "odbc.ini");
    ds.writeValue("Written Late", "Driver", "TalvexSQLite");
    // The late source points at this test's database file, so reading W through it proves the
    // driver manager reread odbc.ini after earlier connections.
    ds.writeValue("Written Late", "Database", database_);
    auto late = openOdbc("Written Late", "", "dba", "sql");
    auto rs = late->execute("SELECT A FROM W");
    ASSERT_TRUE(rs->next());
    EXPECT_EQ(rs->value(0), Value(4));
}

}  // namespace

namespace {

// What one connection wrote is on disk for the next as soon as execute returns, results included.
TEST_F(OdbcConnectionTest, WorkOutsideTransactionsIsCommittedAtOnce) {
    conn_->execute("CREATE TABLE C (X INTEGER)");
    conn_->execute("INSERT INTO C VALUES (1)");
    auto rs = conn_->execute("SELECT X FROM C");
    ASSERT_TRUE(rs->next());
    auto other = openOdbc(dsn_, "", "dba", "sql");
    // The second connection can write while rs is still open on the first.
    other->execute("INSERT INTO C VALUES (2)");  // not blocked by the reader
    // The open result gives only the single row that was there when it was read.
    EXPECT_FALSE(rs->next());
    rs.reset();
    conn_->execute("INSERT INTO C VALUES (3)");
    auto check = other->execute("SELECT COUNT(*) FROM C");
    ASSERT_TRUE(check->next());
    // The count is 3: rows from both connections are visible once the reader has been released.
    EXPECT_EQ(check->value(0), Value(3));
}

}  // namespace
