// A text runs whole or not at all; errors name the object and the place in the text.
#include "EmbeddedTestSupport.h"

namespace talvex::db::testing {
namespace {

// Each test starts from one committed row, ('001', 1), under a primary key on K, so a second '001'
// or '002' in a batch fails, and reading the table afterwards shows which steps survived.
class Atomicity : public EmbeddedTest {
protected:
    void SetUp() override {
        EmbeddedTest::SetUp();
        run("CREATE TABLE DBA.T (K CHAR(3) NOT NULL PRIMARY KEY, N INTEGER)");
        run("INSERT INTO DBA.T VALUES ('001', 1)");
    }
};

TEST_F(Atomicity, FailingBatchLeavesNothing) {
    // The duplicate '001' comes last, after an insert of '002' and an update of every N that both
    // succeeded, so the single row ('001', 1) read below shows that those earlier steps were
    // undone as well.
    std::string e = errorOf("BEGIN INSERT INTO DBA.T VALUES ('002', 2) UPDATE DBA.T SET N = 9 INSERT INTO DBA.T VALUES ('001', 3) END");
    EXPECT_NE(e.find("Primary key for table 'T' is not unique"), std::string::npos) << e;
    EXPECT_EQ(rows("SELECT K, N FROM T ORDER BY K"), (Rows{{"001", "1"}}));
}

TEST_F(Atomicity, FailingBatchUndoesItsOptionAndTable) {
    // The option set and the table created inside the batch are both undone by the raiserror, and
    // the message returned is the raiserror text alone, with no position added.
    std::string e = errorOf("BEGIN SET OPTION DBA.FIRE_TRIGGERS = 'OFF' CREATE TABLE X (A INTEGER) raiserror 50000 'parou' END");
    EXPECT_EQ(e, "parou");
    EXPECT_EQ(one("SELECT COUNT(*) FROM SYSTABLE WHERE TABLE_NAME = 'X'"), "0");
    EXPECT_EQ(one("SELECT COUNT(*) FROM SYSOPTIONS"), "0");
}

TEST_F(Atomicity, ExplicitTransactionSpansTexts) {
    // Inside an explicit transaction a failing text undoes only its own statement. The count of 3
    // shows that '002' and '003' both stand, and rollback then takes the table back to the one row
    // from SetUp.
    conn_->begin();
    run("INSERT INTO DBA.T VALUES ('002', 2)");
    EXPECT_FALSE(errorOf("INSERT INTO DBA.T VALUES ('002', 2)").empty());
    run("INSERT INTO DBA.T VALUES ('003', 3)");
    EXPECT_EQ(one("SELECT COUNT(*) FROM T"), "3");  // the failed text alone is undone
    conn_->rollback();
    EXPECT_EQ(one("SELECT COUNT(*) FROM T"), "1");
    // A second transaction, committed, leaves the connection outside any transaction and keeps its
    // update.
    conn_->begin();
    run("UPDATE T SET N = 5");
    conn_->commit();
    EXPECT_FALSE(conn_->inTransaction());
    EXPECT_EQ(one("SELECT N FROM T"), "5");
}

TEST_F(Atomicity, TransactionStatementsOnTheirOwn) {
    // BEGIN TRANSACTION sent as a text of its own leaves the connection in a transaction across
    // later texts, and ROLLBACK sent the same way undoes the DELETE.
    run("BEGIN TRANSACTION");
    EXPECT_TRUE(conn_->inTransaction());
    run("DELETE FROM T");
    run("ROLLBACK");
    EXPECT_EQ(one("SELECT COUNT(*) FROM T"), "1");
}

// A text that cannot be read, sent twice, fails twice: the second time never runs the text before it.
TEST_F(Atomicity, UnreadableTextSentAgainFailsAgain) {
    for (const char* unreadable : {"INSERT INTO DBA.T VALUES ('009", "SELECT 1 /* no end", "SELECT \"no end"}) {
        SCOPED_TRACE(unreadable);
        // Each pass adds 1 to N before the two failing sends, so three strings take N from 1 to 4,
        // the value the check after the loop reads. Any extra run of this UPDATE would leave N
        // above 4.
        run("UPDATE DBA.T SET N = N + 1");
        const std::string first = errorOf(unreadable);
        EXPECT_FALSE(first.empty());
        EXPECT_EQ(errorOf(unreadable), first);
    }
    EXPECT_EQ(rows("SELECT K, N FROM T"), (Rows{{"001", "4"}}));
}

struct ErrorCase {
    const char* name;
    const char* batch;
    const char* expected;  // pieces the message holds, separated by '|'
};
// Test names show the case's name, not its bytes.
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

// Errors reuses Atomicity's SetUp, so every case runs against the single row ('001', 1).
class Errors : public Atomicity, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(Errors, MessageNamesObjectAndPosition) {
    const ErrorCase& c = GetParam();
    std::string e = errorOf(c.batch);
    ASSERT_FALSE(e.empty()) << c.batch;
    std::string expected = c.expected;
    std::size_t start = 0;
    while (start <= expected.size()) {
        std::size_t bar = expected.find('|', start);
        std::string piece = expected.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
        EXPECT_NE(e.find(piece), std::string::npos) << "'" << piece << "' not in: " << e;
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    // Every case, including those that inserted '002' before failing, must leave the table as
    // SetUp made it.
    EXPECT_EQ(rows("SELECT K, N FROM T"), (Rows{{"001", "1"}}));
}

// Positions count lines and columns from 1 and point at the start of the offending name as
// written, qualifier included. In UnknownTable, column 16 of " SELECT * FROM DBA.NAO_HA" is the
// 'D' of "DBA". In KeyViolation, column 37 is where the second INSERT begins.
const ErrorCase kErrors[] = {
    {"UnknownTable", "BEGIN\n INSERT INTO DBA.T VALUES ('002', 2)\n SELECT * FROM DBA.NAO_HA\nEND", "Table 'NAO_HA' not found|line 3, column 16"},
    {"UnknownInsertTable", "BEGIN\n INSERT INTO DBA.T VALUES ('002', 2)\n INSERT INTO DBA.NAO_HA VALUES (1)\nEND", "Table 'NAO_HA' not found|line 3, column 14"},
    {"UnknownUpdateTable", "BEGIN\n INSERT INTO DBA.T VALUES ('002', 2)\n UPDATE  DBA.NAO_HA SET N = 1\nEND", "Table 'NAO_HA' not found|line 3, column 10"},
    {"UnknownColumn", "UPDATE DBA.T SET N = 2 WHERE NADA = 1", "Column 'NADA' not found|line 1, column 30"},
    {"UnknownInsertColumn", "INSERT INTO DBA.T (K, NADA) VALUES ('009', 1)", "Column 'NADA' not found in table 'T'"},
    {"UnknownProcedure", "EXECUTE DBA.NENHUM", "Procedure 'NENHUM' not found"},
    {"UnknownFunction", "SELECT NENHUMA(1)", "Function 'NENHUMA' not found|line 1, column 8"},
    {"KeyViolation", "INSERT INTO DBA.T VALUES ('002', 2) INSERT INTO DBA.T VALUES ('002', 3)", "Primary key for table 'T' is not unique|line 1, column 37"},
    {"NotNull", "INSERT INTO DBA.T (N) VALUES (5)", "Column 'K' in table 'T' cannot be NULL"},
    {"ConversionNumber", "BEGIN INSERT INTO DBA.T VALUES ('002', 2) INSERT INTO DBA.T VALUES ('003', 'abc') END", "Cannot convert 'abc' to an integer"},
    {"ConversionDate", "SELECT CAST('2024/13/45' AS DATE)", "Cannot convert '2024/13/45' to a date"},
    {"UnknownVariable", "BEGIN INSERT INTO DBA.T VALUES ('002', 2) SET @NADA = 1 END", "Variable '@NADA' not found"},
    {"SyntaxError", "BEGIN INSERT INTO DBA.T VALUES ('002', 2) SELEC 1 END", "Statement 'SELEC' is not supported|line 1, column 43"},
    {"UnsupportedConstruct", "SELECT K FROM T WHERE N > ALL (SELECT 1)", "Quantified comparisons are not supported|line 1, column 27"},
    {"UnterminatedString", "SELECT 'abc", "Unterminated string|line 1, column 8"},
    {"DivisionByZero", "BEGIN INSERT INTO DBA.T VALUES ('002', 2) SELECT 1 / 0 END", "Division by zero"},
};

// The name generator turns each case's name into the last part of the test name, so case names
// must stay letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Embedded, Errors, ::testing::ValuesIn(kErrors),
                         [](const ::testing::TestParamInfo<ErrorCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace talvex::db::testing
