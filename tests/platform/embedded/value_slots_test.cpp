// A value standing alone in a VALUES list or an UPDATE ... SET is a slot: texts that differ only in
// which of their values are texts, numbers or NULL share one parse, and each value is converted by
// its column's type as it would be in a text parsed for it alone. The parsed texts are kept within a
// budget of bytes.
#include "EmbeddedTestSupport.h"

namespace talvex::db::testing {
namespace {

const char* kTabela =
    "CREATE TABLE S (K INTEGER NOT NULL PRIMARY KEY, I INTEGER, N NUMERIC(15,2), F DOUBLE, C CHAR(4), V LONG VARCHAR, "
    "D DATE, TS TIMESTAMP)";

struct SlotCase {
    const char* name;
    const char* column;
    const char* value;     // as written in the text
    const char* expected;  // as read back, or "!" and the start of the error
};
void PrintTo(const SlotCase& c, std::ostream* os) { *os << c.name; }

class ValueSlot : public EmbeddedTest, public ::testing::WithParamInterface<SlotCase> {
protected:
    void SetUp() override {
        EmbeddedTest::SetUp();
        run(kTabela);
    }
    std::string insert(int k, const std::string& value) {
        return "INSERT INTO S (K, " + std::string(GetParam().column) + ") VALUES (" + std::to_string(k) + ", " + value + ")";
    }
    std::string update(int k, const std::string& value) {
        return "UPDATE S SET " + std::string(GetParam().column) + " = " + value + " WHERE K = " + std::to_string(k);
    }
    // What the column holds for row k after the text, or the error the text raised.
    std::string outcome(const std::string& text, int k) {
        const std::string e = errorOf(text);
        if (!e.empty()) return "!" + e;
        return one("SELECT " + std::string(GetParam().column) + " FROM S WHERE K = " + std::to_string(k));
    }
    void expect(const std::string& got, const char* why) {
        const SlotCase& c = GetParam();
        if (c.expected[0] == '!') EXPECT_TRUE(got.starts_with(c.expected)) << why << ": " << got;
        else EXPECT_EQ(got, c.expected) << why;
    }
};

// A value in parentheses is a literal of its own kind, translated for it as before slots existed.
// Sent alone, as a slot, it gives the same, also after the same shape has carried a text, a whole
// number, a negative decimal and NULL into the column; and then without a parse of its own.
TEST_P(ValueSlot, ConvertedByItsColumnWhateverTheShapeCarriedBefore) {
    const SlotCase& c = GetParam();
    expect(outcome(insert(1, "(" + std::string(c.value) + ")"), 1), "literal of its kind");
    expect(outcome(insert(2, c.value), 2), "slot");
    run("INSERT INTO S (K) VALUES (3)");
    for (const char* other : {"'2024/01/02'", "7", "-7.5", "NULL", "'x'"}) {
        errorOf(insert(100, other));
        run("DELETE FROM S WHERE K = 100");
        errorOf(update(3, other));
    }
    const auto parses = conn_->cacheStats().parses;
    expect(outcome(insert(4, c.value), 4), "insert after other kinds");
    expect(outcome(update(3, c.value), 3), "update after other kinds");
    EXPECT_EQ(conn_->cacheStats().parses, parses);
}

const SlotCase kSlotCases[] = {
    {"TextIntoDate", "D", "'2024/03/05'", "2024-03-05"},
    {"TimestampTextIntoDateKeepsTheDay", "D", "'2024-05-06 10:00:00'", "2024-05-06"},
    {"TextIntoTimestamp", "TS", "'2024/03/05 14:07:09'", "2024-03-05 14:07:09"},
    {"DateTextIntoTimestampIsMidnight", "TS", "'2024-05-06'", "2024-05-06 00:00:00"},
    {"NoDateIntoDate", "D", "'x'", "!Cannot convert 'x' to a date"},
    {"NullIntoDate", "D", "NULL", "NULL"},
    {"DecimalIntoIntegerDropsTheFraction", "I", "12.7", "12"},
    {"NegativeDecimalIntoInteger", "I", "-12.7", "-12"},
    {"DecimalTextIntoInteger", "I", "'12.7'", "12"},
    {"NegativeWholeNumber", "I", "-5", "-5"},
    {"NoNumberIntoInteger", "I", "'abc'", "!Cannot convert 'abc' to an integer"},
    {"TooLargeForAnInteger", "I", "99999999999999999999", "!Cannot convert"},
    {"NullIntoInteger", "I", "NULL", "NULL"},
    {"TextIntoNumericRounds", "N", "'12.345'", "12.35"},
    {"NumberIntoNumericRounds", "N", "12.345", "12.35"},
    {"NegativeIntoNumericRoundsAwayFromZero", "N", "-0.005", "-0.01"},
    {"EmptyTextIntoNumeric", "N", "''", "!Cannot convert '' to a numeric"},
    {"TextIntoDouble", "F", "'2.25'", "2.25"},
    {"NegativeIntoDouble", "F", "-3", "-3"},
    {"TextThatFits", "C", "'abcd'", "abcd"},
    {"TextTooLong", "C", "'abcde'", "!Right truncation of string data for column 'C'"},
    {"NumberIntoText", "C", "12.5", "12.5"},
    {"TheTextNull", "C", "'NULL'", "NULL"},
    {"NullIntoText", "V", "NULL", "NULL"},
    {"LongText", "V", "'uma observação com apóstrofo '' e barra \\\\'", "uma observação com apóstrofo ' e barra \\"},
};

INSTANTIATE_TEST_SUITE_P(Embedded, ValueSlot, ::testing::ValuesIn(kSlotCases),
                         [](const ::testing::TestParamInfo<SlotCase>& i) { return std::string(i.param.name); });

// The text 'NULL' and NULL itself stay apart in one shape.
TEST_F(EmbeddedTest, TheTextNullIsNoNull) {
    run(kTabela);
    run("INSERT INTO S (K, C) VALUES (1, 'NULL')");
    run("INSERT INTO S (K, C) VALUES (2, NULL)");
    EXPECT_EQ(rows("SELECT K FROM S WHERE C IS NULL"), (Rows{{"2"}}));
    EXPECT_EQ(rows("SELECT K FROM S WHERE C = 'NULL'"), (Rows{{"1"}}));
}

// Where a value first looked alone but the text reads it otherwise (a variable set after an
// INSERT ... ON EXISTING UPDATE), its kind still decides which parse serves.
TEST_F(EmbeddedTest, AValueThatIsNoSlotKeepsItsKind) {
    run(kTabela);
    auto texto = [](const std::string& v) {
        return "BEGIN DECLARE X VARCHAR(10); INSERT INTO S (K, C) ON EXISTING UPDATE VALUES (1, 'a'); SET X = " + v +
               "; SELECT ISNULL(X, 'nulo') || '|' || LENGTH(X) END";
    };
    EXPECT_EQ(one(texto("12.50")), "12.5|4");
    auto parses = conn_->cacheStats().parses;
    EXPECT_EQ(one(texto("7.25")), "7.25|4");
    EXPECT_EQ(conn_->cacheStats().parses, parses);
    EXPECT_EQ(one(texto("'ab'")), "ab|2");
    EXPECT_EQ(conn_->cacheStats().parses, parses + 1);
    EXPECT_EQ(one(texto("NULL")), "nulo|");
    EXPECT_EQ(one(texto("-3")), "-3|2");
    EXPECT_EQ(conn_->cacheStats().parses, parses + 3);
}

// Texts of ever new shapes (here lists of growing length) stay within the budget: the least recently
// used go first, their SQLite statements finalized, and a shape in steady use stays parsed.
TEST_F(EmbeddedTest, ParsedTextsStayWithinTheirBudget) {
    run(kTabela);
    run("INSERT INTO S (K, C) VALUES (1, 'a')");
    constexpr std::size_t kBudget = 1 << 20;
    conn_->setCacheBudget(kBudget);
    const std::string usado = "UPDATE S SET C = 'b' WHERE K = 1";
    run(usado);
    std::size_t statements = 0;
    for (int i = 1; i <= 400; ++i) {
        std::string lista = "1";
        for (int j = 0; j < i; ++j) lista += ",1";
        run("UPDATE S SET N = " + std::to_string(i) + " WHERE K IN (" + lista + ") AND I IS NULL");
        // a result of no declared type: its translation learns the result's shape as it reads it
        EXPECT_EQ(one("SELECT K + 1, 'x' || C FROM S WHERE K IN (" + lista + ")"), "2");
        const auto antes = conn_->cacheStats().parses;
        run(usado);
        EXPECT_EQ(conn_->cacheStats().parses, antes) << "the shape in use was dropped at text " << i;
        const auto stats = conn_->cacheStats();
        ASSERT_LE(stats.bytes, kBudget) << "at text " << i;
        statements = std::max(statements, stats.statements);
    }
    EXPECT_LT(statements, 100u);  // 400 shapes ran: the dropped ones took their statements along
    EXPECT_EQ(one("SELECT C || N FROM S"), "b400.00");
}


// Batches of ever new layouts (one row more each time) parse only the statements no text held
// before, and each statement they share with another text runs the one prepared statement: a
// copier's order batches have hundreds of layouts and a few statements between them. Each row still
// gets its own values.
TEST_F(EmbeddedTest, BatchesOfNewLayoutsRunThePreparedStatementsTheyShare) {
    run(kTabela);
    const auto antes = conn_->cacheStats();
    int linhas = 0;
    for (int n = 1; n <= 40; ++n) {
        std::string lote = "BEGIN ";
        for (int i = 0; i < n; ++i, ++linhas)
            lote += "INSERT INTO S (K, C, N) VALUES (" + std::to_string(n * 100 + i) + ", 'c" + std::to_string(i % 10) +
                    "', " + std::to_string(n) + "." + std::to_string(i % 100) + ") ";
        run(lote + "END");
    }
    const auto depois = conn_->cacheStats();
    EXPECT_LE(depois.parses - antes.parses, 2u);  // the insert before END, and before another: 40 texts
    EXPECT_LE(depois.translations - antes.translations, 2u);  // one row at a time: 820
    EXPECT_LE(depois.prepares - antes.prepares, 2u);
    EXPECT_EQ(one("SELECT COUNT(*) FROM S"), std::to_string(linhas));
    EXPECT_EQ(rows("SELECT K, C, N FROM S WHERE K IN (100, 4039, 2017) ORDER BY K"),
              (Rows{{"100", "c0", "1.00"}, {"2017", "c7", "20.17"}, {"4039", "c9", "40.39"}}));
}


// The same with the values bound by position ("?"), each statement's from its own place in the
// text, and with a variable the statement reads: declared of another type, it is read otherwise.
TEST_F(EmbeddedTest, AStatementSharedByTextsTakesItsOwnValuesAndReadsItsVariablesAsDeclared) {
    run(kTabela);
    const auto antes = conn_->cacheStats();
    for (int n = 1; n <= 20; ++n) {
        // the first insert's values are not the text's first
        std::string lote = "BEGIN UPDATE S SET I = ? WHERE K = -1 ";
        std::vector<Binding> valores{{"", Value(static_cast<std::int64_t>(n))}};
        for (int i = 0; i < n; ++i) {
            lote += "INSERT INTO S (K, C, D) VALUES (?, ?, ?) ";
            valores.push_back({"", Value(static_cast<std::int64_t>(n * 100 + i))});
            valores.push_back({"", Value(std::string("b") + std::to_string(i % 10))});
            valores.push_back({"", Value(Date{2024, 3, 1 + i})});
        }
        conn_->execute(lote + "END", valores);
    }
    EXPECT_LE(conn_->cacheStats().translations - antes.translations, 4u);
    EXPECT_EQ(rows("SELECT K, C, D FROM S WHERE K IN (100, 1007, 2019) ORDER BY K"),
              (Rows{{"100", "b0", "2024-03-01"}, {"1007", "b7", "2024-03-08"}, {"2019", "b9", "2024-03-20"}}));

    // a text longer than its column is refused: a CHAR(4) never is one, a VARCHAR(20) may be
    run("BEGIN DECLARE @X CHAR(4) SET @X = 'abcd' INSERT INTO S (K, C) VALUES (1, @X) END");
    EXPECT_THROW(run("BEGIN DECLARE @X VARCHAR(20) SET @X = 'abcdefgh' INSERT INTO S (K, C) VALUES (2, @X) END"), DbError);
    EXPECT_EQ(rows("SELECT K, C FROM S WHERE K IN (1, 2) ORDER BY K"), (Rows{{"1", "abcd"}}));
    // a literal that shaped the statement's parse is part of it
    run("BEGIN UPDATE S SET C = CAST('wxyz' AS CHAR(2)) WHERE K = 1 END");
    run("BEGIN UPDATE S SET C = CAST('wxyz' AS CHAR(3)) WHERE K = 1 UPDATE S SET I = 1 WHERE K = 1 END");
    EXPECT_EQ(one("SELECT C FROM S WHERE K = 1"), "wxy");
}

}  // namespace
}  // namespace talvex::db::testing
