// The meanings the system's results depend on: comparisons, literals, dates, decimals, concatenation.
#include <sqlite3.h>

#include "EmbeddedTestSupport.h"

namespace talvex::db::testing {
namespace {

// One single-value check: a name used as the test's name, the query, and the text the first result
// value must equal.
struct ValueCase {
    const char* name;
    const char* query;
    const char* expected;
};
// Test names show the case's name, not its bytes.
void PrintTo(const ValueCase& c, std::ostream* os) { *os << c.name; }

// Table S gets two rows chosen for contrast. Row 1 has an accented name, a slash date and a
// whole-second timestamp. Row 2 has a trailing blank in 'ana ', a dash date and a fractional
// timestamp.
class Semantics : public EmbeddedTest, public ::testing::WithParamInterface<ValueCase> {
protected:
    void SetUp() override {
        EmbeddedTest::SetUp();
        run("CREATE TABLE DBA.S (ID INTEGER NOT NULL, MES CHAR(2), FORNECEDOR CHAR(6), NOME VARCHAR(30), "
            "VALOR NUMERIC(15,2), PRECO NUMERIC(12,3), DATA DATE, MOMENTO TIMESTAMP, PRIMARY KEY (ID))");
        run("INSERT INTO DBA.S VALUES (1, '03', '000123', 'José da Silva', 0.1, 1.005, '2024/03/05', '2024/03/05 14:07:09')");
        run("INSERT INTO DBA.S VALUES (2, '12', '000200', 'ana ', 0.2, 2, '2024-12-31', '2024-12-31 23:59:59.250000')");
    }
};

TEST_P(Semantics, Value) {
    const ValueCase& c = GetParam();
    EXPECT_EQ(one(c.query), c.expected) << c.query;
}

// Text compares ignore case, accented letters included, but trailing blanks count: 'ana' misses
// 'ana ' while 'ANA ' matches. Text against a number compares numerically, so '000123' equals 123.
// NUMERIC rounds to its scale: 12.345 gives 12.35 and 1.005 gives 1.01.
const ValueCase kSemantics[] = {
    {"TextCompareIgnoresCase", "SELECT ID FROM S WHERE NOME = 'JOSÉ DA SILVA'", "1"},
    {"AccentedCaseFolds", "SELECT COUNT(*) FROM S WHERE UPPER(NOME) = 'JOSÉ DA SILVA' AND NOME LIKE 'jos%'", "1"},
    {"LikeFoldsAccentedCase", "SELECT COUNT(*) FROM S WHERE NOME LIKE '%JOSÉ%' AND NOME LIKE 'j_sé da%' AND NOME NOT LIKE 'x%'", "1"},
    {"LikeEscape", "SELECT CASE WHEN '10%' LIKE '10!%' ESCAPE '!' AND '100' NOT LIKE '10!%' ESCAPE '!' THEN 'ok' END", "ok"},
    {"TrailingBlanksSignificant", "SELECT COUNT(*) FROM S WHERE NOME = 'ana'", "0"},
    {"TrailingBlanksKept", "SELECT COUNT(*) FROM S WHERE NOME = 'ANA '", "1"},
    {"TextColumnAgainstNumber", "SELECT ID FROM S WHERE MES = 3", "1"},
    {"ZeroPaddedCodeAgainstNumber", "SELECT ID FROM S WHERE FORNECEDOR = 123", "1"},
    {"QuotedNumberIntoNumericColumn", "BEGIN INSERT INTO S (ID, VALOR) VALUES ('7', '12.345') SELECT VALOR FROM S WHERE ID = 7 END", "12.35"},
    {"NumericKeepsScale", "SELECT VALOR FROM S WHERE ID = 1", "0.10"},
    {"NumericSumExact", "SELECT SUM(VALOR) FROM S", "0.30"},
    {"NumericThreeDecimals", "SELECT PRECO FROM S WHERE ID = 2", "2.000"},
    {"ProductScale", "SELECT VALOR * 3 FROM S WHERE ID = 1", "0.30"},
    {"CastVarcharTruncates", "SELECT CAST(NOME AS VARCHAR(4)) FROM S WHERE ID = 1", "José"},
    {"CastNumericRounds", "SELECT CAST(PRECO AS NUMERIC(10,2)) FROM S WHERE ID = 1", "1.01"},
    {"CastNumberToText", "SELECT CAST(VALOR AS VARCHAR(10)) FROM S WHERE ID = 2", "0.20"},
    {"DoubledApostrophe", "SELECT 'D''AVILA'", "D'AVILA"},
    {"BackslashBackslash", "SELECT '\\\\\\srv\\pasta'", "\\\\srv\\pasta"},
    {"BackslashNewline", "SELECT LENGTH('a\\nb')", "3"},
    {"BackslashHex", "SELECT '\\x41\\x42'", "AB"},
    {"DateLiteralSlashes", "SELECT ID FROM S WHERE DATA = '2024/03/05'", "1"},
    {"DateLiteralDashes", "SELECT ID FROM S WHERE DATA = '2024-12-31'", "2"},
    {"DateBetween", "SELECT COUNT(*) FROM S WHERE DATA BETWEEN '2024/03/01' AND '2024/03/31'", "1"},
    {"DateOrdering", "SELECT MAX(DATA) FROM S", "2024-12-31"},
    {"TimestampLiteral", "SELECT ID FROM S WHERE MOMENTO = '2024/03/05 14:07:09'", "1"},
    {"TimestampFraction", "SELECT MOMENTO FROM S WHERE ID = 2", "2024-12-31 23:59:59.250000"},
    {"TimestampNoFraction", "SELECT MOMENTO FROM S WHERE ID = 1", "2024-03-05 14:07:09"},
    {"DateOfTimestamp", "SELECT ID FROM S WHERE DATE(MOMENTO) = '2024/12/31'", "2"},
    {"TimestampAgainstDate", "SELECT COUNT(*) FROM S WHERE MOMENTO >= '2024/03/05' AND MOMENTO < '2024/03/06'", "1"},
    {"DateIntoDateDropsTime", "BEGIN INSERT INTO S (ID, DATA) VALUES (9, '2024/05/06 10:00:00') SELECT DATA FROM S WHERE ID = 9 END", "2024-05-06"},
    {"BarsNullAsEmpty", "SELECT 'a' || NULL || 'b'", "ab"},
    {"BarsAllNull", "SELECT NULL || NULL", ""},
    {"PlusTextsConcatenate", "SELECT '123' + '456'", "123456"},
    {"PlusNumbersAdd", "SELECT 123 + 456", "579"},
    {"PlusTextAndNumberAdds", "SELECT MES + 1 FROM S WHERE ID = 1", "4"},
    {"PlusWithNullIsNull", "SELECT ISNULL('x' + NULL, 'null')", "null"},
    {"PlusColumnsConcatenate", "SELECT MES + '/' + FORNECEDOR FROM S WHERE ID = 1", "03/000123"},
    {"DivisionOfWholeNumbersIsWhole", "SELECT STRING(7 / 2, '|', -7 / 2, '|', ID / 2, '|', 30 / 365) FROM S WHERE ID = 1", "3|-3|0|0"},
    {"DivisionWithADecimalIsNot", "SELECT STRING(7.0 / 2, '|', 7 / 2.0, '|', VALOR / 4) FROM S WHERE ID = 2", "3.500000|3.500000|0.050000"},
    {"CharBehavesAsVarchar", "BEGIN INSERT INTO S (ID, MES) VALUES (10, '1') SELECT LENGTH(MES) FROM S WHERE ID = 10 END", "1"},
};

// Each instance is named after its case, for example Embedded/Semantics.Value/NumericSumExact.
// Names must therefore stay unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Embedded, Semantics, ::testing::ValuesIn(kSemantics),
                         [](const ::testing::TestParamInfo<ValueCase>& i) { return std::string(i.param.name); });

// An over-long literal or variable into a column is an error by default. Extra trailing blanks are
// dropped without error: 'ab   ' into CHAR(3) keeps 'ab ', length 3. A subquery returning no row
// sets V to NULL, and comparing C with a longer literal is no error. With STRING_RTRUNCATION off,
// values are silently cut to the column length.
TEST_F(EmbeddedTest, TextLongerThanItsColumn) {
    run("CREATE TABLE L (K INTEGER NOT NULL PRIMARY KEY, C CHAR(3), V VARCHAR(5))");
    std::string e = errorOf("INSERT INTO L VALUES (1, 'abcd', 'x')");
    EXPECT_NE(e.find("Right truncation of string data for column 'C'"), std::string::npos) << e;
    e = errorOf("BEGIN DECLARE @S VARCHAR(20) SET @S = 'abcdef' INSERT INTO L (K, V) VALUES (2, @S) END");
    EXPECT_NE(e.find("Right truncation of string data for column 'V'"), std::string::npos) << e;
    run("INSERT INTO L VALUES (3, 'ab   ', 'x') UPDATE L SET V = (SELECT 'ok' FROM L WHERE C = 'abcdefgh') WHERE K = 3");
    EXPECT_EQ(rows("SELECT C, LENGTH(C), V FROM L"), (Rows{{"ab ", "3", "NULL"}}));
    run("SET OPTION STRING_RTRUNCATION = 'OFF'");
    run("INSERT INTO L VALUES (4, 'abcd', 'vwxyz12')");
    EXPECT_EQ(rows("SELECT C, V FROM L WHERE K = 4"), (Rows{{"abc", "vwxyz"}}));
}

TEST_F(EmbeddedTest, TextThatIsNoNumberWhereANumberIsWanted) {
    run("CREATE TABLE F (K INTEGER NOT NULL PRIMARY KEY, COD CHAR(6))");
    run("INSERT INTO F VALUES (1, '123-A')");
    // Comparison, IN, BETWEEN, addition and SUM all must raise the conversion error naming the
    // offending text.
    for (const char* q : {"SELECT K FROM F WHERE COD = 123", "SELECT K FROM F WHERE 0 = COD", "SELECT COD + 1 FROM F",
                          "SELECT K FROM F WHERE COD IN (123, 5)", "SELECT K FROM F WHERE COD BETWEEN 100 AND 200",
                          "SELECT SUM(COD) FROM F"}) {
        std::string e = errorOf(q);
        EXPECT_NE(e.find("Cannot convert '123-A' to a numeric"), std::string::npos) << q << ": " << e;
    }
}

// Not only columns: a computed text groups, counts and finds its maximum without regard to case too.
TEST_F(EmbeddedTest, ComputedTextsAggregateWithoutCase) {
    run("CREATE TABLE G (K INTEGER NOT NULL PRIMARY KEY, V VARCHAR(10))");
    run("INSERT INTO G VALUES (1, 'abc') INSERT INTO G VALUES (2, 'ABD') INSERT INTO G VALUES (3, 'ABD')");
    // Ignoring case, 'ABD' sorts above 'abc', and UPPER leaves two distinct values. After 'Abd'
    // replaces one 'ABD', that pair still counts as one value. LEFT(V, 2) puts all three rows in
    // one group.
    EXPECT_EQ(rows("SELECT MAX(V || ''), MIN(TRIM(V)), COUNT(DISTINCT UPPER(V)), COUNT(DISTINCT V || '') FROM G"),
              (Rows{{"ABD", "abc", "2", "2"}}));
    run("UPDATE G SET V = 'Abd' WHERE K = 3");
    EXPECT_EQ(rows("SELECT MAX(V || ''), COUNT(DISTINCT V || '') FROM G"), (Rows{{"ABD", "2"}}));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM G GROUP BY LEFT(V, 2)"), (Rows{{"3"}}));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM (SELECT V || '' AS W FROM G GROUP BY V || '') X"), (Rows{{"2"}}));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM (SELECT DISTINCT V || '' AS W FROM G) X"), (Rows{{"2"}}));
}

// Dates meet texts and time stamps held in other columns, not only literals.
TEST_F(EmbeddedTest, DatesAgainstOtherColumns) {
    run("CREATE TABLE DT (C VARCHAR(20), D DATE, TS TIMESTAMP)");
    run("INSERT INTO DT VALUES ('2024/03/05', '2024-03-05', '2024-03-05 00:00:00')");
    // The text column, the date and the midnight timestamp must all compare as equal days.
    for (const char* q : {"SELECT COUNT(*) FROM DT WHERE D = C", "SELECT COUNT(*) FROM DT WHERE C = TS",
                          "SELECT COUNT(*) FROM DT WHERE TS BETWEEN D AND D", "SELECT COUNT(*) FROM DT WHERE D = TS"})
        EXPECT_EQ(one(q), "1") << q;
}

// A column of no declared type (a table written by another program) takes its type from each run's first
// row, though the text runs the same statement.
TEST_F(EmbeddedTest, UntypedColumnTypedByEachRunsFirstRow) {
    // The connection is dropped so sqlite can open the same file directly. It writes a column A
    // with no declared type, holding an integer, a text and a real. reconnect then reopens the
    // file.
    conn_.reset();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2((dir_ / "test.db").string().c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, "CREATE TABLE X (K TEXT PRIMARY KEY, A); INSERT INTO X VALUES ('1', 5), ('2', 'y'), ('3', 2.5)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    reconnect();
    struct Case {
        const char* key;
        FieldType type;
        Value value;
    };
    // Key '4' has no row, so the column reports Text and returns no row. Key '1' is repeated last
    // to show the type is not fixed by an earlier run.
    for (const Case& c : {Case{"1", FieldType::Integer, Value(std::int64_t{5})}, Case{"2", FieldType::Text, Value(std::string("y"))},
                          Case{"4", FieldType::Text, Value()}, Case{"3", FieldType::Decimal, Value(2.5)},
                          Case{"1", FieldType::Integer, Value(std::int64_t{5})}}) {
        SCOPED_TRACE(c.key);
        auto rs = conn_->execute(std::string("SELECT A AS V FROM X WHERE K = '") + c.key + "'");
        ASSERT_TRUE(rs);
        ASSERT_EQ(rs->columns().size(), 1u);
        EXPECT_EQ(rs->columns()[0].name, "V");
        EXPECT_EQ(rs->columns()[0].type, c.type);
        EXPECT_EQ(rs->next(), !c.value.isNull());
        if (!c.value.isNull()) {
            EXPECT_EQ(rs->value(0), c.value);
        }
    }
    // The five texts differ only in the key literal and together are expected to count as one
    // parse.
    EXPECT_EQ(conn_->cacheStats().parses, 1u);
}

TEST_F(EmbeddedTest, NumericReadBackAsExactDecimal) {
    run("CREATE TABLE M (V NUMERIC(15,2))");
    run("INSERT INTO M VALUES (0.1) INSERT INTO M VALUES (0.2)");
    auto rs = conn_->execute("SELECT SUM(V) FROM M");
    ASSERT_TRUE(rs && rs->next());
    // SUM of NUMERIC values comes back as an exact Decimal of scale 2, 0.30, not a binary floating
    // sum.
    EXPECT_EQ(rs->value(0), Value(Decimal{"0.30", 2}));
}

}  // namespace
}  // namespace talvex::db::testing
