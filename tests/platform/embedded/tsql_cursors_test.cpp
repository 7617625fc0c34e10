// Transact-SQL procedures as the business database keeps them: cursors over declared variables opened
// again for every row of an outer cursor, @@sqlstatus, casts that round to cents, assignments by
// SELECT that find no row, and an error in the middle of a cursor loop.
#include "EmbeddedTestSupport.h"

namespace talvex::db::testing {
namespace {

class TsqlCursors : public EmbeddedTest {
protected:
    void SetUp() override {
        EmbeddedTest::SetUp();
        // Company '001' gets three orders and '002' one. The procedure is called for '001' only,
        // so the '002' order shows what a call leaves untouched.
        run("CREATE TABLE DBA.PED (EMP CHAR(3) NOT NULL, PED CHAR(7) NOT NULL, TOTAL NUMERIC(15,2), "
            "PRIMARY KEY (EMP, PED))");
        run("CREATE TABLE DBA.ITEM (EMP CHAR(3) NOT NULL, PED CHAR(7) NOT NULL, SEQ INTEGER NOT NULL, "
            "QTD NUMERIC(15,3), PRECO NUMERIC(15,4), UNIT NUMERIC(15,2), PRIMARY KEY (EMP, PED, SEQ))");
        run("INSERT INTO DBA.PED (EMP, PED) VALUES ('001', '0000001'), ('001', '0000002'), ('001', '0000003'), "
            "('002', '0000001')");
        // 0000002 has no items; 0000003 one item of quantity zero.
        run("INSERT INTO DBA.ITEM (EMP, PED, SEQ, QTD, PRECO) VALUES ('001', '0000001', 1, 3, 10.5), "
            "('001', '0000001', 2, 2, 1.1235), ('001', '0000003', 1, 0, 7), ('002', '0000001', 1, 1, 99)");
        // TOTALIZA walks the company's orders with C_PED and reopens C_ITEM for each one. C_ITEM's
        // WHERE reads @PED as it stands at that OPEN, so each order sees only its own items.
        // @TOTAL is reset to 0 per order, so an order without items gets 0. @PRECO is
        // NUMERIC(21,3), so a price of 1.1235 arrives as 1.124. For quantity 0, UNIT = @BASE /
        // @QTD divides by zero.
        run("CREATE PROCEDURE DBA.TOTALIZA(@EMPRESAPAR CHAR(03))\n"
            "AS\n"
            "BEGIN\n"
            "   DECLARE @PED CHAR(08)\n"
            "   DECLARE @SEQ INTEGER\n"
            "   DECLARE @QTD NUMERIC(21,3)\n"
            "   DECLARE @PRECO NUMERIC(21,3)\n"
            "   DECLARE @BASE NUMERIC(21,3)\n"
            "   DECLARE @TOTAL NUMERIC(21,3)\n"
            "   DECLARE C_PED NO SCROLL CURSOR FOR SELECT PED FROM DBA.PED WHERE EMP = @EMPRESAPAR ORDER BY PED\n"
            "   DECLARE C_ITEM NO SCROLL CURSOR FOR\n"
            "    SELECT SEQ, ISNULL(QTD, 0), ISNULL(PRECO, 0) FROM DBA.ITEM WHERE EMP = @EMPRESAPAR AND PED = @PED\n"
            "   OPEN C_PED\n"
            "   FETCH NEXT C_PED INTO @PED\n"
            "   WHILE (@@sqlstatus = 0) BEGIN\n"
            "      SELECT @TOTAL = 0\n"
            "      OPEN C_ITEM\n"
            "      FETCH NEXT C_ITEM INTO @SEQ, @QTD, @PRECO\n"
            "      WHILE (@@SqlStatus = 0) BEGIN\n"
            "         SELECT @BASE = CAST(@QTD * @PRECO AS NUMERIC(21,2))\n"
            "         SELECT @TOTAL = @TOTAL + @BASE\n"
            "         UPDATE DBA.ITEM SET UNIT = @BASE / @QTD WHERE EMP = @EMPRESAPAR AND PED = @PED AND SEQ = @SEQ\n"
            "         FETCH NEXT C_ITEM INTO @SEQ, @QTD, @PRECO\n"
            "      END\n"
            "      CLOSE C_ITEM\n"
            "      MESSAGE 'PED: ' + @PED + ' TOTAL: ' + CAST(@TOTAL AS VARCHAR(10))\n"
            "      UPDATE DBA.PED SET TOTAL = @TOTAL WHERE EMP = @EMPRESAPAR AND PED = @PED\n"
            "      FETCH NEXT C_PED INTO @PED\n"
            "   END\n"
            "   CLOSE C_PED\n"
            "END");
    }
};

TEST_F(TsqlCursors, InnerCursorOpensAgainWithEachOuterRowAndAnErrorUndoesTheCall) {
    // The item of quantity zero divides by zero: the whole call is undone, the cursors let go.
    const std::string erro = errorOf("EXECUTE DBA.TOTALIZA '001'");
    EXPECT_NE(erro.find("Division by zero"), std::string::npos) << erro;
    EXPECT_NE(erro.find("in procedure 'TOTALIZA'"), std::string::npos) << erro;
    // Orders 0000001 and 0000002 were already totalled and updated before 0000003's item failed,
    // yet their totals are NULL again. The whole EXECUTE is undone, not only the failing
    // statement.
    EXPECT_EQ(rows("SELECT PED, TOTAL FROM DBA.PED WHERE EMP = '001' ORDER BY PED"),
              (Rows{{"0000001", "NULL"}, {"0000002", "NULL"}, {"0000003", "NULL"}}));
    EXPECT_EQ(one("SELECT COUNT(*) FROM DBA.ITEM WHERE UNIT IS NOT NULL"), "0");
    // The failed call had already sent MESSAGE lines for 0000001 and 0000002. Taking them here
    // leaves only the second call's lines for the check at the end.
    conn_->takeMessages();

    run("DELETE FROM DBA.ITEM WHERE QTD = 0");
    // With the zero-quantity item gone, the call runs to the end. Order 0000002, with no items,
    // gets 0.00 from the reset of @TOTAL, and company '002''s order keeps TOTAL NULL.
    run("EXECUTE DBA.TOTALIZA '001'");
    // 3 x 10.5 = 31.50; 2 x 1.124 (the price kept to three places) = 2.248 -> 2.25.
    EXPECT_EQ(rows("SELECT PED, TOTAL FROM DBA.PED ORDER BY EMP, PED"),
              (Rows{{"0000001", "33.75"}, {"0000002", "0.00"}, {"0000003", "0.00"}, {"0000001", "NULL"}}));
    // UNIT is @BASE / @QTD stored to two places: 31.50 / 3 = 10.50, and 2.25 / 2 = 1.125, which
    // becomes 1.13.
    EXPECT_EQ(rows("SELECT SEQ, UNIT FROM DBA.ITEM WHERE EMP = '001' ORDER BY SEQ"), (Rows{{"1", "10.50"}, {"2", "1.13"}}));
    // The messages show @TOTAL with the three places of NUMERIC(21,3), such as 33.750, and each
    // fits within the ten characters of the VARCHAR cast.
    EXPECT_EQ(conn_->takeMessages(), (std::vector<std::string>{"PED: 0000001 TOTAL: 33.750", "PED: 0000002 TOTAL: 0.000",
                                                               "PED: 0000003 TOTAL: 0.000"}));
}

TEST_F(TsqlCursors, CastsToCentsRoundHalfAwayFromZero) {
    struct Caso {
        const char* expressao;
        const char* esperado;
    };
    // Each expression goes into a three-place @V and is then cast to two places. For example, 31.5
    // * 17 / 100 = 5.355 gives 5.36 and its negative gives -5.36, 28.35 - 2.835 = 25.515 gives
    // 25.52, and 0.004 gives 0.00. 2.675 giving 2.68 shows the rounding works on the decimal
    // value. Storing the result back in a three-place @R and casting again must not change it.
    for (const Caso& c : {Caso{"31.5 * 17 / 100", "5.36"}, Caso{"-31.5 * 17 / 100", "-5.36"},
                          Caso{"28.35 - 10 * 28.35 / 100", "25.52"}, Caso{"2.675", "2.68"},
                          Caso{"1234567.895", "1234567.90"}, Caso{"0.004", "0.00"}}) {
        EXPECT_EQ(one(std::string("BEGIN DECLARE @V NUMERIC(21,3) DECLARE @R NUMERIC(21,3) SET @V = ") + c.expressao +
                      " SELECT @R = CAST(@V AS NUMERIC(21,2)) SELECT CAST(@R AS NUMERIC(21,2)) END"),
                  c.esperado)
            << c.expressao;
    }
}

TEST_F(TsqlCursors, SelectIntoVariableThatFindsNoRowKeepsItsValue) {
    // @A is 0 before the SELECT. With no row for '999' the assignment is skipped and @A stays 0,
    // so the IF sets it to 7, shown as 7.000. Had the empty SELECT set NULL, the IF would be false
    // and NULL would come back.
    EXPECT_EQ(one("BEGIN DECLARE @A NUMERIC(21,3) SELECT @A = 0 "
                  "SELECT @A = TOTAL FROM DBA.PED WHERE EMP = '999' "
                  "IF @A = 0 SELECT @A = 7 SELECT @A END"),
              "7.000");
    // The same rule holds for a CHAR variable and a WHERE that is never true.
    EXPECT_EQ(one("BEGIN DECLARE @U CHAR(2) SET @U = 'PA' SELECT @U = EMP FROM DBA.PED WHERE 1 = 0 SELECT @U END"), "PA");
}

TEST_F(TsqlCursors, MessageCutsATotalCastToTenCharacters) {
    // 12345678.5 in NUMERIC(21,3) reads 12345678.500, twelve characters. The cast to VARCHAR(10)
    // keeps the first ten, 12345678.5.
    run("BEGIN DECLARE @T NUMERIC(21,3) SET @T = 12345678.5 MESSAGE 'BASE: ' + CAST(@T AS VARCHAR(10)) END");
    EXPECT_EQ(conn_->takeMessages(), (std::vector<std::string>{"BASE: 12345678.5"}));
}

// A loop that moves its own rows along the index its cursor walks (a raise that orders by the price
// it raises) sees every row once, as the cursor's result stood when it was opened.
TEST_F(TsqlCursors, ALoopThatMovesItsRowsAlongTheCursorsIndexSeesEachRowOnce) {
    // VALOR has an index the ORDER BY can walk, and each pass adds 100, moving the row past the
    // rest of the range. A cursor that saw those moves would meet rows again. The stop at @N > 50
    // makes such a loop end with a wrong count instead of running without end.
    run("CREATE TABLE DBA.PRECO (COD INTEGER NOT NULL PRIMARY KEY, VALOR INTEGER NOT NULL, VISTO INTEGER DEFAULT 0)");
    run("CREATE INDEX IX_PRECO_VALOR ON DBA.PRECO (VALOR)");
    run("INSERT INTO DBA.PRECO (COD, VALOR) VALUES (1, 10), (2, 20), (3, 30), (4, 40), (5, 50)");
    struct Caso {
        const char* nome;
        const char* laco;
    };
    for (const Caso& c : {
             Caso{"fetch",
                  "BEGIN DECLARE @COD INTEGER DECLARE @N INTEGER SET @N = 0 "
                  "DECLARE C NO SCROLL CURSOR FOR SELECT COD FROM DBA.PRECO WHERE VALOR >= 10 ORDER BY VALOR "
                  "OPEN C FETCH NEXT C INTO @COD "
                  "WHILE (@@sqlstatus = 0) BEGIN "
                  "   SET @N = @N + 1 IF @N > 50 BREAK "
                  "   UPDATE DBA.PRECO SET VALOR = VALOR + 100, VISTO = VISTO + 1 WHERE COD = @COD "
                  "   FETCH NEXT C INTO @COD "
                  "END CLOSE C SELECT @N END"},
             Caso{"for",
                  "BEGIN DECLARE @N INTEGER SET @N = 0 "
                  "FOR L AS C CURSOR FOR SELECT COD AS K FROM DBA.PRECO WHERE VALOR >= 10 ORDER BY VALOR DO "
                  "   SET @N = @N + 1 IF @N > 50 THEN LEAVE L END IF; "
                  "   UPDATE DBA.PRECO SET VALOR = VALOR + 100, VISTO = VISTO + 1 WHERE COD = K; "
                  "END FOR; SELECT @N END"},
         }) {
        // The previous case left VALOR at 110 to 150 and VISTO at 1, so each case starts again
        // from 10 to 50 and 0.
        run("UPDATE DBA.PRECO SET VALOR = COD * 10, VISTO = 0");
        // One pass per row: five in all, and each VISTO ends at 1.
        EXPECT_EQ(one(c.laco), "5") << c.nome;
        EXPECT_EQ(rows("SELECT COD, VALOR, VISTO FROM DBA.PRECO ORDER BY COD"),
                  (Rows{{"1", "110", "1"}, {"2", "120", "1"}, {"3", "130", "1"}, {"4", "140", "1"}, {"5", "150", "1"}}))
            << c.nome;
    }
}

// The status of the last statement read before any statement ran: none ran, nothing was counted.
TEST_F(TsqlCursors, RowCountAndErrorBeforeAnyStatementAreZero) {
    // No statement has run, both at top level and first thing inside a block, so both values read
    // 0.
    EXPECT_EQ(rows("SELECT @@ROWCOUNT, @@ERROR"), (Rows{{"0", "0"}}));
    EXPECT_EQ(rows("BEGIN SELECT @@ROWCOUNT, @@ERROR END"), (Rows{{"0", "0"}}));
    run("CREATE PROCEDURE DBA.ESTADO AS BEGIN SELECT @@ROWCOUNT, @@ERROR END");
    // A called procedure starts with @@ROWCOUNT 0 even right after its caller's UPDATE. In the
    // same block, a SELECT after that UPDATE sees its 4 rows, one for each order in PED.
    EXPECT_EQ(rows("BEGIN UPDATE DBA.PED SET TOTAL = 1 EXECUTE DBA.ESTADO END"), (Rows{{"0", "0"}}));
    EXPECT_EQ(rows("BEGIN UPDATE DBA.PED SET TOTAL = 1 SELECT @@ROWCOUNT, @@ERROR END"), (Rows{{"4", "0"}}));
}

}  // namespace
}  // namespace talvex::db::testing
