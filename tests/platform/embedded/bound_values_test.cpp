// Values bound to a text follow the rules of the literals they stand for, and a text sent again
// with other values runs as it did.
#include "EmbeddedTestSupport.h"

namespace talvex::db::testing {
namespace {

class Vinculados : public EmbeddedTest {
protected:
    void SetUp() override {
        EmbeddedTest::SetUp();
        run("CREATE TABLE DBA.T (ID INTEGER NOT NULL PRIMARY KEY, C CHAR(3), N NUMERIC(20,6), D DATE)");
    }
    std::string erro(const std::string& sql, std::vector<Binding> b) {
        try {
            conn_->execute(sql, b);
        } catch (const DbError& e) {
            return e.what();
        }
        return "";
    }
};

TEST_F(Vinculados, ABoundTextLongerThanItsColumnIsRightTruncationAsALiteralIs) {
    const std::string literal = errorOf("INSERT INTO DBA.T (ID, C) VALUES (1, 'ABCDE')");
    const std::string vinculado = erro("INSERT INTO DBA.T (ID, C) VALUES (?, ?)", {{"", Value(2)}, {"", Value("ABCDE")}});
    EXPECT_NE(literal.find("Right truncation"), std::string::npos) << literal;
    EXPECT_NE(vinculado.find("Right truncation"), std::string::npos) << vinculado;
    EXPECT_EQ(one("SELECT COUNT(*) FROM DBA.T"), "0");
}

// The same text, row after row: values of every kind, NULLs among them, arrive exactly.
TEST_F(Vinculados, TheSameTextWithNullsAndValuesInTurn) {
    const std::string sql = "BEGIN IF NOT EXISTS (SELECT NULL FROM DBA.T WHERE ID = ?) BEGIN "
                            "INSERT INTO DBA.T (ID, C, N, D) VALUES (?, ?, ?, ?) END END";
    const std::vector<std::vector<Value>> linhas = {
        {Value(1), Value("a'b"), Value(Decimal{"12345678901234.123456", 6}), Value(Date{1899, 12, 29})},
        {Value(2), Value(), Value(), Value()},
        {Value(3), Value("x:y"), Value(Decimal{"-0.000001", 6}), Value(Date{2024, 2, 29})},
        {Value(4), Value(), Value(Decimal{"1.500000", 6}), Value()},
    };
    for (const auto& l : linhas)
        conn_->execute(sql, std::vector<Binding>{{"", l[0]}, {"", l[0]}, {"", l[1]}, {"", l[2]}, {"", l[3]}});
    auto rs = conn_->execute("SELECT ID, C, N, D FROM DBA.T ORDER BY ID");
    for (const auto& l : linhas) {
        ASSERT_TRUE(rs->next());
        for (std::size_t i = 0; i < 4; ++i) EXPECT_TRUE(rs->value(i) == l[i]) << "linha " << l[0].toText() << " coluna " << i << ": " << rs->value(i).toText();
    }
}

}  // namespace
}  // namespace talvex::db::testing
