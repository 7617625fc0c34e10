// Procedures, functions and cursors: the business objects of the fixtures and routines written by tests.
#include "EmbeddedTestSupport.h"

namespace talvex::db::testing {
namespace {

class Procedures : public EmbeddedTest {
protected:
    void SetUp() override {
        EmbeddedTest::SetUp();
        loadSchema();
    }
};

// With no entry yet for company '001', cash '002' on that date, the batch yields 1. That is either
// the procedure's own result or the `<= 0` branch lifting it. After a row with CODIGO '00007' is
// stored, the batch yields 8, one past the highest stored code.
TEST_F(Procedures, NextCashEntryCodeThroughExecuteWithReturnValue) {
    const std::string batch =
        "begin\ndeclare @NovoCodigo Integer\nexecute @NovoCodigo = dba.NovoCodigo_CxaLancto '001', '002', '2024/03/05'\n"
        "if (@NovoCodigo = -1) begin\n   raiserror 99999 'Erro na atualização do próximo código de lançamento!'\nend\n"
        "if @NovoCodigo <= 0 \n   Set @NovoCodigo = 1 \nselect @NovoCodigo as NOVOCODIGO\nend";
    EXPECT_EQ(one(batch), "1");
    run("INSERT INTO DBA.TBCXALANCTO (EMPRESA, CAIXA, DATA, CODIGO, VALOR_DH) VALUES ('001', '002', '2024/03/05', '00007', 10)");
    EXPECT_EQ(one(batch), "8");
    // The batch is run through the connection directly, not through one(), so the result's column
    // name can be checked: the alias NOVOCODIGO must survive as written.
    auto rs = conn_->execute(batch);
    ASSERT_TRUE(rs);
    EXPECT_EQ(rs->columns().at(0).name, "NOVOCODIGO");
}

// With a NULL company, the error text shows that the procedure answered -1. raiserror then
// surfaces only its message text as the error, not its number.
TEST_F(Procedures, RaiserrorCarriesItsText) {
    EXPECT_EQ(errorOf("begin declare @x integer execute @x = dba.NovoCodigo_CxaLancto NULL, '1', '2024/01/01' "
                      "if (@x = -1) begin raiserror 99999 'Erro na atualização do próximo código de lançamento!' end end"),
              "Erro na atualização do próximo código de lançamento!");
}

// The function is called inside a SELECT assignment, and each run advances its counter. The last
// query shows that the arguments 'P', '001', 3 key the counter row, which holds 2 after two runs.
TEST_F(Procedures, OrderNumberFunctionInAnExpressionAdvances) {
    const std::string batch =
        "BEGIN\n   DECLARE @EMPRESA CHAR(03) \n   DECLARE @PEDIDO  CHAR(08) \n   SELECT @EMPRESA = '001' \n"
        "   Select @PEDIDO = DBA.RetornaUltimoCodigo('P',@EMPRESA,3) \n   SELECT @PEDIDO AS PEDIDO \nEND";
    EXPECT_EQ(one(batch), "1");
    EXPECT_EQ(one(batch), "2");
    EXPECT_EQ(one("SELECT ULTIMO FROM DBA.TBGERULTIMOCODIGO WHERE TABELA = 'P' AND EMPRESA = '001' AND IMPRESSO = 3"), "2");
}

// Same advancing counter, reached through the `SELECT function(...) INTO @var` form rather than an
// assignment.
TEST_F(Procedures, RemittanceNumberSelectedIntoVariable) {
    const std::string batch = "BEGIN\n   declare @idseq INTEGER \n   select dba.RETORNA_ATUALIZA_TBGERULTIMOCODIGO_HOST "
                              "('TBRECPROTESTO','001' ) into @idseq \n   select @idseq as Idseq  \nEND";
    EXPECT_EQ(one(batch), "1");
    EXPECT_EQ(one(batch), "2");
}

// The document starts blocked ('S'). The procedure must clear the block and record the user passed
// to it. The FIRE_TRIGGERS switches sit in nested BEGIN blocks of the same batch.
TEST_F(Procedures, BlockProcedureLiftsTheBlock) {
    run("INSERT INTO DBA.TBRECDOCUMENTO (EMPRESA, CLIENTE, SERIE, NR_DOCUMENTO, PARCELA, VALOR, BLOQUEADO) "
        "VALUES ('001', '00000010', '1', '0000000123', '01', 50, 'S')");
    run("BEGIN\n  BEGIN SET OPTION DBA.FIRE_TRIGGERS = 'OFF' END\n  execute DBA.BLOQUEIO_DESBLOQUEIO 'D','REC','MASTER','','001',"
        "'00000010','1','0000000123','01'\n  BEGIN SET OPTION DBA.FIRE_TRIGGERS = 'ON' END\nEND");
    EXPECT_EQ(rows("SELECT BLOQUEADO, USUARIO_BLOQUEIO FROM DBA.TBRECDOCUMENTO"), (Rows{{"N", "MASTER"}}));
}

// A found note becomes 'C' with the user recorded. An unknown note number raises the procedure's
// own error text.
TEST_F(Procedures, CancelEntryProcedure) {
    run("INSERT INTO DBA.TBESTENTRADA (EMPRESA, FORNECEDOR, SERIE, NUMERO_NF) VALUES ('001', '00000005', '1', '000000777')");
    run("execute DBA.CANCELA_ENTRADA '001','00000005','1','000000777','MASTER'");
    EXPECT_EQ(rows("SELECT STATUS, USUARIO FROM DBA.TBESTENTRADA"), (Rows{{"C", "MASTER"}}));
    EXPECT_EQ(errorOf("execute DBA.CANCELA_ENTRADA '001','00000005','1','999','MASTER'"), "Nota de entrada não encontrada");
}

// b defaults to 10, so 5 gives 15. The owner may be omitted, owner and name match in any case, and
// named arguments may come in any order.
TEST_F(Procedures, CallAndNamedArguments) {
    run("CREATE PROCEDURE DBA.SOMA(IN a INTEGER, IN b INTEGER DEFAULT 10) BEGIN SELECT a + b AS TOTAL; END");
    EXPECT_EQ(one("CALL DBA.SOMA(1, 2)"), "3");
    EXPECT_EQ(one("CALL SOMA(5)"), "15");
    EXPECT_EQ(one("CALL dba.soma(b => 1, a => 1)"), "2");
}

// The OUTPUT parameter writes back into the caller's @R: 21 * 2 = 42.
TEST_F(Procedures, OutputParameter) {
    run("CREATE PROCEDURE DBA.DOBRO @X INTEGER, @Y INTEGER OUTPUT AS BEGIN SET @Y = @X * 2 END");
    EXPECT_EQ(one("BEGIN DECLARE @R INTEGER EXECUTE DBA.DOBRO 21, @R OUTPUT SELECT @R END"), "42");
}

// Only company '001' is read, in PARCELA order: 10 then 20.50, totalling 30.50. Each MESSAGE is
// queued in order for takeMessages. The UPDATE blocks just the 20.50 row, since the 99 row belongs
// to '002'. The procedure is listed in SYSOBJECTS with TYPE 'P'.
TEST_F(Procedures, CursorWhileAndSqlStatus) {
    run("INSERT INTO DBA.TBRECDOCUMENTO (EMPRESA, CLIENTE, SERIE, NR_DOCUMENTO, PARCELA, VALOR) VALUES "
        "('001', '1', '1', '1', '01', 10), ('001', '1', '1', '1', '02', 20.5), ('002', '1', '1', '1', '01', 99)");
    run("CREATE PROCEDURE dba.TOTALIZA(@EMPRESAPAR CHAR(03)) AS\n"
        "BEGIN\n"
        "  DECLARE @VALOR NUMERIC(15,2)\n"
        "  DECLARE @TOTAL NUMERIC(15,2)\n"
        "  DECLARE @PARCELA CHAR(3)\n"
        "  DECLARE C_DOC NO SCROLL CURSOR FOR SELECT PARCELA, VALOR FROM DBA.TBRECDOCUMENTO WHERE EMPRESA = @EMPRESAPAR ORDER BY PARCELA\n"
        "  SET @TOTAL = 0\n"
        "  OPEN C_DOC\n"
        "  FETCH NEXT C_DOC INTO @PARCELA, @VALOR\n"
        "  WHILE (@@SqlStatus = 0) BEGIN\n"
        "    SET @TOTAL = @TOTAL + @VALOR\n"
        "    MESSAGE 'PARC: ' + @PARCELA + ' TOTAL: ' + CAST(@TOTAL AS VARCHAR(10))\n"
        "    FETCH NEXT C_DOC INTO @PARCELA, @VALOR\n"
        "  END\n"
        "  CLOSE C_DOC\n"
        "  UPDATE DBA.TBRECDOCUMENTO SET BLOQUEADO = 'S' WHERE EMPRESA = @EMPRESAPAR AND VALOR > 15\n"
        "  SELECT @TOTAL AS TOTAL\n"
        "END");
    EXPECT_EQ(rowsOf(*conn_, "EXECUTE dba.TOTALIZA '001'"), (Rows{{"30.50"}}));
    EXPECT_EQ(conn_->takeMessages(), (std::vector<std::string>{"PARC: 01 TOTAL: 10.00", "PARC: 02 TOTAL: 30.50"}));
    EXPECT_EQ(one("SELECT COUNT(*) FROM DBA.TBRECDOCUMENTO WHERE BLOQUEADO = 'S'"), "1");
    EXPECT_EQ(one("SELECT COUNT(*) FROM dba.SYSOBJECTS WHERE NAME = 'TOTALIZA' AND TYPE = 'P'"), "1");
}

// SYSOBJECTS holds no row for the procedure before CREATE and exactly one after it. The one entry
// dated 2024/03/10 falls inside the BETWEEN range, so the message reports a count of 1.
TEST_F(Procedures, ReprocessProcedureCreatedOnceAndExecuted) {
    const std::string create =
        "CREATE PROCEDURE dba.REPROCESSAICMS(@EMPRESAPAR CHAR(03),@DATAINICIAL DATETIME,@DATAFINAL DATETIME)\n"
        "AS\nBEGIN\n  DECLARE @QTD INTEGER\n"
        "  SELECT @QTD = COUNT(*) FROM DBA.TBESTENTRADA WHERE EMPRESA = @EMPRESAPAR AND DATA_ENTRADA BETWEEN @DATAINICIAL AND @DATAFINAL\n"
        "  MESSAGE 'EMP: ' + @EMPRESAPAR + ' QTD: ' + CAST(@QTD AS VARCHAR(10))\nEND";
    auto exists = [&] { return rows("SELECT * FROM dba.SYSOBJECTS\nWHERE NAME = 'REPROCESSAICMS' ").size(); };
    EXPECT_EQ(exists(), 0u);
    run(create);
    EXPECT_EQ(exists(), 1u);
    run("INSERT INTO DBA.TBESTENTRADA (EMPRESA, FORNECEDOR, SERIE, NUMERO_NF, DATA_ENTRADA) VALUES ('001', '1', '1', '1', '2024/03/10')");
    // Option blocks, tabs and the EXECUTE share one batch without separators.
    run("BEGIN \t SET OPTION DBA.FIRE_TRIGGERS = 'OFF' END EXECUTE dba.REPROCESSAICMS '001','2024/03/01','2024/03/31' "
        "BEGIN \t SET OPTION DBA.FIRE_TRIGGERS = 'ON' END ");
    EXPECT_EQ(conn_->takeMessages(), (std::vector<std::string>{"EMP: 001 QTD: 1"}));
}

TEST_F(Procedures, ErrorInsideProcedureNamesIt) {
    run("CREATE PROCEDURE DBA.QUEBRADA AS\nBEGIN\n  DELETE FROM DBA.NAO_HA\nEND");
    std::string e = errorOf("EXECUTE DBA.QUEBRADA");
    EXPECT_NE(e.find("Table 'NAO_HA' not found (line 3, column 15) in procedure 'QUEBRADA'"), std::string::npos) << e;
}

// 10 is above 5 but not above 15, so it gets 'M'. 20.5 gets 'S'. 1 matches neither branch and
// keeps 'N', the value its row got without BLOQUEADO being given. Nested IF ... END IF inside FOR
// ... END FOR is the Watcom form.
TEST_F(Procedures, WatcomForLoopAndNestedIf) {
    run("INSERT INTO DBA.TBRECDOCUMENTO (EMPRESA, CLIENTE, SERIE, NR_DOCUMENTO, PARCELA, VALOR) VALUES "
        "('001', '1', '1', '1', '01', 10), ('001', '1', '1', '1', '02', 20.5), ('001', '1', '1', '1', '03', 1)");
    run("CREATE PROCEDURE DBA.MARCA(IN emp CHAR(3))\n"
        "BEGIN\n"
        "  FOR lista AS c_doc NO SCROLL CURSOR FOR SELECT PARCELA AS parc, VALOR AS val FROM DBA.TBRECDOCUMENTO WHERE EMPRESA = emp DO\n"
        "    IF val > 15 THEN\n"
        "      UPDATE DBA.TBRECDOCUMENTO SET BLOQUEADO = 'S' WHERE EMPRESA = emp AND PARCELA = parc;\n"
        "    ELSE IF val > 5 THEN\n"
        "        UPDATE DBA.TBRECDOCUMENTO SET BLOQUEADO = 'M' WHERE EMPRESA = emp AND PARCELA = parc;\n"
        "      END IF;\n"
        "    END IF;\n"
        "  END FOR;\n"
        "END");
    run("CALL DBA.MARCA('001')");
    EXPECT_EQ(rows("SELECT PARCELA, BLOQUEADO FROM DBA.TBRECDOCUMENTO ORDER BY PARCELA"),
              (Rows{{"01", "M"}, {"02", "S"}, {"03", "N"}}));
}

// The doubled apostrophes in the built text become single quotes when it runs. EXECUTE IMMEDIATE
// with INTO writes the outer batch's variable.
TEST_F(Procedures, ExecuteOfABuiltText) {
    run("BEGIN DECLARE @T VARCHAR(60) SET @T = 'TBGER' + 'CIDADE' "
        "EXECUTE ('INSERT INTO DBA.' + @T + ' (CODIGO, NOME, ESTADO) VALUES (9, ''Lapa'', ''PR'')') END");
    EXPECT_EQ(one("SELECT NOME FROM DBA.TBGERCIDADE"), "Lapa");
    EXPECT_EQ(one("BEGIN DECLARE @N INTEGER EXECUTE IMMEDIATE 'SELECT COUNT(*) INTO @N FROM DBA.TBGERCIDADE' SELECT @N END"), "1");
}

// IF without THEN guards the base case: 5 * 4 * 3 * 2 * 1 = 120.
TEST_F(Procedures, RecursiveFunction) {
    run("CREATE FUNCTION DBA.FAT(@N INTEGER) RETURNS INTEGER BEGIN IF @N <= 1 RETURN 1 RETURN @N * DBA.FAT(@N - 1) END");
    EXPECT_EQ(one("SELECT DBA.FAT(5)"), "120");
}

TEST_F(Procedures, UnknownProcedureNamesItAndThePosition) {
    std::string e = errorOf("BEGIN\n  EXECUTE DBA.NAO_EXISTE 1\nEND");
    EXPECT_NE(e.find("Procedure 'NAO_EXISTE' not found"), std::string::npos) << e;
    EXPECT_NE(e.find("line 2, column 11"), std::string::npos) << e;
}

}  // namespace
}  // namespace talvex::db::testing
