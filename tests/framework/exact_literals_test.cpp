// Values inlined by Parametros reach the embedded engine's tables exactly: each written through an
// INSERT text and read back equal.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/SqlLiterals.h"
#include "platform/db/embedded/EmbeddedConnection.h"
#include "platform/rtl/DateTime.h"
#include "support/TempDir.h"

using namespace talvex;
using db::Date;
using db::Decimal;
using db::TimeOfDay;
using db::Timestamp;
using db::Value;

namespace talvex::db {
// Failures show the value's text, not its bytes.
void PrintTo(const Value& v, std::ostream* os) { *os << (v.isNull() ? "NULL" : "<" + v.toText() + ">"); }
}  // namespace talvex::db

namespace {

class ExactLiterals : public ::testing::Test {
protected:
    void SetUp() override {
        conn = std::make_unique<db::EmbeddedConnection>(tmp / "exato.db", "DBA");
        conn->execute(
            "CREATE TABLE DBA.V (ID INTEGER NOT NULL, CH CHAR(80), VC VARCHAR(80), LV LONG VARCHAR, I INTEGER, "
            "BI BIGINT, N6 NUMERIC(20,6), N2 NUMERIC(15,2), DB DOUBLE, DT DATE, TS TIMESTAMP, TM TIME, "
            "PRIMARY KEY (ID))");
    }
    // Writes the value with `set` through an inlined INSERT and reads the column back.
    Value roundTrip(const std::string& column, const std::function<void(db::Param&)>& set) {
        ++id;
        db::SqlText q;
        q.Add("INSERT INTO DBA.V (ID, " + column + ")");
        q.Add("VALUES (:ID, :VALOR)");
        q.ParamByName("ID").setAsInteger(id);
        set(q.ParamByName("VALOR"));
        Parametros(q);
        EXPECT_EQ(q.ParamCount(), 0u);
        conn->execute(q.Text());
        auto rs = conn->execute("SELECT " + column + " FROM DBA.V WHERE ID = " + std::to_string(id));
        if (!rs || !rs->next()) return Value("<no row>");
        return rs->value(0);
    }

    test::TempDir tmp{"exato"};
    std::unique_ptr<db::EmbeddedConnection> conn;
    int id = 0;
};

const std::string kTexts[] = {
    "D'Ávila: loja",
    "''",
    "x:y",
    ":NOME e :NOME",
    "aspas \"duplas\" e `graves´",
    "C:\\temp\\new",
    "\\\\srv\\pasta\\",
    "\\n \\x41 \\\\x41 \\'",
    "\\",
    "linha 1\r\nlinha 2\nlinha 3\r",
    "a\tb",
    "ação é ü Ç",
    "NULL",
    "null",
    "Null",
    "",
    "-- não é comentário /* nem isto",
};

TEST_F(ExactLiterals, TextsAsStringsAndAsValues) {
    for (const char* column : {"CH", "VC", "LV"}) {
        for (const std::string& t : kTexts) {
            EXPECT_EQ(roundTrip(column, [&](db::Param& p) { p.setAsString(t); }), Value(t)) << column << " " << t;
            EXPECT_EQ(roundTrip(column, [&](db::Param& p) { p.setAsWideString(t); }), Value(t)) << column << " " << t;
            EXPECT_EQ(roundTrip(column, [&](db::Param& p) { p.setValue(Value(t)); }), Value(t)) << column << " " << t;
        }
    }
}

TEST_F(ExactLiterals, ValuesOfEveryColumnType) {
    const struct {
        const char* column;
        Value value;
    } cases[] = {
        {"I", Value(std::int64_t{-2147483647})},
        {"BI", Value(std::int64_t{9007199254740993})},
        {"N6", Value(Decimal{"12345678901234.123456", 6})},
        {"N6", Value(Decimal{"-0.000001", 6})},
        {"N2", Value(Decimal{"9999999999999.99", 2})},
        {"N2", Value(Decimal{"-0.01", 2})},
        {"DB", Value(0.1)},
        {"DB", Value(1e-300)},
        {"DB", Value(-1.7976931348623157e308)},
        {"DB", Value(123456789.125)},
        {"DB", Value(100.0)},
        {"DT", Value(Date{850, 1, 1})},
        {"DT", Value(Date{1899, 12, 29})},
        {"DT", Value(Date{1899, 12, 30})},
        {"DT", Value(Date{9999, 12, 31})},
        {"TS", Value(Timestamp{{2024, 3, 5}, {14, 7, 9, 1}})},
        {"TS", Value(Timestamp{{2024, 3, 5}, {23, 59, 59, 500000}})},
        {"TS", Value(Timestamp{{1, 1, 1}, {0, 0, 0, 0}})},
        {"TS", Value(Timestamp{{850, 6, 7}, {8, 9, 10, 999999}})},
        {"TM", Value(TimeOfDay{0, 0, 0, 1})},
        {"TM", Value(TimeOfDay{23, 59, 59, 0})},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(roundTrip(c.column, [&](db::Param& p) { p.setValue(c.value); }), c.value)
            << c.column << " " << c.value.toText() << " as " << Literal(c.value);
    }
    for (const char* column : {"CH", "LV", "I", "BI", "N6", "N2", "DB", "DT", "TS", "TM"}) {
        EXPECT_TRUE(roundTrip(column, [](db::Param& p) { p.setNull(); }).isNull()) << column;
        EXPECT_TRUE(roundTrip(column, [](db::Param& p) { p.setValue(Value("x")), p.Clear(); }).isNull()) << column;
    }
}

// Days before 30/12/1899 are negative day numbers and still dates; exactly 0 is the empty date.
TEST_F(ExactLiterals, DateParametersBeforeTheEpoch) {
    const Date dates[] = {{850, 1, 1}, {1899, 12, 29}, {1899, 12, 31}, {2024, 2, 29}};
    for (const Date& d : dates)
        EXPECT_EQ(roundTrip("DT", [&](db::Param& p) { p.setAsDate(rtl::EncodeDate(d.year, d.month, d.day)); }), Value(d))
            << d.year;
    EXPECT_TRUE(roundTrip("DT", [](db::Param& p) { p.setAsDate(0); }).isNull());
    EXPECT_EQ(roundTrip("TS", [](db::Param& p) { p.setAsDateTime(rtl::EncodeDate(1850, 7, 1)); }),
              Value(Timestamp{{1850, 7, 1}, {0, 0, 0, 0}}));
}

// Keys differing only by characters the inliner used to blank are different rows.
TEST_F(ExactLiterals, TextsDifferingByOneCharacterStayApart) {
    conn->execute("CREATE TABLE DBA.K (CHAVE VARCHAR(20) NOT NULL, PRIMARY KEY (CHAVE))");
    for (const char* key : {"x:y", "x y", "x'y", "x\"y", "x\\y", "x\\\\y", "x\ny", "NULL", "null2"}) {
        db::SqlText q;
        q.Add("INSERT INTO DBA.K (CHAVE) VALUES (:CHAVE)");
        q.ParamByName("CHAVE").setAsString(key);
        Parametros(q);
        conn->execute(q.Text());
    }
    auto rs = conn->execute("SELECT COUNT(*) FROM DBA.K WHERE CHAVE IS NOT NULL");
    ASSERT_TRUE(rs && rs->next());
    EXPECT_EQ(rs->value(0), Value(std::int64_t{9}));
}

}  // namespace
