// NUMERIC columns keep the digits written into them, also beyond the 15 a double holds.
#include "EmbeddedTestSupport.h"

namespace talvex::db::testing {
namespace {

class NumericDigits : public EmbeddedTest {
protected:
    void SetUp() override {
        EmbeddedTest::SetUp();
        run("CREATE TABLE DBA.N (ID INTEGER NOT NULL, N6 NUMERIC(20,6), N2 NUMERIC(15,2), N0 NUMERIC(20,0), "
            "PRIMARY KEY (ID))");
    }
};

TEST_F(NumericDigits, WrittenAsLiteralsReadBackExactly) {
    const struct {
        const char* column;
        const char* literal;
        const char* expected;
    } cases[] = {
        {"N6", "12345678901234.123456", "12345678901234.123456"},
        {"N6", "-12345678901234.123456", "-12345678901234.123456"},
        {"N6", "'12345678901234.1234565'", "12345678901234.123457"},
        {"N6", "-0.000001", "-0.000001"},
        {"N2", "9999999999999.99", "9999999999999.99"},
        {"N2", "-9999999999999.99", "-9999999999999.99"},
        {"N2", "1.005", "1.01"},
        {"N2", "12345678901.234", "12345678901.23"},
        {"N2", "0.125", "0.13"},
        {"N0", "12345678901234567890", "12345678901234567890"},
        {"N0", "1234567890123456789", "1234567890123456789"},
    };
    int id = 0;
    for (const auto& c : cases) {
        ++id;
        run("INSERT INTO DBA.N (ID, " + std::string(c.column) + ") VALUES (" + std::to_string(id) + ", " + c.literal + ")");
        EXPECT_EQ(one("SELECT " + std::string(c.column) + " FROM DBA.N WHERE ID = " + std::to_string(id)), c.expected)
            << c.column << " " << c.literal;
        run("UPDATE DBA.N SET " + std::string(c.column) + " = " + c.literal + " WHERE ID = " + std::to_string(id));
        EXPECT_EQ(one("SELECT " + std::string(c.column) + " FROM DBA.N WHERE ID = " + std::to_string(id)), c.expected)
            << "UPDATE " << c.column << " " << c.literal;
    }
}

// Digits beyond a double's are kept as such: arithmetic uses their nearest double.
TEST_F(NumericDigits, LongDigitsStillCount) {
    run("INSERT INTO DBA.N (ID, N6) VALUES (1, 12345678901234.123456)");
    run("INSERT INTO DBA.N (ID, N6) VALUES (2, 1.5)");
    EXPECT_EQ(one("SELECT CAST(N6 AS VARCHAR(30)) FROM DBA.N WHERE ID = 1"), "12345678901234.123456");
    EXPECT_EQ(one("SELECT CAST(N6 + 1 AS NUMERIC(20,2)) FROM DBA.N WHERE ID = 1"), "12345678901235.12");
    EXPECT_EQ(one("SELECT CAST(SUM(N6) AS NUMERIC(20,1)) FROM DBA.N"), "12345678901235.6");
}

}  // namespace
}  // namespace talvex::db::testing
