// Statements are parsed once for their own shape: a batch made of statements seen before, in a layout
// never seen, is assembled from their parses, each statement taking its values from its own place in
// the text.
#include <algorithm>

#include "EmbeddedTestSupport.h"

namespace talvex::db::testing {
namespace {

const char* kTabelas[] = {
    "CREATE TABLE P (K INTEGER NOT NULL PRIMARY KEY, C CHAR(10), N NUMERIC(15,2), D DATE)",
    "CREATE TABLE I (K INTEGER NOT NULL, SEQ INTEGER NOT NULL, C VARCHAR(20), N NUMERIC(15,2), PRIMARY KEY (K, SEQ))",
    "CREATE TABLE R (K INTEGER NOT NULL, SEQ INTEGER NOT NULL, V NUMERIC(15,2), D DATE, PRIMARY KEY (K, SEQ))",
};

// An order batch as a copier sends it: the order, then its items (I), instalments (R) and guarded
// inserts (X) in the layout given, the whole order guarded by its absence when `guardado`; the rows
// it should leave in each table.
struct Lote {
    std::string texto;
    Rows p, i, r;
};

Lote lote(int pedido, const std::string& layout, bool guardado = false) {
    Lote l;
    const std::string k = std::to_string(pedido);
    l.texto = "BEGIN SET TEMPORARY OPTION FIRE_TRIGGERS = 'OFF'\n";
    if (guardado) l.texto += "IF NOT EXISTS (SELECT 1 FROM DBA.P WHERE K = " + k + ") BEGIN\n";
    l.texto += "INSERT INTO DBA.P (K, C, N, D) VALUES (" + k + ", 'ped" + k + "', " + k + ".25, '2024/03/" +
               std::to_string(1 + pedido % 28) + "')\n";
    l.p.push_back({k, "ped" + k, k + ".25", "2024-03-" + (pedido % 28 < 9 ? std::string("0") : "") + std::to_string(1 + pedido % 28)});
    int seq = 0;
    for (char c : layout) {
        ++seq;
        const std::string s = std::to_string(seq);
        if (c == 'I') {
            // every third item without a name: a NULL where the others have a text
            const bool nulo = (pedido + seq) % 3 == 0;
            l.texto += "INSERT INTO DBA.I (K, SEQ, C, N) VALUES (" + k + ", " + s + ", " + (nulo ? "NULL" : "'item " + k + "-" + s + "'") +
                       ", -" + s + ".5)\n";
            l.i.push_back({k, s, nulo ? "NULL" : "item " + k + "-" + s, "-" + s + ".50"});
        } else if (c == 'R') {
            l.texto += "INSERT INTO DBA.R (K, SEQ, V, D) VALUES (" + k + ", " + s + ", " + std::to_string(pedido * 10 + seq) + ", '2025/01/" +
                       std::to_string(10 + seq) + "')\n";
            l.r.push_back({k, s, std::to_string(pedido * 10 + seq) + ".00", "2025-01-" + std::to_string(10 + seq)});
        } else {
            l.texto += "IF NOT EXISTS (SELECT 1 FROM DBA.R WHERE K = " + k + " AND SEQ = " + s + ") BEGIN INSERT INTO DBA.R (K, SEQ, V, D) VALUES (" +
                       k + ", " + s + ", " + s + "." + k + ", NULL) END\n";
            l.r.push_back({k, s, s + "." + k + (k.size() == 1 ? "0" : ""), "NULL"});
        }
    }
    l.texto += guardado ? "END END" : "END";
    return l;
}

class StatementShapes : public EmbeddedTest {
protected:
    void SetUp() override {
        EmbeddedTest::SetUp();
        for (const char* t : kTabelas) run(t);
    }
    // Runs the batch and adds the rows it should leave to the expected ones.
    void send(const Lote& l) {
        run(l.texto);
        p_.insert(p_.end(), l.p.begin(), l.p.end());
        i_.insert(i_.end(), l.i.begin(), l.i.end());
        r_.insert(r_.end(), l.r.begin(), l.r.end());
    }
    void expectEveryRow() {
        const auto sorted = [](Rows r) {
            std::sort(r.begin(), r.end(), [](const auto& a, const auto& b) {
                return std::make_pair(std::stoi(a[0]), std::stoi(a[1])) < std::make_pair(std::stoi(b[0]), std::stoi(b[1]));
            });
            return r;
        };
        EXPECT_EQ(rows("SELECT K, C, N, D FROM P ORDER BY K"), p_);
        EXPECT_EQ(rows("SELECT K, SEQ, C, N FROM I ORDER BY K, SEQ"), sorted(i_));
        EXPECT_EQ(rows("SELECT K, SEQ, V, D FROM R ORDER BY K, SEQ"), sorted(r_));
    }
    Rows p_, i_, r_;
};

// Once every statement has been met before each kind of statement that may follow it, batches of
// layouts never sent parse nothing, also when an IF governs the order's block, and each row holds
// the values written for it. A guarded order already there writes nothing.
TEST_F(StatementShapes, ABatchOfANewLayoutOfKnownStatementsParsesNothing) {
    int pedido = 1;
    for (bool guardado : {false, true}) {
        send(lote(pedido++, "", guardado));
        for (const char* a : {"I", "R", "X"})
            for (const char* b : {"I", "R", "X"}) send(lote(pedido++, std::string(a) + b, guardado));
    }
    const auto antes = conn_->cacheStats();
    for (bool guardado : {false, true})
        for (const char* layout : {"IIIRRX", "XRRRII", "IRIRIXX", "RIXIRIXIR", "IIIIIIIIIIIIRRRRRRX", "XXXXI", "RRRRRRRRRRRR"})
            send(lote(pedido++, layout, guardado));
    run(lote(3, "IIRIX", true).texto);
    const auto depois = conn_->cacheStats();
    EXPECT_EQ(depois.statementParses - antes.statementParses, 0u);
    EXPECT_EQ(depois.parses - antes.parses, 0u);
    expectEveryRow();
}

// A literal that shaped a statement's parse (a type's size, TOP n) is part of its shape: the
// statement written with another value is parsed for it, never served the other's parse.
TEST_F(StatementShapes, AStatementShapedByALiteralIsParsedForEachValue) {
    run("INSERT INTO P (K) VALUES (1) INSERT INTO P (K) VALUES (2) INSERT INTO P (K) VALUES (3)");
    struct Caso {
        const char* primeiro;
        const char* segundo;
        Rows deUm, deOutro;
    };
    const Caso casos[] = {
        {"BEGIN DECLARE @X CHAR(2) SET @X = 'abcd' SELECT @X END", "BEGIN DECLARE @X CHAR(3) SET @X = 'abcd' SELECT @X END", {{"ab"}}, {{"abc"}}},
        {"BEGIN SELECT TOP 1 K FROM P ORDER BY K END", "BEGIN SELECT TOP 2 K FROM P ORDER BY K END", {{"1"}}, {{"1"}, {"2"}}},
        {"SELECT CAST('wxyz' AS CHAR(2))", "SELECT CAST('wxyz' AS CHAR(3))", {{"wx"}}, {{"wxy"}}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.primeiro);
        EXPECT_EQ(rows(c.primeiro), c.deUm);
        const auto antes = conn_->cacheStats().statementParses;
        EXPECT_EQ(rows(c.segundo), c.deOutro);
        EXPECT_EQ(conn_->cacheStats().statementParses, antes + 1);
        EXPECT_EQ(rows(c.primeiro), c.deUm);
        EXPECT_EQ(rows(c.segundo), c.deOutro);
        EXPECT_EQ(conn_->cacheStats().statementParses, antes + 1);
    }
}

// A statement shared by texts reads the variables its own text declared: a name declared in one
// text is a column not found in the next, which holds the same statement further on (its error
// says where, in its own text), and a variable declared of another type is read as declared.
TEST_F(StatementShapes, VariablesDeclaredInOneTextDoNotReachAnother) {
    run("INSERT INTO P (K) VALUES (1)");
    EXPECT_EQ(rows("BEGIN DECLARE QUEM VARCHAR(10) SET QUEM = 'var' SELECT K, QUEM FROM P END"), (Rows{{"1", "var"}}));
    const auto antes = conn_->cacheStats().statementParses;
    const std::string erro = errorOf("BEGIN\n\n   SELECT K, QUEM FROM P END");
    EXPECT_NE(erro.find("Column 'QUEM' not found (line 3, column 14)"), std::string::npos) << erro;
    EXPECT_EQ(conn_->cacheStats().statementParses, antes);  // the same statement, not parsed again
    EXPECT_EQ(rows("BEGIN DECLARE QUEM INTEGER SET QUEM = '12' SELECT K, QUEM FROM P END"), (Rows{{"1", "12"}}));
    EXPECT_EQ(rows("BEGIN DECLARE QUEM NUMERIC(5,1) SET QUEM = 2.25 SELECT K, QUEM FROM P END"), (Rows{{"1", "2.3"}}));
    EXPECT_EQ(rows("BEGIN DECLARE QUEM VARCHAR(10) SET QUEM = 'var' SELECT K, QUEM FROM P END"), (Rows{{"1", "var"}}));
}

// Statements of ever new shapes, sent in batches, stay within the budget, the least recently used
// going first, while a statement every batch holds stays parsed; the statements kept are counted with
// their memory.
TEST_F(StatementShapes, ParsedStatementsStayWithinTheirBudget) {
    run("INSERT INTO P (K, C) VALUES (1, 'a')");
    const auto antes = conn_->cacheStats();
    // every statement new: an IN list one longer each time
    const auto lista = [](int n) {
        std::string l = "1";
        for (int j = 0; j < n; ++j) l += ",1";
        return l;
    };
    for (int n = 1; n <= 30; ++n) run("UPDATE P SET N = " + std::to_string(n) + " WHERE K IN (" + lista(n) + ")");
    const auto livre = conn_->cacheStats();
    EXPECT_EQ(livre.shapes - antes.shapes, 30u);
    EXPECT_GT(livre.bytes - antes.bytes, 30u * 200u);  // at least their shapes

    constexpr std::size_t kBudget = 1 << 20;
    conn_->setCacheBudget(kBudget);
    for (int n = 1; n <= 40; ++n) {
        std::string lote = "BEGIN UPDATE P SET C = 'b' WHERE K = 1\n";
        for (int j = 0; j < 5; ++j)
            lote += "UPDATE P SET N = " + std::to_string(n) + " WHERE K IN (" + lista(n * 5 + j) + ") AND D IS NULL\n";
        const auto parses = conn_->cacheStats().statementParses;
        run(lote + "END");
        const auto stats = conn_->cacheStats();
        // the five new ones; the first batch's first too
        ASSERT_EQ(stats.statementParses - parses, n == 1 ? 6u : 5u) << "at batch " << n;
        ASSERT_LE(stats.bytes, kBudget) << "at batch " << n;
    }
    EXPECT_LT(conn_->cacheStats().shapes, 100u);
    EXPECT_EQ(one("SELECT C || N FROM P"), "b40.00");
}

}  // namespace
}  // namespace talvex::db::testing

namespace talvex::db::testing {
namespace {

// What a statement stores as written (a procedure's text, a trigger's or a view's literals) is the text
// of its own: two of one shape with other literals are two objects, each doing what its text says.
TEST_F(StatementShapes, ObjectsStoredFromTheirTextKeepTheirOwnLiterals) {
    run("INSERT INTO DBA.P (K, C) VALUES (1, 'a') INSERT INTO DBA.P (K, C) VALUES (2, 'bb')");
    int seq = 0;
    for (const char* valor : {"a", "bb"}) {
        SCOPED_TRACE(valor);
        const std::string v = valor;
        run("CREATE PROCEDURE DBA.PR() BEGIN SELECT '" + v + "' AS X END");
        run("CREATE VIEW DBA.VI AS SELECT K, '" + v + "' AS X FROM DBA.P WHERE C = '" + v + "'");
        run("CREATE TRIGGER TR AFTER INSERT ON DBA.I REFERENCING NEW AS N FOR EACH ROW WHEN (N.C = '" + v +
            "') BEGIN INSERT INTO DBA.R (K, SEQ, V) VALUES (N.K, N.SEQ, " + std::to_string(v.size()) + ") END");
        const std::string k = v == "a" ? "1" : "2", s = std::to_string(++seq);
        run("INSERT INTO DBA.I (K, SEQ, C) VALUES (" + k + ", " + s + ", 'a') INSERT INTO DBA.I (K, SEQ, C) VALUES (" + k +
            ", " + s + "0, 'bb')");
        EXPECT_EQ(rows("CALL DBA.PR()"), (Rows{{v}}));
        EXPECT_EQ(rows("SELECT K, X FROM DBA.VI"), (Rows{{k, v}}));
        EXPECT_EQ(rows("SELECT SEQ, V FROM DBA.R WHERE K = " + k), (Rows{{v == "a" ? s : s + "0", std::to_string(v.size()) + ".00"}}));
        run("DROP PROCEDURE DBA.PR");
        run("DROP VIEW DBA.VI");
        run("DROP TRIGGER TR");
    }
}

}  // namespace
}  // namespace talvex::db::testing
