// Built-in functions and query forms, each case one SELECT and its first value or all its rows.
#include "EmbeddedTestSupport.h"

namespace talvex::db::testing {
namespace {

struct QueryCase {
    const char* name;
    const char* query;
    Rows expected;
};
// Test names show the case's name, not its bytes.
void PrintTo(const QueryCase& c, std::ostream* os) { *os << c.name; }

class Queries : public EmbeddedTest, public ::testing::WithParamInterface<QueryCase> {
protected:
    void SetUp() override {
        EmbeddedTest::SetUp();
        run("CREATE TABLE DBA.CID (CODIGO CHAR(3) NOT NULL, NOME VARCHAR(30), UF CHAR(2), PRIMARY KEY (CODIGO))");
        run("CREATE TABLE DBA.CLI (CODIGO CHAR(4) NOT NULL, NOME VARCHAR(30), CIDADE CHAR(3) NULL, LIMITE NUMERIC(12,2), "
            "NASC DATE, PRIMARY KEY (CODIGO), FOREIGN KEY (CIDADE) REFERENCES DBA.CID (CODIGO))");
        run("INSERT INTO CID VALUES ('001', 'Curitiba', 'PR') INSERT INTO CID VALUES ('002', 'Joinville', 'SC')");
        run("INSERT INTO CLI VALUES ('0001', 'Ana', '001', 100.5, '1990/01/31') "
            "INSERT INTO CLI VALUES ('0002', 'Bruno', '002', 20, '1985/12/15') "
            "INSERT INTO CLI VALUES ('0003', 'Carla', '001', NULL, NULL) "
            "INSERT INTO CLI VALUES ('0004', 'Dora', NULL, 5.25, '2000/02/29')");
    }
};

TEST_P(Queries, Rows) {
    const QueryCase& c = GetParam();
    EXPECT_EQ(rows(c.query), c.expected) << c.query;
}

const QueryCase kQueries[] = {
    {"SelectWithoutFrom", "SELECT 1, 'a', NULL", {{"1", "a", "NULL"}}},
    {"Top", "SELECT TOP 2 CODIGO FROM CLI ORDER BY CODIGO DESC", {{"0004"}, {"0003"}}},
    {"StarAndAliasedColumn", "SELECT CID.*, CLI.NOME AS CLIENTE FROM DBA.CLI JOIN DBA.CID ON CLI.CIDADE = CID.CODIGO WHERE CLI.CODIGO = '0001'",
     {{"001", "Curitiba", "PR", "Ana"}}},
    {"OwnerTableColumn", "SELECT DBA.CLI.NOME FROM DBA.CLI WHERE DBA.CLI.CODIGO = '0002'", {{"Bruno"}}},
    {"QuotedIdentifiers", "SELECT \"NOME\" FROM \"DBA\".\"CLI\" WHERE \"CODIGO\" = '0002'", {{"Bruno"}}},
    {"LeftOuterJoin", "SELECT CLI.CODIGO, CID.NOME FROM CLI LEFT OUTER JOIN CID ON CID.CODIGO = CLI.CIDADE ORDER BY 1",
     {{"0001", "Curitiba"}, {"0002", "Joinville"}, {"0003", "Curitiba"}, {"0004", "NULL"}}},
    {"RightOuterJoin", "SELECT CID.CODIGO, CLI.CODIGO FROM CLI RIGHT OUTER JOIN CID ON CID.CODIGO = CLI.CIDADE AND CLI.LIMITE > 50",
     {{"001", "0001"}, {"002", "NULL"}}},
    {"KeyJoin", "SELECT CLI.NOME, CID.UF FROM DBA.CLI KEY JOIN DBA.CID WHERE CLI.CODIGO = '0002'", {{"Bruno", "SC"}}},
    {"UnionAll", "SELECT CODIGO FROM CID UNION ALL SELECT CIDADE FROM CLI WHERE CODIGO = '0001' ORDER BY 1", {{"001"}, {"001"}, {"002"}}},
    {"Union", "SELECT CODIGO FROM CID UNION SELECT CIDADE FROM CLI WHERE CIDADE IS NOT NULL ORDER BY 1", {{"001"}, {"002"}}},
    {"GroupByOrderByPosition", "SELECT CIDADE, COUNT(*) FROM CLI WHERE CIDADE IS NOT NULL GROUP BY CIDADE ORDER BY 2 DESC, 1",
     {{"001", "2"}, {"002", "1"}}},
    {"CaseExpression", "SELECT CASE WHEN LIMITE > 50 THEN 'alto' WHEN LIMITE IS NULL THEN 'sem' ELSE 'baixo' END FROM CLI ORDER BY CODIGO",
     {{"alto"}, {"baixo"}, {"sem"}, {"baixo"}}},
    {"CaseWithOperand", "SELECT CASE UF WHEN 'pr' THEN 'Paraná' ELSE 'outro' END FROM CID ORDER BY CODIGO", {{"Paraná"}, {"outro"}}},
    {"CorrelatedSubquery", "SELECT NOME, (SELECT COUNT(*) FROM CLI WHERE CLI.CIDADE = CID.CODIGO) FROM CID ORDER BY 1",
     {{"Curitiba", "2"}, {"Joinville", "1"}}},
    {"InAndNotIn", "SELECT CODIGO FROM CLI WHERE CIDADE IN ('001') AND CODIGO NOT IN (SELECT '0003') ORDER BY 1", {{"0001"}}},
    {"ExistsCorrelated", "SELECT CODIGO FROM CID WHERE NOT EXISTS (SELECT NULL FROM CLI WHERE CLI.CIDADE = CID.CODIGO AND LIMITE > 50)",
     {{"002"}}},
    {"AliasUsedLater", "SELECT LIMITE * 2 AS DOBRO, DOBRO + 1 AS MAIS FROM CLI WHERE DOBRO > 100", {{"201.00", "202.00"}}},
    {"ListAggregate", "SELECT LIST(CODIGO) FROM CLI WHERE CIDADE = '001'", {{"0001,0003"}}},
    {"NumberStar", "SELECT NUMBER(*), CODIGO FROM CID ORDER BY CODIGO", {{"1", "001"}, {"2", "002"}}},
    {"NumberStarAfterOrder", "SELECT NUMBER(*) AS N, NOME FROM CLI ORDER BY NOME DESC", {{"1", "Dora"}, {"2", "Carla"}, {"3", "Bruno"}, {"4", "Ana"}}},
    {"Aggregates", "SELECT COUNT(*), COUNT(LIMITE), SUM(LIMITE), MIN(LIMITE), MAX(NOME) FROM CLI", {{"4", "3", "125.75", "5.25", "Dora"}}},
    {"DuplicateColumnNames", "SELECT CODIGO, CODIGO FROM CID WHERE CODIGO = '002'", {{"002", "002"}}},
    {"DerivedTable", "SELECT X.N FROM (SELECT COUNT(*) AS N FROM CLI) X", {{"4"}}},
};

INSTANTIATE_TEST_SUITE_P(Embedded, Queries, ::testing::ValuesIn(kQueries),
                         [](const ::testing::TestParamInfo<QueryCase>& i) { return std::string(i.param.name); });

struct FunctionCase {
    const char* name;
    const char* expr;
    const char* expected;
};
// Test names show the case's name, not its bytes.
void PrintTo(const FunctionCase& c, std::ostream* os) { *os << c.name; }

class Functions : public EmbeddedTest, public ::testing::WithParamInterface<FunctionCase> {};

TEST_P(Functions, Value) {
    const FunctionCase& c = GetParam();
    EXPECT_EQ(one(std::string("SELECT ") + c.expr), c.expected) << c.expr;
}

const FunctionCase kFunctions[] = {
    {"Date", "DATE('2024/03/05 10:11:12')", "2024-03-05"},
    {"YearMonthDay", "STRING(YEAR('2024/03/05'), '-', MONTH('2024/03/05'), '-', DAY('2024/03/05'))", "2024-3-5"},
    {"DateAddDays", "DATEADD(DAY, 30, '2024/02/15')", "2024-03-16 00:00:00"},
    {"DateAddMonthsClamps", "DATE(DATEADD(MONTH, 1, '2024/01/31'))", "2024-02-29"},
    {"DateDiffDays", "DATEDIFF(DAY, '2024/01/01', '2024/03/01')", "60"},
    // Sundays between the dates, the first excluded, the second included
    {"DateDiffWeeksCountsSundays",
     "STRING(DATEDIFF(WEEK, '2024/03/09', '2024/03/10'), '|', DATEDIFF(WEEK, '2024/03/10', '2024/03/16'), '|', "
     "DATEDIFF(WEEK, '2024/03/17', '2024/03/09'), '|', DATEDIFF(WEEK, '1969/12/27', '1970/01/04'))",
     "1|0|-2|2"},
    {"DateFormat", "DATEFORMAT('2024/03/05 14:07:09', 'dd/mm/yyyy hh:nn:ss')", "05/03/2024 14:07:09"},
    {"DateFormatFraction", "DATEFORMAT('2024/03/05 14:07:09.123456', 'hh:nn:ss.sss|ss.ssssss')", "14:07:09.123|09.123456"},
    {"DateFormatNames", "DATEFORMAT('2024/03/05', 'Mmm MMM mmmm ddd Dddd dd')", "Mar MAR marc tue Tues 05"},
    {"TodayIsDate", "LENGTH(CAST(TODAY(*) AS VARCHAR(20)))", "10"},
    {"NowHasTime", "CASE WHEN NOW(*) >= TODAY(*) AND LENGTH(CAST(NOW(*) AS VARCHAR(30))) >= 19 THEN 'ok' ELSE 'bad' END", "ok"},
    {"GetDate", "CASE WHEN DATE(GETDATE(*)) = TODAY(*) THEN 'ok' ELSE 'bad' END", "ok"},
    {"IfExpression", "IF 1 > 2 THEN 'a' ELSE 'b' ENDIF", "b"},
    {"IsNull", "ISNULL(NULL, NULL, 'c')", "c"},
    {"Coalesce", "COALESCE(NULL, 2)", "2"},
    {"ConvertToVarchar", "CONVERT(VARCHAR(10), 12.5)", "12.5"},
    {"ConvertDateStyle103", "CONVERT(VARCHAR(10), CAST('2024/03/05' AS DATE), 103)", "05/03/2024"},
    {"ConvertDateStyles",
     "STRING(CONVERT(VARCHAR(10), CAST('2024/03/05' AS DATE), 105), '|', CONVERT(VARCHAR(10), CAST('2024/03/05' AS DATE), 110), '|', "
     "CONVERT(VARCHAR(10), CAST('2024/03/05' AS DATE), 102), '|', CONVERT(VARCHAR(8), CAST('2024/03/05' AS DATE), 12), '|', "
     "CONVERT(VARCHAR(30), CAST('2024/03/05 14:07:09.25' AS TIMESTAMP), 121))",
     "05-03-2024|03-05-2024|2024.03.05|240305|2024-03-05 14:07:09.250"},
    {"ConvertTextToDateByStyle",
     "STRING(CONVERT(DATE, '05/03/2024', 103), '|', CONVERT(DATE, '03/05/24', 1), '|', CONVERT(DATETIME, '05-03-2024 10:11:12', 105), '|', "
     "CONVERT(DATE, '2024/03/05', 103))",
     "2024-03-05|2024-03-05|2024-03-05 10:11:12|2024-03-05"},
    {"ConvertToNumeric", "CONVERT(NUMERIC(10,2), '3.456')", "3.46"},
    {"ConvertToInteger", "CONVERT(INTEGER, '42')", "42"},
    {"ConvertToDatetime", "CONVERT(DATETIME, '2024/03/05')", "2024-03-05 00:00:00"},
    {"CastToBigint", "CAST('123456789012' AS BIGINT)", "123456789012"},
    {"CastToDate", "CAST('2024-03-05' AS DATE)", "2024-03-05"},
    {"Substring", "SUBSTRING('ABCDEF', 2, 3)", "BCD"},
    {"SubstrToEnd", "SUBSTR('ABCDEF', 4)", "DEF"},
    {"Length", "LENGTH('ação')", "4"},
    {"Trims", "STRING('[', TRIM('  a  '), '|', LTRIM('  b'), '|', RTRIM('c  '), ']')", "[a|b|c]"},
    {"UpperLower", "UPPER('ação') || LOWER('ÇÃO')", "AÇÃOção"},
    {"StringNullsEmpty", "STRING('a', NULL, 1, 2.50)", "a12.50"},
    {"Abs", "ABS(-3)", "3"},
    // the result keeps the scale of the argument
    {"Round", "ROUND(2.675, 2)", "2.680"},
    {"RoundNegative", "ROUND(-2.5, 0)", "-3.0"},
    {"Truncnum", "TRUNCNUM(2.679, 2)", "2.670"},
    {"RoundColumnScale", "ROUND(CAST(2.675 AS NUMERIC(10,3)), 1)", "2.700"},
    {"Replace", "REPLACE('a-b-c', '-', '/')", "a/b/c"},
    {"LeftRight", "LEFT('abcdef', 2) || RIGHT('abcdef', 2)", "abef"},
    {"Locate", "LOCATE('abcdef', 'cd')", "3"},
    {"Repeat", "REPEAT('ab', 3)", "ababab"},
    // the server's documented results
    {"DateOfTimestampDocumented", "DATE('1999-01-02 21:20:53')", "1999-01-02"},
    {"YearMonthDayDocumented", "STRING(YEAR('2001-09-12'), '|', MONTH('1998-07-13'), '|', DAY('2001-09-12'))", "2001|7|12"},
    {"DatePartMonthDocumented", "DATEPART(MONTH, '1987/05/02')", "5"},
    {"DatePartParts",
     "STRING(DATEPART(YEAR, '1987/05/02 13:14:15.123456'), '|', DATEPART(QUARTER, '1987/05/02'), '|', "
     "DATEPART(DAYOFYEAR, '1987/05/02'), '|', DATEPART(WEEKDAY, '1987/05/02'), '|', DATEPART(HOUR, '1987/05/02 13:14:15.123456'), "
     "'|', DATEPART(MINUTE, '1987/05/02 13:14:15.123456'), '|', DATEPART(SECOND, '1987/05/02 13:14:15.123456'), '|', "
     "DATEPART(MILLISECOND, '1987/05/02 13:14:15.123456'), '|', DATEPART(MICROSECOND, '1987/05/02 13:14:15.123456'))",
     "1987|2|122|7|13|14|15|123|123456"},
    {"DateNameMonthDocumented", "DATENAME(MONTH, '1987/05/02')", "May"},
    {"DateNameWeekday", "DATENAME(WEEKDAY, '1987/05/02')", "Saturday"},
    {"DateNameNumbers", "STRING(DATENAME(YEAR, '1987/05/02'), '|', DATENAME(DAY, '1987/05/02'))", "1987|2"},
    {"DateAddMonthsDocumented", "DATEADD(MONTH, 102, '1987/05/02')", "1995-11-02 00:00:00"},
    {"DateDiffMonthsDocumented", "DATEDIFF(MONTH, '1987/05/02', '1995/11/15')", "102"},
    {"DateDiffHoursDocumented", "DATEDIFF(HOUR, '4:00AM', '5:50AM')", "1"},
    {"DateDiffDaysCountMidnights", "STRING(DATEDIFF(DAY, '00:00', '23:59'), '|', DATEDIFF(DAY, '2024/03/05 23:59', '2024/03/06 00:01'))", "0|1"},
    {"DateDiffYearsCountFirstsOfYear", "DATEDIFF(YEAR, '2000/02/24', '2002/02/20')", "2"},
    // the smaller units are truncated, not counted as boundaries
    {"DateDiffSmallUnitsTruncate",
     "STRING(DATEDIFF(HOUR, '2024/03/05 10:59', '2024/03/05 11:01'), '|', DATEDIFF(MINUTE, '10:00:59', '10:01:30'), '|', "
     "DATEDIFF(HOUR, '2024/03/05 11:01', '2024/03/05 10:59'), '|', DATEDIFF(SECOND, '10:00:00', '10:01:30'))",
     "0|0|0|90"},
    {"DateFormatDocumented", "DATEFORMAT('1989-01-01', 'Mmm Dd, yyyy')", "Jan 1, 1989"},
    {"DateFormatMixedCaseUnpadded", "DATEFORMAT('2024/03/05 04:07:09', 'yyyy/Mm/Dd Hh:Nn:Ss|hh:mm')", "2024/3/5 4:7:9|04:07"},
    {"IsNullDocumented", "ISNULL(NULL, -66, 55, 45, NULL, 16)", "-66"},
    {"CoalesceDocumented", "COALESCE(NULL, 34, 13, 0)", "34"},
    {"SubstringDocumented", "STRING(SUBSTRING('front yard', 1, 4), '|', SUBSTRING('back yard', 6, 4), '|', SUBSTR('abcdefgh', -2, 2), '|')",
     "fron|yard||"},
    // a start before the first character counts positions that are not there
    {"SubstringStartsBeforeTheText",
     "STRING(SUBSTRING('abcdefgh', 0, 4), '|', SUBSTRING('abcdefgh', -2, 4), '|', SUBSTRING('abcdefgh', -1), '|', SUBSTRING('abcdefgh', 4, 0), '|')",
     "abc|a|abcdefgh||"},
    {"LeftRightDocumented", "STRING(LEFT('chocolate', 5), '|', RIGHT('chocolate', 5))", "choco|olate"},
    {"LengthDocumented", "LENGTH('chocolate')", "9"},
    {"TrimsDocumented", "STRING('[', TRIM('  chocolate  '), '|', LTRIM('  chocolate  '), '|', RTRIM('  chocolate  '), ']')",
     "[chocolate|chocolate  |  chocolate]"},
    {"UpperLowerDocumented", "UPPER('Chocolate') || LOWER('Chocolate')", "CHOCOLATEchocolate"},
    {"StringOfNumbers", "STRING(1, 2, 3)", "123"},
    {"StringOfNullsIsNull", "ISNULL(STRING(NULL, NULL), 'null')", "null"},
    {"LocateDocumented", "LOCATE('office party this week - rsvp as soon as possible', 'party', 2)", "8"},
    // a negative start finds the last match, leaving out -start - 1 characters of the end
    {"LocateFromTheEnd", "STRING(LOCATE('c:/test/functions/locate.sql', '/', -1), '|', LOCATE('a/b/c/', '/', -2))", "18|4"},
    {"LocateEmptyAndMissing", "STRING(LOCATE('abc', ''), '|', LOCATE('abc', 'x'), '|', ISNULL(LOCATE('abc', 'b', NULL), 0))", "1|0|0"},
    {"RepeatDocumented", "REPEAT('repeat', 3)", "repeatrepeatrepeat"},
    {"AbsDocumented", "ABS(-66)", "66"},
    {"RoundDocumented", "STRING(ROUND(123.234, 1), '|', ROUND(123.4567, -2))", "123.200|100.0000"},
    {"TruncnumDocumented", "STRING(TRUNCNUM(655, -2), '|', TRUNCNUM(655.348, 2))", "600|655.340"},
    {"StrDocumented", "STR(1234.56)", "      1235"},
    {"StrLengthAndDecimalsDocumented", "STR(1234.56, 6, 1)", "1234.6"},
    {"StrTooNarrowDocumented", "STR(1234.56, 3)", "***"},
    {"StrNegativeRightAligned", "STR(-2.5, 6, 1)", "  -2.5"},
    {"StrLengthOutOfRangeIsNull", "STRING(ISNULL(STR(1, 0), 'null'), '|', ISNULL(STR(1, 129), 'null'))", "null|null"},
};

TEST_F(EmbeddedTest, UserFunctionWithoutOwnerInsideExpressions) {
    run("CREATE FUNCTION DBA.STRZERO(@N INTEGER, @T INTEGER) RETURNS VARCHAR(20) "
        "BEGIN RETURN RIGHT(REPEAT('0', @T) + CAST(@N AS VARCHAR(20)), @T) END");
    run("CREATE TABLE P (CODIGO_INT CHAR(6), COR CHAR(2), TAMANHO CHAR(2), IDENT INTEGER NULL)");
    run("INSERT INTO P VALUES ('000123', '01', 'P', 7) INSERT INTO P VALUES ('000124', '02', 'GG', NULL)");
    EXPECT_EQ(rows("SELECT CAST(CODIGO_INT + STRZERO(ISNULL(IDENT, 0), 4) AS BIGINT), CODIGO_INT + COR + TAMANHO FROM P ORDER BY 1"),
              (Rows{{"1230007", "00012301P"}, {"1240000", "00012402GG"}}));
}

INSTANTIATE_TEST_SUITE_P(Embedded, Functions, ::testing::ValuesIn(kFunctions),
                         [](const ::testing::TestParamInfo<FunctionCase>& i) { return std::string(i.param.name); });

class FunctionErrors : public EmbeddedTest, public ::testing::WithParamInterface<FunctionCase> {};

TEST_P(FunctionErrors, Message) {
    const FunctionCase& c = GetParam();
    std::string e = errorOf(std::string("SELECT ") + c.expr);
    EXPECT_NE(e.find(c.expected), std::string::npos) << c.expr << ": " << e;
}

const FunctionCase kFunctionErrors[] = {
    {"SubstringNegativeLengthDocumented", "SUBSTR('abcdefgh', 0, -2)", "Value -2 out of range for destination"},
    {"WrongNumberOfArguments", "LEFT('abc')", "Wrong number of parameters to function 'LEFT'"},
    {"StringNeedsAnArgument", "STRING()", "Wrong number of parameters to function 'STRING'"},
    {"UnknownDatePart", "DATEPART(FORTNIGHT, '2024/03/05')", "Date part 'FORTNIGHT' is not supported"},
    // functions nothing in the system calls are not offered
    {"NotOffered", "SPACE(3)", "Function 'SPACE' not found"},
};

INSTANTIATE_TEST_SUITE_P(Embedded, FunctionErrors, ::testing::ValuesIn(kFunctionErrors),
                         [](const ::testing::TestParamInfo<FunctionCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace talvex::db::testing
