// The single customer copy: the quick exit, the skip rules, the insert with its lookups, person
// records and company part, the rule statuses, the update column by column, exact values and a
// failing batch.
#include <fstream>
#include <sstream>

#include "ClienteFixture.h"

namespace talvex::transfer::testing {
namespace {

// The official customer 000001 has address city 10 and billing city 11, activity area 7 of
// activity 5, a person record, a company row and a credit row. This gives each lookup and each
// part of the copy something to write.
class ClienteTest : public ClienteFixture {
protected:
    // The contingency database without the customer, to copy it again.
    void semCliente() {
        // TBUNICLIFORDADOS is deleted last, after the rows that share its code. Cities and
        // activities are not deleted, so they stay.
        for (const char* t : {"TBUNICLIFORCREDITO", "TBUNICLIFOR", "TBUNIPFISICA", "TBUNICLIFORDADOS"})
            run(contingencia, std::string("DELETE FROM DBA.") + t);
    }
    void SetUp() override {
        ClienteFixture::SetUp();
        run(oficial, "INSERT INTO DBA.TBGERCIDADE (CODIGO, NOME, ESTADO, USUARIO) VALUES (10, 'Belém', 'PA', 'ana'), "
                     "(11, 'Marabá', 'PA', 'ana')");
        run(oficial, "INSERT INTO DBA.TBRECATIVIDADE (CODIGO, DESCRICAO, USUARIO) VALUES (5, 'Comércio', 'ana')");
        run(oficial, "INSERT INTO DBA.TBRECATIVIDADE_ATUACAO (ATIVIDADE, CODIGO, DESCRICAO, USUARIO) VALUES (5, 7, 'Varejo', 'ana')");
        // The values test edge cases: a doubled quote that is stored as one, a colon, an empty
        // district, a NULL postcode and a note with blanks at both ends.
        run(oficial, "INSERT INTO DBA.TBUNICLIFORDADOS (CODIGO, NOME, ENDERECO, BAIRRO, CEP, TIPO, CODIGO_CIDADE, "
                     "CODIGO_CIDADE_COBRANCA, ATUACAO, OBSERVACAO, DATA_CADASTRO) VALUES ('000001', 'José D''Ávila', "
                     "'Rua A: 10', '', NULL, 'F', 10, 11, 7, '  nota  ', '2024/03/05')");
        // The NULL guaranteed commission arrives as 0.00, as checked after the insert.
        run(oficial, "INSERT INTO DBA.TBUNICLIFOR (EMPRESA, CODIGO, SITUACAO, USUARIO, COMISSAO_GARANTIDA) VALUES "
                     "('001', '000001', 'A', 'ana', NULL)");
        run(oficial, "INSERT INTO DBA.TBUNIPFISICA (CODIGO, SEXO, RG, RENDA_MENSAL) VALUES ('000001', 'M', '123', 1500)");
        run(oficial, "INSERT INTO DBA.TBUNICLIFORCREDITO (EMPRESA, CODIGO, LIMITE_CREDITO, VENDA_CREDIARIO) VALUES "
                     "('001', '000001', 500, 'S')");
    }
};

// An empty code returns before reading anything and leaves no trace file behind.
TEST_F(ClienteTest, AnEmptyCodeDoesNothing) {
    const ResultadoCopia r = copia("");
    EXPECT_EQ(r.lidos, 0);
    EXPECT_EQ(traco("VexFCLogCliente.txt"), "<sem arquivo>");
}

TEST_F(ClienteTest, InsertsTheCustomerWithItsLookupsPersonCompanyAndCreditRows) {
    // Destination company 005 receives the company row and the credit row. EMPRESA_CADASTRO still
    // carries the source company, 001.
    SisEmpresaDestino = "005";
    const ResultadoCopia r = copia("000001");
    EXPECT_TRUE(r.ok()) << r.primeiroErro;
    EXPECT_EQ(r.copiados, 1);
    // The NULL postcode stays NULL, the empty district stays empty, and the note keeps its blanks.
    EXPECT_EQ(rows(contingencia, "SELECT CODIGO, NOME, ENDERECO, BAIRRO, CEP, OBSERVACAO, EMPRESA_CADASTRO, DATA_CADASTRO "
                                 "FROM TBUNICLIFORDADOS"),
              (Rows{{"000001", "José D'Ávila", "Rua A: 10", "", "NULL", "  nota  ", "001", "2024-03-05"}}));
    EXPECT_EQ(rows(contingencia, "SELECT EMPRESA, CODIGO, SITUACAO, COMISSAO_GARANTIDA FROM TBUNICLIFOR"),
              (Rows{{"005", "000001", "A", "0.00"}}));
    EXPECT_EQ(rows(contingencia, "SELECT EMPRESA, LIMITE_CREDITO FROM TBUNICLIFORCREDITO"), (Rows{{"005", "500.00"}}));
    EXPECT_EQ(rows(contingencia, "SELECT SEXO, RG FROM TBUNIPFISICA"), (Rows{{"M", "123"}}));
    // The customer has only a person record, so no legal-entity row is written.
    EXPECT_EQ(conta(contingencia, "TBUNIPJURIDICA"), 0);
    EXPECT_EQ(rows(contingencia, "SELECT CODIGO FROM TBGERCIDADE ORDER BY 1"), (Rows{{"10"}, {"11"}}));
    EXPECT_EQ(conta(contingencia, "TBRECATIVIDADE_ATUACAO"), 1);
    EXPECT_TRUE(dialogs.messages().empty());
}

// Backslashes (a lone one before n reads as a line break in the dialect), quotes, accents and the
// text NULL: the contingency row equals the official one.
TEST_F(ClienteTest, ValuesArriveExactly) {
    // Whatever the dialect stores for these literals is compared column by column with the copy.
    // The text 'NULL' must not become a NULL value.
    run(oficial, "UPDATE DBA.TBUNICLIFORDADOS SET NOME = 'C:\\temp\\new NULL', ENDERECO = 'NULL', "
                 "BAIRRO = 'a\\\\b \"x\" ç'");
    EXPECT_TRUE(copia("000001").ok());
    const std::string sql = "SELECT NOME, ENDERECO, BAIRRO FROM TBUNICLIFORDADOS";
    EXPECT_EQ(rows(contingencia, sql), rows(oficial, sql));
    EXPECT_EQ(one(contingencia, "SELECT COUNT(*) FROM TBUNICLIFORDADOS WHERE ENDERECO IS NULL"), "0");
}

TEST_F(ClienteTest, LookupsAlreadyThereAreNotCopiedAgain) {
    // Lookups already in the contingency database keep their own descriptions. The copy does not
    // overwrite them.
    run(contingencia, "INSERT INTO DBA.TBGERCIDADE (CODIGO, NOME, ESTADO) VALUES (10, 'Velha', 'PA'), (11, 'Velha 2', 'PA')");
    run(contingencia, "INSERT INTO DBA.TBRECATIVIDADE_ATUACAO (ATIVIDADE, CODIGO, DESCRICAO) VALUES (5, 7, 'Velho')");
    EXPECT_TRUE(copia("000001").ok());
    EXPECT_EQ(rows(contingencia, "SELECT NOME FROM TBGERCIDADE ORDER BY CODIGO"), (Rows{{"Velha"}, {"Velha 2"}}));
    EXPECT_EQ(rows(contingencia, "SELECT DESCRICAO FROM TBRECATIVIDADE_ATUACAO"), (Rows{{"Velho"}}));
}

TEST_F(ClienteTest, WithoutPersonRecordOrCreditRowNoneIsWritten) {
    run(oficial, "DELETE FROM DBA.TBUNIPFISICA");
    run(oficial, "DELETE FROM DBA.TBUNICLIFORCREDITO");
    EXPECT_TRUE(copia("000001").ok());
    EXPECT_EQ(conta(contingencia, "TBUNIPFISICA"), 0);
    EXPECT_EQ(conta(contingencia, "TBUNICLIFORCREDITO"), 0);
    EXPECT_EQ(conta(contingencia, "TBUNICLIFOR"), 1);
}

// A customer another company has already: only the company part, no data row statement.
TEST_F(ClienteTest, DataRowPresentCompanyRowMissingWritesOnlyTheCompanyPart) {
    // The first copy writes the data row for company 001. The second, for company 002, finds that
    // row and adds only the company part.
    copia("000001");
    SisEmpresaDestino = "002";
    EXPECT_TRUE(copia("000001").ok());
    EXPECT_EQ(rows(contingencia, "SELECT EMPRESA FROM TBUNICLIFOR ORDER BY 1"), (Rows{{"001"}, {"002"}}));
    const std::string t = traco("VexFCLogCliente.txt");
    EXPECT_EQ(t.find("TBUNICLIFORDADOS"), std::string::npos) << t;
    // The trace begins with the opening of the batch, which turns triggers off.
    EXPECT_EQ(t.rfind("BEGIN\r\nBEGIN SET OPTION DBA.FIRE_TRIGGERS = 'OFF' END \r\n", 0), 0u) << t;
    // Present for the company too: nothing to do, nothing saved.
    std::filesystem::remove(std::filesystem::path(DirSql) / "VexFCLogCliente.txt");
    // A third copy for 002 finds both rows present, so it skips the customer and writes no trace.
    EXPECT_EQ(copia("000001").ignorados, 1);
    EXPECT_EQ(traco("VexFCLogCliente.txt"), "<sem arquivo>");
}

// atualizar and novos set the two check boxes. presente copies the customer first and then changes
// FANTASIA. escreve is whether one copy is expected.
struct PuloClienteCase {
    const char* name;
    bool atualizar, novos, presente;
    bool escreve;
};
void PrintTo(const PuloClienteCase& c, std::ostream* os) { *os << c.name; }
class PuloCliente : public ClienteTest, public ::testing::WithParamInterface<PuloClienteCase> {};

// Without the update box, a missing customer is inserted and a present one is skipped. With the
// update box, a missing customer also needs new records turned on. A present customer is updated
// because FANTASIA differs.
TEST_P(PuloCliente, TheRegistersRunSkipsByItsCheckBoxes) {
    const PuloClienteCase& c = GetParam();
    if (c.presente) {
        copia("000001");
        run(oficial, "UPDATE DBA.TBUNICLIFORDADOS SET FANTASIA = 'Nova'");
    }
    ajustes.CliAtualizar = c.atualizar;
    ajustes.RepCliente = c.novos;
    const ResultadoCopia r = copia("000001", true);
    EXPECT_TRUE(r.ok()) << r.primeiroErro;
    EXPECT_EQ(r.copiados, c.escreve ? 1 : 0);
    EXPECT_EQ(conta(contingencia, "TBUNICLIFORDADOS"), c.presente || c.escreve ? 1 : 0);
}

const PuloClienteCase kPulos[] = {
    {"NoUpdatePresent", false, false, true, false},  {"NoUpdateMissing", false, false, false, true},
    {"UpdateNotNewMissing", true, false, false, false}, {"UpdateNotNewPresent", true, false, true, true},
    {"UpdateNewMissing", true, true, false, true},
};
INSTANTIATE_TEST_SUITE_P(Cliente, PuloCliente, ::testing::ValuesIn(kPulos), [](const auto& i) { return std::string(i.param.name); });

// From the registers run a new customer gets no lookup records.
TEST_F(ClienteTest, TheRegistersRunCopiesNoLookups) {
    // The registers run inserts the data row but does not copy city 10 or 11.
    ajustes.CliAtualizar = false;
    EXPECT_TRUE(copia("000001", true).ok());
    EXPECT_EQ(conta(contingencia, "TBGERCIDADE"), 0);
    EXPECT_EQ(conta(contingencia, "TBUNICLIFORDADOS"), 1);
}

// Rule 1 is empty in the official database, so the contingency 'X' stays. Rule 2 is equal. Rule 3
// differs, so 'B' is written. Rule 4 has no contingency row: its UPDATE appears in the trace but
// changes nothing, so it is never inserted.
TEST_F(ClienteTest, RuleStatusesWrittenOnlyWhenTheOfficialOneIsSetAndDiffers) {
    run(oficial, "INSERT INTO DBA.TBVENREGRACOMERCIAL (CODIGO, DESCRICAO) VALUES (1, 'a'), (2, 'b'), (3, 'c'), (4, 'd')");
    run(oficial, "INSERT INTO DBA.tbunicliforregracomercial (CLIENTE, ID_REGRACOMERCIAL, STATUS) VALUES "
                 "('000001', 1, ''), ('000001', 2, 'A'), ('000001', 3, 'B'), ('000001', 4, 'C')");
    run(contingencia, "INSERT INTO DBA.TBVENREGRACOMERCIAL (CODIGO, DESCRICAO) VALUES (1, 'a'), (2, 'b'), (3, 'c')");
    run(contingencia, "INSERT INTO DBA.TBUNICLIFORDADOS (CODIGO, NOME) VALUES ('000001', 'x')");
    run(contingencia, "INSERT INTO DBA.tbunicliforregracomercial (CLIENTE, ID_REGRACOMERCIAL, STATUS) VALUES "
                      "('000001', 1, 'X'), ('000001', 2, 'A'), ('000001', 3, 'Z')");
    EXPECT_TRUE(copia("000001").ok());
    EXPECT_EQ(rows(contingencia, "SELECT ID_REGRACOMERCIAL, STATUS FROM tbunicliforregracomercial ORDER BY 1"),
              (Rows{{"1", "X"}, {"2", "A"}, {"3", "B"}}));  // never inserted here
    const std::string t = traco("VexFCLogCliente.txt");
    EXPECT_NE(t.find("UPDATE   DBA.tbunicliforregracomercial SET STATUS = 'C'\r\nWHERE CLIENTE = '000001' AND "
                     "ID_REGRACOMERCIAL = '4'"), std::string::npos) << t;
}

// Right after an insert, an update run finds nothing that differs. It writes no statement and
// removes no need for the trace file.
TEST_F(ClienteTest, UpdateWritesOnlyWhatDiffersByEachColumnsRule) {
    copia("000001");
    ajustes.CliAtualizar = true;
    std::filesystem::remove(std::filesystem::path(DirSql) / "VexFCLogCliente.txt");
    EXPECT_EQ(copia("000001", true).copiados, 0);  // nothing differs: no statement, no trace
    EXPECT_EQ(traco("VexFCLogCliente.txt"), "<sem arquivo>");

    // The note differs only in its blanks and is not written. FANTASIA is written. The emptied
    // NOME is written as ''. The emptied CPF_CGC replaces the contingency '1' with NULL.
    run(oficial, "UPDATE DBA.TBUNICLIFORDADOS SET OBSERVACAO = 'nota', FANTASIA = 'Nova', NOME = '', CPF_CGC = ''");
    run(contingencia, "UPDATE DBA.TBUNICLIFORDADOS SET CPF_CGC = '1'");
    // The emptied RG and the zero income are not written. SEXO 'F' is written.
    run(oficial, "UPDATE DBA.TBUNIPFISICA SET RG = '', RENDA_MENSAL = 0, SEXO = 'F'");
    // The zero credit limit keeps 500. VENDA_CREDIARIO 'N' is written.
    run(oficial, "UPDATE DBA.TBUNICLIFORCREDITO SET LIMITE_CREDITO = 0, VENDA_CREDIARIO = 'N'");
    run(oficial, "UPDATE DBA.TBUNICLIFOR SET CSOSN = '102'");
    EXPECT_EQ(copia("000001", true).copiados, 1);
    // The note differs only in its blanks; an emptied name stays an empty text, an emptied CPF is NULL.
    EXPECT_EQ(rows(contingencia, "SELECT OBSERVACAO, FANTASIA, NOME, CPF_CGC FROM TBUNICLIFORDADOS"),
              (Rows{{"  nota  ", "Nova", "", "NULL"}}));
    // Emptied person and credit values leave the contingency ones alone.
    EXPECT_EQ(rows(contingencia, "SELECT SEXO, RG, RENDA_MENSAL FROM TBUNIPFISICA"), (Rows{{"F", "123", "1500.00"}}));
    EXPECT_EQ(rows(contingencia, "SELECT LIMITE_CREDITO, VENDA_CREDIARIO FROM TBUNICLIFORCREDITO"), (Rows{{"500.00", "N"}}));
    EXPECT_EQ(one(contingencia, "SELECT CSOSN FROM TBUNICLIFOR"), "102");  // whatever the ICMS rule setting
    const std::string t = traco("VexFCLogCliente.txt");
    // The update statement sets CODIGO first and then each differing column on its own line, each
    // line starting with a comma.
    EXPECT_NE(t.find("UPDATE DBA.TBUNICLIFORDADOS SET CODIGO = '000001'\r\n,CPF_CGC = NULL\r\n"), std::string::npos) << t;
}

// The update path inserts the company row and the credit row when they are missing under the
// existing data row.
TEST_F(ClienteTest, UpdateInsertsAMissingCompanyAndCreditRow) {
    copia("000001");
    run(contingencia, "DELETE FROM DBA.TBUNICLIFORCREDITO");
    run(contingencia, "DELETE FROM DBA.TBUNICLIFOR");
    ajustes.CliAtualizar = true;
    EXPECT_TRUE(copia("000001", true).ok());
    EXPECT_EQ(conta(contingencia, "TBUNICLIFOR"), 1);
    EXPECT_EQ(conta(contingencia, "TBUNICLIFORCREDITO"), 1);
}

// Notes of 1 320 characters arrive whole, by hand and from the registers run; an update that
// changes a note only past its first 255 characters writes it whole too.
TEST_F(ClienteTest, NotesArriveWholeOnInsertAndUpdate) {
    // The 1320-character note repeats quotes and accents up to its full length.
    std::string nota;
    for (int k = 0; nota.size() < 1320; ++k) nota += "nota d'Ávila " + std::to_string(k) + ": ";
    nota.resize(1320);
    const auto poe = [&](const std::string& texto) {
        const std::vector<db::Binding> b = {{"", db::Value(texto)}};
        oficial.connection().execute("UPDATE DBA.TBUNICLIFORDADOS SET OBSERVACAO = ?", b);
    };
    const std::string sql = "SELECT OBSERVACAO FROM DBA.TBUNICLIFORDADOS";
    poe(nota);
    for (const bool registros : {false, true}) {
        SCOPED_TRACE(registros ? "registers run" : "by hand");
        semCliente();
        EXPECT_TRUE(copia("000001", registros).ok());
        EXPECT_EQ(rows(contingencia, sql), rows(oficial, sql));
    }
    // Only the last character changes, far beyond the first 255. The update still detects it and
    // writes the whole note.
    poe(nota.substr(0, 1319) + "!");
    ajustes.CliAtualizar = true;
    EXPECT_EQ(copia("000001", true).copiados, 1);
    EXPECT_EQ(rows(contingencia, sql), rows(oficial, sql));
    EXPECT_EQ(copia("000001", true).copiados, 0);  // nothing differs any more
}

// An empty name is an empty text in the contingency database, inserted as the update writes it:
// the column takes no NULL, and a customer written so would fail on every run.
TEST_F(ClienteTest, AnEmptyNameArrivesAsAnEmptyText) {
    // The same empty name is checked on both paths, with the contingency rows cleared before each.
    run(oficial, "UPDATE DBA.TBUNICLIFORDADOS SET NOME = ''");
    for (const bool registros : {false, true}) {
        SCOPED_TRACE(registros ? "registers run" : "by hand");
        semCliente();
        const ResultadoCopia r = copia("000001", registros);
        EXPECT_TRUE(r.ok()) << r.primeiroErro;
        EXPECT_EQ(rows(contingencia, "SELECT NOME FROM DBA.TBUNICLIFORDADOS"), (Rows{{""}}));
    }
    EXPECT_TRUE(log().empty()) << log().front();
}

// Two codes naming the same missing activity area: one insert, and the batch goes through.
TEST_F(ClienteTest, TheSameActivityNamedTwiceIsInsertedOnce) {
    // Customer 000002 names area 7 as its own activity and as its spouse's. Both would insert the
    // same missing area.
    run(oficial, "INSERT INTO DBA.TBUNIPFISICA (CODIGO) VALUES ('000002')");
    run(oficial, "INSERT INTO DBA.TBUNICLIFORDADOS (CODIGO, NOME, ATUACAO) VALUES ('000002', 'Ana', 7)");
    run(oficial, "INSERT INTO DBA.TBUNICLIFOR (EMPRESA, CODIGO) VALUES ('001', '000002')");
    run(oficial, "UPDATE DBA.TBUNIPFISICA SET ATUACAO_CONJUGE = 7 WHERE CODIGO = '000002'");
    const ResultadoCopia r = copia("000002");
    EXPECT_TRUE(r.ok()) << r.primeiroErro;
    EXPECT_EQ(conta(contingencia, "TBRECATIVIDADE_ATUACAO"), 1);
    EXPECT_EQ(conta(contingencia, "TBRECATIVIDADE"), 1);
}

// automatico sets the scheduled mode. caixas is the number of dialogs expected.
struct FalhaClienteCase {
    const char* name;
    bool automatico;
    std::size_t caixas;
};
void PrintTo(const FalhaClienteCase& c, std::ostream* os) { *os << c.name; }
class FalhaCliente : public ClienteTest, public ::testing::WithParamInterface<FalhaClienteCase> {};

// A failing batch: nothing written, its text in the trace; a box by hand, the
// run-log line alone on the schedule.
TEST_P(FalhaCliente, AFailingBatchIsTracedAndReportedOnItsChannel) {
    ajustes.Automatico = GetParam().automatico;
    // The unique index, plus an existing row with limit 500, makes the credit insert for 000001
    // (also 500) fail. The whole batch is undone, including the data row and the cities.
    run(contingencia, "CREATE UNIQUE INDEX CRED_LIMITE ON DBA.TBUNICLIFORCREDITO (LIMITE_CREDITO)");
    run(contingencia, "INSERT INTO DBA.TBUNICLIFORCREDITO (EMPRESA, CODIGO, LIMITE_CREDITO) VALUES ('009', 'x', 500)");
    const ResultadoCopia r = copia("000001");
    EXPECT_EQ(r.falhas, 1);
    EXPECT_EQ(conta(contingencia, "TBUNICLIFORDADOS"), 0);
    EXPECT_EQ(conta(contingencia, "TBGERCIDADE"), 0);
    EXPECT_NE(traco("VexFCLogCliente.txt").find("INSERT INTO DBA.TBUNICLIFORCREDITO"), std::string::npos);
    ASSERT_EQ(log().size(), 1u);
    // The log line names the data table and the customer's key, although the statement that failed
    // was the credit insert.
    EXPECT_EQ(log()[0].rfind("Cliente - TBUNICLIFORDADOS (CODIGO = '000001'): ", 0), 0u) << log()[0];
    ASSERT_EQ(dialogs.messages().size(), GetParam().caixas);
    if (GetParam().caixas) {
        EXPECT_EQ(dialogs.messages()[0].text, "O seguinte erro ocorreu : " + r.primeiroErro);
        EXPECT_EQ(dialogs.messages()[0].caption, "Validação");
    }
}

// A copy by hand shows one dialog. A scheduled copy shows none and reports only through the log.
const FalhaClienteCase kFalhas[] = {{"ByHand", false, 1}, {"Scheduled", true, 0}};
INSTANTIATE_TEST_SUITE_P(Cliente, FalhaCliente, ::testing::ValuesIn(kFalhas), [](const auto& i) { return std::string(i.param.name); });

std::string esperado(const std::string& nome) {
    // The file is read in binary mode so its \r\n line ends compare byte for byte with the trace.
    std::ifstream in(std::filesystem::path(TALVEX_FIXTURES_DIR) / "cliente" / nome, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The first trace is checked after the insert. The second follows an update that changes FANTASIA,
// empties BAIRRO_COBRANCA and changes VENDA_CREDIARIO.
TEST_F(ClienteTest, TheBatchTextsAreTheExpectedOnes) {
    copia("000001");
    EXPECT_EQ(traco("VexFCLogCliente.txt"), esperado("insercao.txt"));
    run(oficial, "UPDATE DBA.TBUNICLIFORDADOS SET FANTASIA = 'Nova', BAIRRO_COBRANCA = ''");
    run(oficial, "UPDATE DBA.TBUNICLIFORCREDITO SET VENDA_CREDIARIO = 'N'");
    ajustes.CliAtualizar = true;
    copia("000001", true);
    EXPECT_EQ(traco("VexFCLogCliente.txt"), esperado("atualizacao.txt"));
}

}  // namespace
}  // namespace talvex::transfer::testing
