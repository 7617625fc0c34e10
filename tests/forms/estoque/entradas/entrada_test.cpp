// Stock entries: which entries the selection takes, an entry written whole with its items, stock
// movements, instalments and additions, as cancelled or as in the source, a present entry left
// alone, a missing nature of operation, and a failing entry that the next run copies whole.
#include "EntradaFixture.h"

namespace talvex::transfer {
namespace {

using namespace copiador;

using testing::Rows;

// The fixture seeds the official database with one supplier, two products, a payment term and five
// entries. It seeds both databases with the natures. Only entry 000000001 meets every default
// filter: status 'A', typed inside March 2024, and nature 1 with GERA_ICMS and INTEGRADO_ESF both
// 'S'.
class EntradaTest : public testing::EntradaFixture {
protected:
    void SetUp() override {
        EntradaFixture::SetUp();
        // Natures 1, 2 and 4 sit in both databases. The selection joins on the nature, and the
        // copy looks for it in the contingency database, so these entries find theirs.
        for (db::Database* d : {&oficial, &contingencia})
            run(*d, "INSERT INTO DBA.TBESTNATUREZA (EMPRESA, CODIGO, DESCRICAO, GERA_ICMS, INTEGRADO_ESF) VALUES "
                    "('001', 1, 'Compra', 'S', 'S'), ('001', 2, 'Remessa', 'N', 'S'), ('001', 4, 'Bonificação', 'S', 'N')");
        // Nature 3 exists only in the official database and leaves GERA_ICMS and INTEGRADO_ESF
        // unset. Any entry using it needs IgnorarEntradaESF to be selected, and then fails for the
        // missing nature.
        run(oficial, "INSERT INTO DBA.TBESTNATUREZA (EMPRESA, CODIGO, DESCRICAO) VALUES ('001', 3, 'Só no oficial')");
        // Term 7 exists only in the official database. Entry 000000001 points at it, so the copy
        // has to bring it over before the entry.
        run(oficial, "INSERT INTO DBA.TBESTPRAZOCOMPRA (EMPRESA, CODIGO, DESCRICAO, PARCELAS, USUARIO, CHEQUE_PREDATADO) "
                     "VALUES ('001', 7, '30/60 dias', 2, 'ANA', 'N')");
        // The doubled quote stores the name as d'Ávila. The supplier test later collides on
        // exactly this name.
        run(oficial, "INSERT INTO DBA.TBUNICLIFORDADOS (CODIGO, NOME) VALUES ('000001', 'Fornecedor d''Ávila')");
        run(oficial, "INSERT INTO DBA.TBUNICLIFOR (EMPRESA, CODIGO) VALUES ('001', '000001')");
        run(oficial, "INSERT INTO DBA.TBESTPRODUTO (EMPRESA, CODIGO_INT, DESCRICAO, STATUS) VALUES "
                     "('001', '0000000A', 'Tomada', 'A'), ('001', '0000000B', 'Cabo', 'A')");
        run(oficial, "INSERT INTO DBA.TBESTFOR_PROD (EMPRESA, FORNECEDOR, PRODUTO, STATUS) VALUES ('001', '000001', '0000000A', 'A')");
        // The only entry that points at a payment term (7). The other entries pass NULL.
        entrada("000000001", 1, "'2024/03/05 10:00:00'", "'A'", "7");
        // CST '00' with an 18 rate arrives as "000".
        item("000000001", 1, "0000000A", "'00'", "18");
        // An empty CST with a zero rate arrives as "060".
        item("000000001", 2, "0000000B", "''", "0");
        // CST '10' with a 12 rate stays "10". This item has no stock movement.
        item("000000001", 3, "0000000A", "'10'", "12");
        // Two movements under one identifier: the first is written.
        run(oficial, "INSERT INTO DBA.TBUNIMOV_ALMOX (EMPRESA, PRODUTO, COR, TAMANHO, DATA, ALMOX, ORIGEM, IDENTIFICADOR, "
                     "QUANTIDADE) VALUES ('001', '0000000A', '', '', '2024/03/05', 1, 'ENT', 1, 5), "
                     "('001', '0000000A', '', '', '2024/03/05', 2, 'ENT', 1, 3), ('001', '0000000B', '', '', '2024/03/05', 1, 'ENT', 2, 1)");
        // Two instalments of 617.28 each, which sum to VALOR_NF 1234.56. The second instalment has
        // no document.
        filhas("000000001", "'D-1'");
        entrada("000000002", 2, "'2024/03/06 08:00:00'", "'A'", "NULL");     // nature without ICMS
        entrada("000000003", 1, "'2024/03/07 08:00:00'", "'C'", "NULL");     // cancelled
        // Even with the fiscal flags ignored, this entry and the cancelled one above are never
        // selected.
        entrada("000000004", 1, "'2024/04/01 00:00:00'", "'A'", "NULL");     // after the period
        entrada("000000005", 4, "'2024/03/08 08:00:00'", "'A'", "NULL");     // not integrated
        // The period is given as day/month/year. The trace shows it compared as '2024/03/01' and
        // '2024/03/31' against DATE(DATA_DIGITACAO), so 2024/04/01 falls outside it.
        ajustes.Inicio = "01/03/2024";
        ajustes.Fim = "31/03/2024";
    }
    // The date, status and term arrive as raw SQL text, so callers pass quoted literals or NULL.
    // AUTORIZACAO_COMPRA 99 and ID_ENTRADA 42 come back NULL in the contingency database. Going by
    // the expectation below, OBSERVACAO is stored with a quote, one backslash and the word NULL,
    // and the copy must keep these as text.
    void entrada(const char* nf, int natureza, const char* digitacao, const char* status, const char* prazo) {
        run(oficial, std::string("INSERT INTO DBA.TBESTENTRADA (EMPRESA, FORNECEDOR, SERIE, NUMERO_NF, DATA_EMISSAO, ") +
                         "DATA_ENTRADA, COD_NAT_OPERACAO, VALOR_NF, AUTORIZACAO_COMPRA, PRAZO_COMPRA, USUARIO, DATA_DIGITACAO, "
                         "STATUS, ID_ENTRADA, OBSERVACAO, CHAVE_ACESSO_DANFE) VALUES ('001', '000001', '1', '" + nf +
                         "', '2024/03/01', '2024/03/02', " + std::to_string(natureza) + ", 1234.56, 99, " + prazo +
                         ", 'ANA', " + digitacao + ", " + status + ", 42, 'Nota: d''água \\\\ NULL', NULL)");
    }
    // The id fills both IDENTIFICADOR and SEQ_ITEM. PRAZO_ULT_COMPRA_ANT 30 is expected as NULL
    // after the copy.
    void item(const char* nf, int id, const char* produto, const char* cst, const char* aliquota) {
        run(oficial, std::string("INSERT INTO DBA.TBESTITENSENTRADA (EMPRESA, FORNECEDOR, SERIE, NUMERO_NF, PRODUTO, COR, ") +
                         "TAMANHO, QUANTIDADE, VALOR_UNITARIO, IDENTIFICADOR, SEQ_ITEM, CST_ICMS, ALIQUOTA_ICMS_NORMAL, "
                         "PRAZO_ULT_COMPRA_ANT, FP_DATA_ULT_COMPRA, CFOP, USUARIO) VALUES ('001', '000001', '1', '" + nf + "', '" +
                         produto + "', '', '', 2.5, 10.1234, " + std::to_string(id) + ", " + std::to_string(id) + ", " + cst +
                         ", " + aliquota + ", 30, '2023/12/31', '1102', 'ANA')");
    }
    // The addition has ID_INTEGRACAO_CTB 77, which arrives NULL. Its single item row names product
    // 0000000A.
    void filhas(const char* nf, const char* documento) {
        // This is the quoted key list of company, supplier, series and number, shared by the three
        // child inserts.
        const std::string k = std::string("'001', '000001', '1', '") + nf + "'";
        run(oficial, "INSERT INTO DBA.TBESTENTRADA_PRAZOCOMPRA (EMPRESA, FORNECEDOR, SERIE, NUMERO_NF, PARCELA, NUMERO_DOC, "
                     "VENCIMENTO, VALOR) VALUES (" + k + ", 1, " + documento + ", '2024/04/05', 617.28), (" + k +
                     ", 2, NULL, '2024/05/05', 617.28)");
        run(oficial, "INSERT INTO DBA.TBESTENTRADA_ADICIONAIS (EMPRESA, FORNECEDOR, SERIE, NUMERO_NF, ADICIONAL, VALOR, "
                     "ID_INTEGRACAO_CTB) VALUES (" + k + ", 3, 10.5, 77)");
        run(oficial, "INSERT INTO DBA.TBESTENTRADA_ADICIONAIS_ITENS (EMPRESA, FORNECEDOR, SERIE, NUMERO_NF, ADICIONAL, "
                     "PRODUTO, COR, TAMANHO, VALOR) VALUES (" + k + ", 3, '0000000A', '', '', 10.5)");
    }
    // The entries and their rows out of the contingency database again.
    void limpa() {
        // Every row of these tables is removed, so each pass starts with no entries.
        for (const char* t : {"TBESTENTRADA", "TBESTITENSENTRADA", "TBUNIMOV_ALMOX", "TBESTENTRADA_ADICIONAIS",
                              "TBESTENTRADA_ADICIONAIS_ITENS"})
            run(contingencia, std::string("DELETE FROM DBA.") + t);
        // Only supplier 000001's instalments are removed. The colliding row of supplier 000009 set
        // up in the last test therefore survives between its passes.
        run(contingencia, "DELETE FROM DBA.TBESTENTRADA_PRAZOCOMPRA WHERE FORNECEDOR = '000001'");
    }
    Rows notas() { return rows(contingencia, "SELECT NUMERO_NF, STATUS FROM TBESTENTRADA ORDER BY 1"); }
};

TEST_F(EntradaTest, AnOpenEntryArrivesWholeWithItsMovementsAndChildRows) {
    // The argument false copies entries as in the source, with their stock movements.
    const ResultadoCopia r = copia(false);
    ASSERT_TRUE(r.ok()) << r.primeiroErro;
    // One row is read, because of the five entries only the first passes the filters.
    EXPECT_EQ(r.lidos, 1);
    EXPECT_EQ(r.copiados, 1);
    EXPECT_EQ(notas(), (Rows{{"000000001", "A"}}));
    // The header as the source, but the links the contingency database cannot follow.
    iguais("SELECT EMPRESA, FORNECEDOR, SERIE, NUMERO_NF, DATA_EMISSAO, DATA_ENTRADA, COD_NAT_OPERACAO, VALOR_NF, "
           "PRAZO_COMPRA, USUARIO, DATA_DIGITACAO, STATUS, OBSERVACAO, CHAVE_ACESSO_DANFE FROM TBESTENTRADA "
           "WHERE NUMERO_NF = '000000001'");
    // These two links are left out of the comparison above because they arrive NULL. The
    // observation comes through character for character.
    EXPECT_EQ(rows(contingencia, "SELECT AUTORIZACAO_COMPRA, ID_ENTRADA, OBSERVACAO FROM TBESTENTRADA"),
              (Rows{{"NULL", "NULL", "Nota: d'água \\ NULL"}}));
    // Tax situation: "00" takes the default, a zero normal rate "060", any other stays.
    EXPECT_EQ(rows(contingencia, "SELECT IDENTIFICADOR, CST_ICMS, PRAZO_ULT_COMPRA_ANT FROM TBESTITENSENTRADA ORDER BY 1"),
              (Rows{{"1", "000", "NULL"}, {"2", "060", "NULL"}, {"3", "10", "NULL"}}));
    iguais("SELECT IDENTIFICADOR, PRODUTO, QUANTIDADE, VALOR_UNITARIO, SEQ_ITEM, FP_DATA_ULT_COMPRA, CFOP "
           "FROM TBESTITENSENTRADA ORDER BY 1");
    // Identifier 1 has two movements, in almox 1 (5) and almox 2 (3), and only the first is
    // written. Item 3 has none.
    EXPECT_EQ(rows(contingencia, "SELECT IDENTIFICADOR, ALMOX, QUANTIDADE FROM TBUNIMOV_ALMOX ORDER BY 1"),
              (Rows{{"1", "1", "5.000"}, {"2", "1", "1.000"}}));
    iguais("SELECT * FROM TBESTENTRADA_PRAZOCOMPRA ORDER BY PARCELA");
    iguais("SELECT * FROM TBESTENTRADA_ADICIONAIS_ITENS");
    // The value comes back with two decimals, and the accounting link comes back NULL.
    EXPECT_EQ(rows(contingencia, "SELECT ADICIONAL, VALOR, ID_INTEGRACAO_CTB FROM TBESTENTRADA_ADICIONAIS"),
              (Rows{{"3", "10.50", "NULL"}}));
    // Made present first: supplier, products, the supplier link and the payment term.
    EXPECT_EQ(one(contingencia, "SELECT COUNT(*) FROM TBUNICLIFOR WHERE CODIGO = '000001'"), "1");
    // Both products arrive, although only 0000000A is linked to the supplier.
    EXPECT_EQ(rows(contingencia, "SELECT CODIGO_INT FROM TBESTPRODUTO ORDER BY 1"), (Rows{{"0000000A"}, {"0000000B"}}));
    EXPECT_EQ(rows(contingencia, "SELECT PRODUTO FROM TBESTFOR_PROD"), (Rows{{"0000000A"}}));
    iguais("SELECT EMPRESA, CODIGO, DESCRICAO, PARCELAS, USUARIO, CHEQUE_PREDATADO FROM TBESTPRAZOCOMPRA");
    // The stock bar's maximum and position both equal the one entry read.
    EXPECT_EQ(ProgressBarUni.max(), 1);
    EXPECT_EQ(ProgressBarUni.position(), 1);
    EXPECT_TRUE(log().empty());
    EXPECT_TRUE(MemoLog.lines().lines().empty());
    // The selection SQL is traced with CRLF line ends. It shows company '001', the status and both
    // nature flags, the period, and the order by typing time.
    EXPECT_EQ(traco("SqlEntrada.txt"),
              "SELECT CAST(TBESTENTRADA.OBSERVACAO AS VARCHAR(255)) AS OBSERVACAO,TBESTENTRADA.*, \r\n"
              "TBESTPRAZOCOMPRA.DESCRICAO AS DESCRICAO_PRAZOCOMPRA,\r\n"
              "TBESTPRAZOCOMPRA.PARCELAS  AS PARCELAS_PRAZOCOMPRA,\r\n"
              "TBESTPRAZOCOMPRA.USUARIO   AS USUARIO_PRAZOCOMPRA,\r\n"
              "TBESTPRAZOCOMPRA.CHEQUE_PREDATADO AS CHPRE_PRAZOCOMPRA\r\n"
              "FROM DBA.TBESTENTRADA \r\n"
              "JOIN DBA.TBESTNATUREZA ON TBESTENTRADA.EMPRESA = TBESTNATUREZA.EMPRESA AND \r\n"
              "TBESTENTRADA.COD_NAT_OPERACAO = TBESTNATUREZA.CODIGO \r\n"
              "LEFT OUTER JOIN DBA.TBESTPRAZOCOMPRA ON TBESTENTRADA.EMPRESA = TBESTPRAZOCOMPRA.EMPRESA AND \r\n"
              "TBESTENTRADA.PRAZO_COMPRA = TBESTPRAZOCOMPRA.CODIGO \r\n"
              "WHERE TBESTENTRADA.EMPRESA = '001' AND TBESTENTRADA.STATUS = 'A' \r\n"
              "AND TBESTNATUREZA.GERA_ICMS = 'S' AND TBESTNATUREZA.INTEGRADO_ESF = 'S' \r\n"
              "AND DATE(TBESTENTRADA.DATA_DIGITACAO) >= '2024/03/01' AND DATE(TBESTENTRADA.DATA_DIGITACAO) <= "
              "'2024/03/31' \r\n"
              "ORDER BY TBESTENTRADA.DATA_DIGITACAO \r\n");

    // A present entry is left alone, whatever its status there, and still counted.
    run(contingencia, "UPDATE TBESTENTRADA SET STATUS = 'X'");
    // A second run finds the entry present, counts it as ignored and leaves its status X
    // untouched.
    const ResultadoCopia segunda = copia(false);
    EXPECT_EQ(segunda.ignorados, 1);
    EXPECT_EQ(notas(), (Rows{{"000000001", "X"}}));
    EXPECT_EQ(ProgressBarUni.position(), 1);
    // The items are not written again: three, not six.
    EXPECT_EQ(one(contingencia, "SELECT COUNT(*) FROM TBESTITENSENTRADA"), "3");
}

TEST_F(EntradaTest, AsCancelledTheEntryHasNoMovementsAndShowsOnTheRegistersBar) {
    // The argument true copies entries as cancelled.
    ASSERT_TRUE(copia(true).ok());
    EXPECT_EQ(notas(), (Rows{{"000000001", "C"}}));
    // Items still arrive, but the stock movements do not.
    EXPECT_EQ(one(contingencia, "SELECT COUNT(*) FROM TBESTITENSENTRADA"), "3");
    EXPECT_EQ(one(contingencia, "SELECT COUNT(*) FROM TBUNIMOV_ALMOX"), "0");
    // Progress moves on the registers bar and the stock bar stays at zero.
    EXPECT_EQ(ProgressBarRepCad.position(), 1);
    EXPECT_EQ(ProgressBarUni.position(), 0);
}

TEST_F(EntradaTest, IgnoringTheFiscalFlagsTakesEveryOpenEntryOfThePeriod) {
    for (const auto& [ignora, esperado] :
         {std::pair{false, Rows{{"000000001"}}}, std::pair{true, Rows{{"000000001"}, {"000000002"}, {"000000005"}}}}) {
        // Each pass starts empty, so the entries of the previous pass are not counted as present.
        limpa();
        ajustes.IgnorarEntradaESF = ignora;
        ASSERT_TRUE(copia(true).ok());
        // Ignoring the flags adds nature 2 (no ICMS) and nature 4 (not integrated). The cancelled
        // entry and the April entry stay out.
        EXPECT_EQ(rows(contingencia, "SELECT NUMERO_NF FROM TBESTENTRADA ORDER BY 1"), esperado) << ignora;
    }
}

TEST_F(EntradaTest, AMissingNatureStopsTheCopyBeforeAnyEntry) {
    // Typed after the first entry: its supplier and term are copied, no entry is.
    entrada("000000006", 3, "'2024/03/09 08:00:00'", "'A'", "NULL");
    // Without this, nature 3's unset flags would keep entry 000000006 out of the selection.
    ajustes.IgnorarEntradaESF = true;
    const ResultadoCopia r = copia(true);
    EXPECT_FALSE(r.ok());
    EXPECT_TRUE(notas().empty());
    // The term and the supplier are already in the contingency database when the nature check
    // stops the copy.
    EXPECT_EQ(one(contingencia, "SELECT COUNT(*) FROM TBESTPRAZOCOMPRA"), "1");
    EXPECT_EQ(one(contingencia, "SELECT COUNT(*) FROM TBUNICLIFOR"), "1");
    const std::string texto = "Natureza da entrada não cadastrada,cadastre primeiro a natureza, para a entrada ser "
                              "exportada. Natureza : 3";
    // The memo line holds the section, the table and key of the missing row, and the message
    // naming nature 3.
    EXPECT_EQ(MemoLog.lines().lines(), (std::vector<std::string>{"Erro no processando de entradas : TBESTNATUREZA "
                                                                  "(EMPRESA = '001', CODIGO = 3): " + texto}));
    // The run log stays empty, and no message box is shown for this error.
    EXPECT_TRUE(log().empty()) << log().front();
    EXPECT_TRUE(dialogs.messages().empty());
}

// A supplier whose copy fails ends the copy before any entry; the run log keeps that copy's own
// line only, and the entries' memo none.
TEST_F(EntradaTest, ASupplierThatCannotBeCopiedIsLoggedOnce) {
    // A unique name in the contingency database, already used by code 000099, makes inserting
    // supplier 000001 fail.
    run(contingencia, "CREATE UNIQUE INDEX UQ_NOME ON DBA.TBUNICLIFORDADOS (NOME)");
    run(contingencia, "INSERT INTO DBA.TBUNICLIFORDADOS (CODIGO, NOME) VALUES ('000099', 'Fornecedor d''Ávila')");
    // On the schedule no message box is expected.
    ajustes.Automatico = true;
    const ResultadoCopia r = copia(false);
    EXPECT_EQ(r.falhas, 1);
    EXPECT_TRUE(r.interrompida);
    EXPECT_TRUE(notas().empty());
    ASSERT_EQ(log().size(), 1u) << log().back();
    // rfind with position 0 checks that the line starts with "Cliente - ".
    EXPECT_EQ(log()[0].rfind("Cliente - ", 0), 0u) << log()[0];
    EXPECT_TRUE(MemoLog.lines().lines().empty()) << MemoLog.lines().lines().front();
}

// A failing entry stands in for a run killed in its middle: nothing of it stays, the entries before
// it do, and the next run brings the rest, each entry once with all its rows.
TEST_F(EntradaTest, AFailingEntryLeavesNothingAndTheNextRunCopiesItWhole) {
    // Entries 7 and 8 are typed after entry 1, so the copy, ordered by typing time, meets entry 1
    // first, then 7, then 8.
    entrada("000000007", 1, "'2024/03/10 08:00:00'", "'A'", "NULL");
    item("000000007", 7, "0000000B", "'20'", "7");
    filhas("000000007", "'D-7'");
    entrada("000000008", 1, "'2024/03/11 08:00:00'", "'A'", "NULL");
    item("000000008", 8, "0000000A", "'20'", "7");
    // The instalment of the second entry collides with a row the contingency database keeps.
    run(contingencia, "CREATE UNIQUE INDEX UQ_DOC ON DBA.TBESTENTRADA_PRAZOCOMPRA (NUMERO_DOC)");
    // This row's document 'D-7' equals entry 7's first instalment, so the unique index rejects
    // that instalment.
    run(contingencia, "INSERT INTO DBA.TBESTENTRADA_PRAZOCOMPRA (EMPRESA, FORNECEDOR, SERIE, NUMERO_NF, PARCELA, NUMERO_DOC) "
                      "VALUES ('001', '000009', '1', '000000099', 1, 'D-7')");
    // The same failure is run by hand and on the schedule. Only the message box differs.
    for (const bool automatico : {false, true}) {
        limpa();
        MemoLogExecucao.lines().clear();
        MemoLog.lines().clear();
        dialogs.clear();
        ajustes.Automatico = automatico;
        const ResultadoCopia r = copia(false);
        EXPECT_FALSE(r.ok());
        EXPECT_TRUE(r.interrompida);
        // Entry 1 stays, nothing of entry 7 stays, and entry 8 is never reached.
        EXPECT_EQ(notas(), (Rows{{"000000001", "A"}}));
        EXPECT_EQ(one(contingencia, "SELECT COUNT(*) FROM TBESTITENSENTRADA"), "3");
        EXPECT_TRUE(log().empty()) << log().front();
        // One memo line, keyed by entry 7, followed by the first error.
        ASSERT_EQ(MemoLog.lines().lines().size(), 1u);
        EXPECT_EQ(MemoLog.lines().lines()[0], "Erro no processando de entradas : TBESTENTRADA (EMPRESA = '001', "
                                              "FORNECEDOR = '000001', SERIE = '1', NUMERO_NF = '000000007'): " +
                                                  r.primeiroErro);
        // By hand a box; on the schedule nothing waits for an operator.
        ASSERT_EQ(dialogs.messages().size(), automatico ? 0u : 1u);
        if (!automatico) {
            EXPECT_EQ(dialogs.messages()[0].text, "Erro no processando de entradas : " + r.primeiroErro);
        }
        // The trace is the failing batch, the error under it.
        const std::string t = traco("TVFCentrada.txt");
        EXPECT_NE(t.find("'000000007'"), std::string::npos);
        EXPECT_NE(t.find("INSERT INTO DBA.TBESTENTRADA_PRAZOCOMPRA"), std::string::npos);
        // The text from the last "erro: " onward equals the error and a CRLF, so the error closes
        // the trace.
        EXPECT_EQ(t.substr(t.rfind("erro: ")), "erro: " + r.primeiroErro + "\r\n");
    }
    // The colliding row is removed, so the next run can finish.
    run(contingencia, "DELETE FROM TBESTENTRADA_PRAZOCOMPRA WHERE NUMERO_NF = '000000099'");
    const ResultadoCopia r = copia(false);
    ASSERT_TRUE(r.ok()) << r.primeiroErro;
    // Entry 1 is ignored as present, and entries 7 and 8 are copied whole.
    EXPECT_EQ(r.ignorados, 1);
    EXPECT_EQ(r.copiados, 2);
    EXPECT_EQ(notas(), (Rows{{"000000001", "A"}, {"000000007", "A"}, {"000000008", "A"}}));
    // The items and instalments in the contingency database must now match the official rows one
    // for one, with no duplicates.
    iguais("SELECT NUMERO_NF, IDENTIFICADOR, PRODUTO, QUANTIDADE FROM TBESTITENSENTRADA ORDER BY 1, 2");
    iguais("SELECT NUMERO_NF, PARCELA, NUMERO_DOC FROM TBESTENTRADA_PRAZOCOMPRA ORDER BY 1, 2");
}

}  // namespace
}  // namespace talvex::transfer
