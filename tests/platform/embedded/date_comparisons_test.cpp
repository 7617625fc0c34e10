// Dates, times and time stamps compared with each other and with texts, as the server compares them:
// a TIME with anything as two times; otherwise a DATE or a TIMESTAMP with anything as two time stamps,
// a date being its midnight.
#include "EmbeddedTestSupport.h"

namespace talvex::db::testing {
namespace {

struct ComparisonCase {
    const char* name;
    const char* condition;  // on the one row of table D
    bool holds;
};
// Test names show the case's name, not its bytes.
void PrintTo(const ComparisonCase& c, std::ostream* os) { *os << c.name; }

class DateComparisons : public EmbeddedTest, public ::testing::WithParamInterface<ComparisonCase> {
protected:
    void SetUp() override {
        EmbeddedTest::SetUp();
        run("CREATE TABLE DBA.D (DATA DATE, MOMENTO TIMESTAMP, MEIANOITE TIMESTAMP, HORA TIME, HORA2 TIME, TEXTO VARCHAR(30))");
        run("INSERT INTO DBA.D VALUES ('2024/03/05', '2024/03/05 14:07:09', '2024/03/05 00:00:00', '10:00', '14:07:09', "
            "'2024/03/05 10:00')");
    }
};

TEST_P(DateComparisons, Holds) {
    const ComparisonCase& c = GetParam();
    const std::string sql = std::string("SELECT COUNT(*) FROM D WHERE ") + c.condition;
    EXPECT_EQ(one(sql), c.holds ? "1" : "0") << sql;
    // and its negation: a comparison that is unknown would hold neither way
    const std::string negated = std::string("SELECT COUNT(*) FROM D WHERE NOT (") + c.condition + ")";
    EXPECT_EQ(one(negated), c.holds ? "0" : "1") << negated;
}

const ComparisonCase kComparisons[] = {
    // DATE and a text: the text's time of day counts
    {"DateEqualsDateText", "DATA = '2024/03/05'", true},
    {"DateEqualsTextAtMidnight", "DATA = '2024/03/05 00:00'", true},
    {"DateNotEqualsTextWithTime", "DATA = '2024/03/05 10:00'", false},
    {"DateBeforeTextLaterThatDay", "DATA < '2024/03/05 10:00'", true},
    {"DateNotFromTextLaterThatDay", "DATA >= '2024/03/05 00:00:01'", false},
    {"DateUpToTextLaterThatDay", "DATA <= '2024/03/05 00:00:01'", true},
    {"DateAfterTextTheDayBefore", "DATA > '2024/03/04 23:59'", true},
    {"TextWithTimeOnTheLeft", "'2024/03/05 10:00' > DATA", true},
    {"DateBetweenTextsWithTime", "DATA BETWEEN '2024/03/05 00:00:01' AND '2024/03/06'", false},
    {"DateBetweenDayBeforeAndTextWithTime", "DATA BETWEEN '2024/03/04 10:00' AND '2024/03/05 10:00'", true},
    {"DateInTextsWithTime", "DATA IN ('2024/03/05 10:00', '2024/03/06')", false},
    {"DateInTextAtMidnight", "DATA IN ('2024/03/05 00:00:00')", true},
    {"DateAgainstTextColumnWithTime", "DATA = TEXTO", false},
    {"DateBeforeTextColumnWithTime", "DATA < TEXTO", true},
    {"CaseOnDateWithTextWithTime", "CASE DATA WHEN '2024/03/05 10:00' THEN 1 ELSE 0 END = 1", false},
    // DATE and TIMESTAMP: the date is its midnight
    {"DateBeforeTimestampThatDay", "DATA < MOMENTO", true},
    {"DateNotEqualsTimestampThatDay", "DATA = MOMENTO", false},
    {"DateEqualsTimestampAtMidnight", "DATA = MEIANOITE", true},
    {"TimestampAfterDate", "MOMENTO > DATA", true},
    {"DateBetweenTimestamps", "DATA BETWEEN MEIANOITE AND MOMENTO", true},
    {"DateVariableAgainstTimestamp", "MOMENTO = (SELECT CAST('2024/03/05' AS DATE))", false},
    // TIMESTAMP and a text: a text without a time is its midnight
    {"TimestampNotEqualsDateOnlyText", "MOMENTO = '2024/03/05'", false},
    {"TimestampAfterDateOnlyText", "MOMENTO > '2024/03/05'", true},
    {"MidnightEqualsDateOnlyText", "MEIANOITE = '2024/03/05'", true},
    {"TimestampBeforeNextDayText", "MOMENTO < '2024-03-06'", true},
    {"TimestampEqualsTextWithTime", "MOMENTO = '2024/03/05 14:07:09.000'", true},
    {"TimestampBetweenDateOnlyTexts", "MOMENTO BETWEEN '2024/03/05' AND '2024/03/06'", true},
    // TIME and anything: two times
    {"TimeEqualsText", "HORA = '10:00'", true},
    {"TimeEqualsTextWithSeconds", "HORA = '10:00:00.000'", true},
    {"TimeEqualsTimeOfTextWithDate", "HORA = '2024/03/05 10:00'", true},
    {"TimeBeforeText", "HORA < '9:30 PM'", true},
    {"TimeEqualsTimeOfTimestamp", "HORA2 = MOMENTO", true},
    {"TimestampAfterTimeOfDay", "MOMENTO > HORA", true},
    {"TimeBeforeTimeOfTimestamp", "HORA < MOMENTO", true},
    {"TimeAgainstTextColumnWithDate", "HORA = TEXTO", true},
};

INSTANTIATE_TEST_SUITE_P(Embedded, DateComparisons, ::testing::ValuesIn(kComparisons),
                         [](const ::testing::TestParamInfo<ComparisonCase>& i) { return std::string(i.param.name); });

// Variables and parameters meet dates by the same rules as literals.
TEST_F(EmbeddedTest, DateAgainstTimestampVariablesAndParameters) {
    run("CREATE TABLE DBA.D (DATA DATE)");
    run("INSERT INTO DBA.D VALUES ('2024/03/05')");
    EXPECT_EQ(one("BEGIN DECLARE @T TIMESTAMP SET @T = '2024/03/05 10:00' SELECT COUNT(*) FROM D WHERE DATA = @T END"), "0");
    EXPECT_EQ(one("BEGIN DECLARE @T TIMESTAMP SET @T = '2024/03/05 10:00' SELECT COUNT(*) FROM D WHERE DATA < @T END"), "1");
    EXPECT_EQ(one("BEGIN DECLARE @T TIMESTAMP SET @T = '2024/03/05' SELECT COUNT(*) FROM D WHERE DATA = @T END"), "1");
    EXPECT_EQ(one("BEGIN DECLARE @S VARCHAR(20) SET @S = '2024/03/05 10:00' SELECT COUNT(*) FROM D WHERE DATA = @S END"), "0");
    Binding b{"", Value(Timestamp{Date{2024, 3, 5}, TimeOfDay{10, 0, 0, 0}})};
    auto rs = conn_->execute("SELECT COUNT(*) FROM D WHERE DATA = ?", std::span<const Binding>(&b, 1));
    ASSERT_TRUE(rs && rs->next());
    EXPECT_EQ(rs->value(0).toText(), "0");
    Binding s{"", Value(std::string("2024/03/05 10:00"))};
    rs = conn_->execute("SELECT COUNT(*) FROM D WHERE DATA = ?", std::span<const Binding>(&s, 1));
    ASSERT_TRUE(rs && rs->next());
    EXPECT_EQ(rs->value(0).toText(), "0");
}

}  // namespace
}  // namespace talvex::db::testing
