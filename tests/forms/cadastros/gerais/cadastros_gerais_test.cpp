// The generic table copy and the users copy, official database in, contingency database and
// saved batches out.
#include <cerrno>
#include <cstring>

#include "forms/cadastros/gerais/CadastrosGerais.h"
#include "forms/cadastros/gerais/ListaCadastrosGerais.h"

#include "forms/copiador/CopiaFixture.h"

namespace talvex::replication {
namespace {

using transfer::testing::CopiaFixture;
using transfer::testing::Rows;

// The naturezas helper seeds three operation natures for company 001 and one for 002, with a full,
// a partial and an empty user and date.
class GeraCadastrosTest : public CopiaFixture {
protected:
    void naturezas() {
        run(oficial,
            "INSERT INTO DBA.TBESTNATUREZA (EMPRESA, CODIGO, DESCRICAO, CFOP, USUARIO, DATA_ALTERACAO) VALUES "
            "('001', 1, 'Venda', '5102', 'ana', '2024/03/05 14:07:09'), ('001', 2, 'Novo', '5102', 'ana', NULL), "
            "('001', 3, 'Compra', '1102', NULL, NULL), ('002', 4, 'Outra empresa', '5102', 'ana', NULL)");
    }
};

// Only the three company-001 rows are read, and each is written under company 005. Row 2 already
// exists under 005, so it is ignored and keeps Velho, while codes 1 and 3 are inserted.
TEST_F(GeraCadastrosTest, CompanyKeyReadsTheSourceCompanyAndWritesTheDestination) {
    naturezas();
    SisEmpresaDestino = "005";
    run(contingencia, "INSERT INTO DBA.TBESTNATUREZA (EMPRESA, CODIGO, DESCRICAO) VALUES ('005', 2, 'Velho')");
    const ResultadoCopia r = GeraCadastros(ctx, "TbEstNatureza", "", "", false, "");
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r.lidos, 3);
    EXPECT_EQ(r.copiados, 2);
    EXPECT_EQ(r.ignorados, 1);
    EXPECT_EQ(rows(contingencia, "SELECT EMPRESA, CODIGO, DESCRICAO, USUARIO, DATA_ALTERACAO FROM TBESTNATUREZA ORDER BY 1, 2"),
              (Rows{{"005", "1", "Venda", "ana", "2024-03-05 14:07:09"},
                    {"005", "2", "Velho", "NULL", "NULL"},
                    {"005", "3", "Compra", "NULL", "NULL"}}));
    EXPECT_TRUE(log().empty());
    // pumps counts one per row read: 3 here.
    EXPECT_EQ(pumps, 3);
    // After the copy the secondary bar is hidden with its maximum reset to 0, which is why Marca
    // samples the maximum during the copy instead.
    EXPECT_FALSE(ProgressBarSec.visible());
    EXPECT_EQ(ProgressBarSec.max(), 0);
}

// A case for the copy keyed by CODIGO: the contingency rows to seed first, the bar maximum
// expected mid-copy, and the rows expected afterwards.
struct MarcaCase {
    const char* name;
    const char* contingencia;  // rows already there
    int maximo;                // progress bar maximum during the copy
    Rows copiados;
};

void PrintTo(const MarcaCase& c, std::ostream* os) { *os << c.name; }

class Marca : public CopiaFixture, public ::testing::WithParamInterface<MarcaCase> {};

// The source holds codes 100 to 130. With the contingency maximum at 120 only 121 and 130 are
// counted, giving a maximum of 2. An empty contingency table counts and copies all 5.
TEST_P(Marca, OnlyCodesAboveTheContingencyMaximumAreCountedAndCopied) {
    const MarcaCase& c = GetParam();
    run(oficial, "INSERT INTO DBA.TBRECLOCAL_COBRANCA (CODIGO, DESCRICAO) VALUES (100, 'a'), (110, 'b'), (120, 'c'), "
                 "(121, 'd'), (130, 'e')");
    if (*c.contingencia) run(contingencia, c.contingencia);
    int maximo = -1;
    // aoBombear runs during the copy, so it records the maximum before the bar is reset.
    aoBombear = [&] { maximo = ProgressBarSec.max(); };
    GeraCadastros(ctx, "TBRECLOCAL_COBRANCA", "", "CODIGO", false, "");
    EXPECT_EQ(maximo, c.maximo);
    // DESCRICAO <> 'x' hides the seeded row so that only copied rows are compared.
    EXPECT_EQ(rows(contingencia, "SELECT CODIGO, DESCRICAO FROM TBRECLOCAL_COBRANCA WHERE DESCRICAO <> 'x' ORDER BY 1"),
              c.copiados);
}

const MarcaCase kMarcas[] = {
    {"Above120", "INSERT INTO DBA.TBRECLOCAL_COBRANCA (CODIGO, DESCRICAO) VALUES (120, 'x')", 2, {{"121", "d"}, {"130", "e"}}},
    {"EmptyTable", "", 5, {{"100", "a"}, {"110", "b"}, {"120", "c"}, {"121", "d"}, {"130", "e"}}},
};
INSTANTIATE_TEST_SUITE_P(GeraCadastros, Marca, ::testing::ValuesIn(kMarcas),
                         [](const auto& i) { return std::string(i.param.name); });

// Only the first source row lands: once a keyless table has any row, later rows are skipped. After
// row 1 is deleted from the source, the second run still adds nothing.
TEST_F(GeraCadastrosTest, KeylessTableInsertsOnlyIntoAnEmptyTable) {
    for (db::Database* d : {&oficial, &contingencia})
        run(*d, "CREATE TABLE DBA.TBSEMCHAVE (A INTEGER, B VARCHAR(10))");
    run(oficial, "INSERT INTO DBA.TBSEMCHAVE VALUES (1, 'um'), (2, 'dois'), (3, 'tres')");
    GeraCadastros(ctx, "TBSEMCHAVE", "", "", false, "");
    EXPECT_EQ(rows(contingencia, "SELECT A FROM TBSEMCHAVE"), (Rows{{"1"}}));
    run(oficial, "DELETE FROM DBA.TBSEMCHAVE WHERE A = 1");
    GeraCadastros(ctx, "TBSEMCHAVE", "", "", false, "");
    EXPECT_EQ(rows(contingencia, "SELECT A FROM TBSEMCHAVE"), (Rows{{"1"}}));
}

TEST_F(GeraCadastrosTest, FailingRowsAreSkippedTracedAndLogged) {
    naturezas();
    run(oficial, "INSERT INTO DBA.TBESTNATUREZA (EMPRESA, CODIGO, DESCRICAO, CFOP, USUARIO, DATA_ALTERACAO) VALUES "
                 "('001', 5, 'Dup', '5102', 'ana', '2024/03/05 14:07:09'), ('001', 6, 'Dup', '5.5', 'bia', NULL)");
    // The unique index, together with the existing code 99 holding Dup, makes both source rows 5
    // and 6 fail while codes 1 to 3 copy.
    run(contingencia, "CREATE UNIQUE INDEX NAT_DESCR ON DBA.TBESTNATUREZA (DESCRICAO)");
    run(contingencia, "INSERT INTO DBA.TBESTNATUREZA (EMPRESA, CODIGO, DESCRICAO) VALUES ('001', 99, 'Dup')");
    const ResultadoCopia r = GeraCadastros(ctx, "TBESTNATUREZA", "", "", false, "");

    EXPECT_EQ(rows(contingencia, "SELECT CODIGO FROM TBESTNATUREZA ORDER BY 1"), (Rows{{"1"}, {"2"}, {"3"}, {"99"}}));
    EXPECT_EQ(r.copiados, 3);
    EXPECT_EQ(r.falhas, 2);
    // The trace keeps the last failing row's batch, code 6, whose existence check uses the company
    // and code key after WHERE 1=1.
    EXPECT_EQ(traco("RepCadastroTBESTNATUREZA.txt"),
              "BEGIN\r\n"
              "  \tBEGIN SET OPTION DBA.FIRE_TRIGGERS = 'OFF' END \r\n"
              "   IF NOT EXISTS (SELECT NULL FROM DBA.TBESTNATUREZA\r\n"
              "      WHERE 1=1\r\n"
              " AND EMPRESA = '001'\r\n"
              " AND CODIGO = 6\r\n"
              "   ) begin\r\n"
              "          INSERT INTO DBA.TBESTNATUREZA\r\n"
              "(EMPRESA,CODIGO,DESCRICAO,CFOP,GERA_ICMS,INTEGRADO_ESF,EMITE_ECF,TIPO,COMPOE_ANALISE_COMPRA,GERA_COMISSAO,GERA_ESTOQUE,GERA_FINANCEIRO,USUARIO,DATA_ALTERACAO)\r\n"
              "VALUES\r\n"
              "('001',6,'Dup','5.5','S','S','N',NULL,'S','S','S','S','bia',NULL)\r\n"
              "     END\r\n"
              "  \tBEGIN SET OPTION DBA.FIRE_TRIGGERS = 'ON' END \r\n"
              "END\r\n");
    ASSERT_EQ(log().size(), 2u);
    // Each failing row gets its own line in the form table - table (key = value): error, and
    // primeiroErro is the first row's error.
    EXPECT_EQ(log()[0], "TBESTNATUREZA - TBESTNATUREZA (EMPRESA = '001', CODIGO = 5): " + r.primeiroErro);
    EXPECT_EQ(log()[1].rfind("TBESTNATUREZA - TBESTNATUREZA (EMPRESA = '001', CODIGO = 6): ", 0), 0u) << log()[1];
    EXPECT_NE(r.primeiroErro.find("would not be unique"), std::string::npos) << r.primeiroErro;
}

// The embedded engine undoes a failing batch whole; a server keeps the 'OFF' its first statement
// set. The option is set 'OFF' beforehand to stand for that.
class TriggerAposFalha : public CopiaFixture, public ::testing::WithParamInterface<bool> {};

// DesabilitarTrigger decides whether the batch switches triggers at all. When it does, the option
// is ON after the failure; when it does not, the OFF set before the copy stays.
TEST_P(TriggerAposFalha, SwitchedBackOnOnlyWhenTheSettingAsksForTheSwitch) {
    DesabilitarTrigger = GetParam();
    run(oficial, "INSERT INTO DBA.TBRECLOCAL_COBRANCA (CODIGO, DESCRICAO) VALUES (1, 'Dup')");
    run(contingencia, "CREATE UNIQUE INDEX LC_DESCR ON DBA.TBRECLOCAL_COBRANCA (DESCRICAO)");
    run(contingencia, "INSERT INTO DBA.TBRECLOCAL_COBRANCA (CODIGO, DESCRICAO) VALUES (9, 'Dup')");
    run(contingencia, "SET OPTION DBA.FIRE_TRIGGERS = 'OFF'");
    GeraCadastros(ctx, "TBRECLOCAL_COBRANCA", "", "", false, "");
    const std::string t = traco("RepCadastroTBRECLOCAL_COBRANCA.txt");
    EXPECT_EQ(t.find("SET OPTION") != std::string::npos, GetParam()) << t;
    EXPECT_EQ(fireTriggers(), GetParam() ? "ON" : "OFF");
}
INSTANTIATE_TEST_SUITE_P(GeraCadastros, TriggerAposFalha, ::testing::Bool());

// The trace of the failing row cannot be saved: a warning, and the row's own error is the failure.
TEST_F(GeraCadastrosTest, TriggersAreOnAgainEvenWhenTheTraceCannotBeWritten) {
    run(oficial, "INSERT INTO DBA.TBRECLOCAL_COBRANCA (CODIGO, DESCRICAO) VALUES (1, 'Dup')");
    run(contingencia, "CREATE UNIQUE INDEX LC_DESCR ON DBA.TBRECLOCAL_COBRANCA (DESCRICAO)");
    run(contingencia, "INSERT INTO DBA.TBRECLOCAL_COBRANCA (CODIGO, DESCRICAO) VALUES (9, 'Dup')");
    run(contingencia, "SET OPTION DBA.FIRE_TRIGGERS = 'OFF'");
    // DirSql points at a regular file, so saving the trace beneath it fails with ENOTDIR.
    DirSql = (dir / "arquivo").string();
    std::ofstream(DirSql) << "x";
    const ResultadoCopia r = GeraCadastros(ctx, "TBRECLOCAL_COBRANCA", "", "", false, "");
    EXPECT_EQ(r.falhas, 1);
    EXPECT_NE(r.primeiroErro.find("would not be unique"), std::string::npos) << r.primeiroErro;
    // The warning about the unwritable trace comes first, then the row's own failure line.
    // Triggers still end up ON.
    ASSERT_EQ(log().size(), 2u);
    EXPECT_EQ(log()[0], "Aviso - Sqls: Não foi possível gravar o arquivo " + DirSql +
                            "/RepCadastroTBRECLOCAL_COBRANCA.txt: " + std::strerror(ENOTDIR) +
                            "; a cópia continua sem guardar os textos em Sqls");
    EXPECT_EQ(log()[1].rfind("TBRECLOCAL_COBRANCA - TBRECLOCAL_COBRANCA (CODIGO = 1): ", 0), 0u) << log()[1];
    EXPECT_EQ(fireTriggers(), "ON");
}

// ignoraCampo drops ID_REGRACOMERCIALALM from the insert column list, while chaveSemCatalogo still
// uses it in the existence check. Row 51 clashes with the unique REGRA and ALMOX pair, so only row
// 50 is inserted, under the contingency's next number 2.
TEST_F(GeraCadastrosTest, IgnoredFirstColumnIsLeftOutOfTheInsert) {
    run(oficial, "INSERT INTO DBA.TBVENREGRACOMERCIALALM (ID_REGRACOMERCIALALM, EMPRESA, REGRA, ALMOX, USUARIO) VALUES "
                 "(50, '001', 1, 1, 'ana'), (51, '001', 1, 2, 'ana')");
    run(contingencia, "CREATE UNIQUE INDEX ALM_U ON DBA.TBVENREGRACOMERCIALALM (REGRA, ALMOX)");
    run(contingencia, "INSERT INTO DBA.TBVENREGRACOMERCIALALM (EMPRESA, REGRA, ALMOX) VALUES ('001', 1, 2)");
    CopiaCadastro(ctx,
                  {.tabela = "TBVENREGRACOMERCIALALM", .ignoraCampo = "ID_REGRACOMERCIALALM",
                   .chaveSemCatalogo = "ID_REGRACOMERCIALALM"},
                  "Regra");
    // The identifier comes from the contingency table's own numbering.
    EXPECT_EQ(rows(contingencia, "SELECT ID_REGRACOMERCIALALM, ALMOX FROM TBVENREGRACOMERCIALALM ORDER BY 1"),
              (Rows{{"1", "2"}, {"2", "1"}}));
    const std::string t = traco("RepCadastroTBVENREGRACOMERCIALALM.txt");
    EXPECT_NE(t.find(" AND ID_REGRACOMERCIALALM = 51 \r\n"), std::string::npos) << t;
    EXPECT_NE(t.find("\r\n(EMPRESA,REGRA,ALMOX,USUARIO)\r\nVALUES\r\n('001',1,2,'ana')\r\n"), std::string::npos) << t;
}

// The copy is taken from the general steps list by its lowercase table name. Of the two links,
// only the one whose condition 1 exists in the official TBESTCONDICAOPAGTO is copied.
TEST_F(GeraCadastrosTest, PaymentConditionLinksNeedTheirCondition) {
    run(oficial, "INSERT INTO DBA.TBESTCONDICAOPAGTO (EMPRESA, CODIGO, DESCRICAO) VALUES ('001', 1, 'A vista')");
    run(oficial, "INSERT INTO DBA.TBESTLIGCONDICAO (EMPRESA, CONDICAO, TABELA_PRECO) VALUES ('001', 1, 1), ('001', 2, 1)");
    const Copia* links = nullptr;
    for (const PassoCadastro& p : PassosCadastrosGerais())
        for (const Copia& c : p.copias)
            if (c.tabela == "tbestligcondicao") links = &c;
    ASSERT_NE(links, nullptr);
    CopiaCadastro(ctx, *links, "Condição de pagamento");
    EXPECT_EQ(rows(contingencia, "SELECT CONDICAO FROM TBESTLIGCONDICAO"), (Rows{{"1"}}));
}

// Five codes exist on both sides: the official rows carry new descriptions and a BANCO, while the
// contingency rows have old descriptions and no BANCO.
class AtualizaCadastrosTest : public CopiaFixture {
protected:
    void SetUp() override {
        CopiaFixture::SetUp();
        ajustes.AtualizaCadGerais = true;
        for (int i = 1; i <= 5; ++i) {
            const std::string n = std::to_string(i);
            run(oficial, "INSERT INTO DBA.TBRECLOCAL_COBRANCA (CODIGO, DESCRICAO, BANCO) VALUES (" + n + ", 'novo " + n + "', '00" + n + "')");
            run(contingencia, "INSERT INTO DBA.TBRECLOCAL_COBRANCA (CODIGO, DESCRICAO) VALUES (" + n + ", 'velho " + n + "')");
        }
    }
    // CODIGO < 9 leaves out the row 9 that TheThirdOfFiveFailingUndoesAll adds.
    Rows locais() { return rows(contingencia, "SELECT CODIGO, DESCRICAO, BANCO FROM TBRECLOCAL_COBRANCA WHERE CODIGO < 9 ORDER BY 1"); }
};

// Each contingency row matched by primary key gets both listed columns from the source, including
// a NULL BANCO for code 2. The transaction is closed afterwards and the bar hidden.
TEST_F(AtualizaCadastrosTest, OverwritesTheListedColumnsByKey) {
    run(oficial, "UPDATE DBA.TBRECLOCAL_COBRANCA SET BANCO = NULL WHERE CODIGO = 2");
    run(contingencia, "UPDATE DBA.TBRECLOCAL_COBRANCA SET BANCO = '999'");
    const ResultadoCopia r = AtualizaCadastros(ctx, "TBRECLOCAL_COBRANCA", {"DESCRICAO", "BANCO"}, "", &ProgressBarSec);
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r.copiados, 5);
    EXPECT_EQ(locais(), (Rows{{"1", "novo 1", "001"}, {"2", "novo 2", "NULL"}, {"3", "novo 3", "003"},
                              {"4", "novo 4", "004"}, {"5", "novo 5", "005"}}));
    EXPECT_FALSE(contingencia.InTransaction());
    EXPECT_FALSE(ProgressBarSec.visible());
    EXPECT_EQ(pumps, 5);
}

TEST_F(AtualizaCadastrosTest, UntickedChangesNothing) {
    ajustes.AtualizaCadGerais = false;
    const Rows antes = locais();
    AtualizaCadastros(ctx, "TBRECLOCAL_COBRANCA", {"DESCRICAO"}, "", &ProgressBarSec);
    EXPECT_EQ(locais(), antes);
}

// Row 9 already holds novo 3 under a unique index, so updating code 3 fails. The whole table's
// update is rolled back: nothing is counted as copied, the step is interrupted and one log line
// says the update was undone.
TEST_F(AtualizaCadastrosTest, TheThirdOfFiveFailingUndoesAll) {
    run(contingencia, "CREATE UNIQUE INDEX LC_DESCR ON DBA.TBRECLOCAL_COBRANCA (DESCRICAO)");
    run(contingencia, "INSERT INTO DBA.TBRECLOCAL_COBRANCA (CODIGO, DESCRICAO) VALUES (9, 'novo 3')");
    const Rows antes = locais();
    const ResultadoCopia r = AtualizaCadastros(ctx, "TBRECLOCAL_COBRANCA", {"DESCRICAO"}, "", &ProgressBarSec);
    EXPECT_EQ(r.falhas, 1);
    EXPECT_EQ(r.copiados, 0);
    EXPECT_TRUE(r.interrompida);
    EXPECT_EQ(log(), std::vector<std::string>{"TBRECLOCAL_COBRANCA - TBRECLOCAL_COBRANCA (CODIGO = 3), atualização da "
                                              "tabela desfeita: " + r.primeiroErro});
    EXPECT_EQ(locais(), antes);
    EXPECT_FALSE(contingencia.InTransaction());
}

// Only company-001 source rows are read and they update the company-005 rows with the same code.
// Source code 2 belongs to company 002, so 005/2 keeps Velho and the contingency's own 001 row is
// untouched.
TEST_F(AtualizaCadastrosTest, CompanyKeyUsesSourceAndDestinationCompanies) {
    SisEmpresa = "001";
    SisEmpresaDestino = "005";
    run(oficial, "INSERT INTO DBA.TBESTNATUREZA (EMPRESA, CODIGO, DESCRICAO, TIPO) VALUES ('001', 1, 'Novo', NULL), "
                 "('002', 2, 'Outra', 'S')");
    run(contingencia, "INSERT INTO DBA.TBESTNATUREZA (EMPRESA, CODIGO, DESCRICAO, TIPO) VALUES ('005', 1, 'Velho', 'E'), "
                      "('005', 2, 'Velho', 'E'), ('001', 1, 'Velho', 'E')");
    AtualizaCadastros(ctx, "TBESTNATUREZA", {"DESCRICAO", "TIPO"}, "", nullptr);
    EXPECT_EQ(rows(contingencia, "SELECT EMPRESA, CODIGO, DESCRICAO, TIPO FROM TBESTNATUREZA ORDER BY 1, 2"),
              (Rows{{"001", "1", "Velho", "E"}, {"005", "1", "Novo", "NULL"}, {"005", "2", "Velho", "E"}}));
}

// A table with no primary key is not read at all: lidos is 0 and one log line names the table.
TEST_F(AtualizaCadastrosTest, KeylessTableIsSkippedWithALogLine) {
    for (db::Database* d : {&oficial, &contingencia}) run(*d, "CREATE TABLE DBA.TBSEMCHAVE (A INTEGER, B VARCHAR(10))");
    run(oficial, "INSERT INTO DBA.TBSEMCHAVE VALUES (1, 'novo')");
    run(contingencia, "INSERT INTO DBA.TBSEMCHAVE VALUES (1, 'velho'), (2, 'velho')");
    const ResultadoCopia r = AtualizaCadastros(ctx, "TBSEMCHAVE", {"B"}, "", &ProgressBarSec);
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r.lidos, 0);
    EXPECT_EQ(rows(contingencia, "SELECT B FROM TBSEMCHAVE"), (Rows{{"velho"}, {"velho"}}));
    EXPECT_EQ(log(), std::vector<std::string>{"Tabela TBSEMCHAVE sem chave primária: atualização ignorada"});
    EXPECT_FALSE(contingencia.InTransaction());
}

// ---- users ----

const std::vector<std::string> kColunasUsuario = {
    "NIVEL", "NOMECOMPLETO", "MODULO_EXCLUSIVO", "EMPRESA_PADRAO", "PERMITEMINIMIZAR", "MODULO_EXCLUSIVO_PDV",
    "PERMITEEXPORTARRELATORIO", "GRUPO", "SUPERVISOR_TEF_DEDICADO", "FICAR_ONLINE_CI", "EMAIL", "EMAIL_VALIDACAO",
    "EMAIL_VALIDADO", "DATA_NASCIMENTO", "TELEFONE", "SENHA_PERGUNTA", "SENHA_RESPOSTA", "ACESSO_REPLICADOR", "STATUS",
    "CANCELAIMPRESSAOPERSONALIZADA", "RECEBENOTIFANIVER", "PERMITE_VISUALIZAR_ACESSOS", "VERAGENDACOMPOUTRUSUARIOS",
    "EDITACOMPROMISSOVENCIDO", "CPF_CNPJ", "SENHA", "PERMITEMAXIMIZAR", "USARCTRLCCTRLVMODULO", "REDEFINIU_SENHA",
    "VERINFORESUMOMOVMODULOS"};

// Apostrophe, colon, double quote and backslashes: what the inliner's cleaning would blank.
const char* const kSenha = "d'av:la\"x\\\\y";

// senhaLiteral doubles each apostrophe and backslash in kSenha, so the value stored in the
// official database equals kSenha character for character.
class UsuariosTest : public CopiaFixture {
protected:
    std::string senhaLiteral() {
        std::string s = "'";
        for (const char* p = kSenha; *p; ++p) {
            s += *p;
            if (*p == '\'' || *p == '\\') s += *p;
        }
        return s + "'";
    }
};

// Users are matched by NOME. ANA and DANI are missing and are inserted, with ANA's empty
// EMPRESA_PADRAO and INFORMATIVO arriving as NULL. For BETO only the password changes, keeping
// NIVEL 1 and Beto Velho, and CARLA, absent from the source, stays.
TEST_F(UsuariosTest, VerificaSenhaInsertsMissingUsersAndRefreshesPasswords) {
    run(oficial, "INSERT INTO DBA.TBGERSENHA (CODIGO, NOME, SENHA, NIVEL, NOMECOMPLETO, EMPRESA_PADRAO, INFORMATIVO, GRUPO) VALUES "
                 "(1, 'ANA', " + senhaLiteral() + ", NULL, 'Ana Souza', '', '', NULL), "
                 "(2, 'BETO', 'nova''se:nha', 3, 'Beto Novo', '001', 'x', 2), "
                 "(3, 'DANI', 'd', 2, 'Dani', '001', 'info', 5)");
    run(contingencia, "INSERT INTO DBA.TBGERSENHA (CODIGO, NOME, SENHA, NIVEL, NOMECOMPLETO) VALUES "
                      "(7, 'BETO', 'velha', 1, 'Beto Velho'), (8, 'CARLA', 'c', 1, 'Carla')");
    VerificaSenha(ctx);
    EXPECT_EQ(rows(contingencia, "SELECT NOME, SENHA, NIVEL, NOMECOMPLETO, EMPRESA_PADRAO, INFORMATIVO, GRUPO "
                                 "FROM TBGERSENHA ORDER BY NOME"),
              (Rows{{"ANA", kSenha, "NULL", "Ana Souza", "NULL", "NULL", "NULL"},
                    {"BETO", "nova'se:nha", "1", "Beto Velho", "NULL", "NULL", "NULL"},
                    {"CARLA", "c", "1", "Carla", "NULL", "NULL", "NULL"},
                    {"DANI", "d", "2", "Dani", "001", "info", "5"}}));
    EXPECT_FALSE(ProgressBarSec.visible());
    EXPECT_EQ(pumps, 3);
}

// The update matches on NOME, so contingency code 7 named ANA is rewritten while code 1, OUTRO, is
// left alone. The listed columns include a NULL GRUPO and the exact password.
TEST_F(UsuariosTest, UserUpdateMatchesOnNomeAndKeepsThePasswordExact) {
    ajustes.AtualizaCadGerais = true;
    run(oficial, "INSERT INTO DBA.TBGERSENHA (CODIGO, NOME, SENHA, NIVEL, NOMECOMPLETO, DATA_NASCIMENTO, GRUPO) VALUES "
                 "(1, 'ANA', " + senhaLiteral() + ", 2, 'Ana: a \"chefe\"', '1990/05/01', NULL)");
    run(contingencia, "INSERT INTO DBA.TBGERSENHA (CODIGO, NOME, SENHA, NIVEL, NOMECOMPLETO, GRUPO) VALUES "
                      "(7, 'ANA', 'velha', 1, 'Ana', 4), (1, 'OUTRO', 'o', 1, 'Outro', 4)");
    AtualizaCadastros(ctx, "TBGERSENHA", kColunasUsuario, "", &ProgressBarSec);
    EXPECT_EQ(rows(contingencia, "SELECT CODIGO, NOME, SENHA, NIVEL, NOMECOMPLETO, DATA_NASCIMENTO, GRUPO FROM TBGERSENHA ORDER BY 1"),
              (Rows{{"1", "OUTRO", "o", "1", "Outro", "NULL", "4"},
                    {"7", "ANA", kSenha, "2", "Ana: a \"chefe\"", "1990-05-01", "NULL"}}));
}

// BETO's NOMECOMPLETO clashes with CARLA's under the unique index, so BETO is logged while ANA is
// still inserted.
TEST_F(UsuariosTest, AUserThatCannotBeWrittenIsLoggedAndTheOthersGoOn) {
    run(oficial, "INSERT INTO DBA.TBGERSENHA (CODIGO, NOME, SENHA, NOMECOMPLETO) VALUES "
                 "(1, 'ANA', 'a', 'Ana'), (2, 'BETO', 'b', 'Beto')");
    run(contingencia, "CREATE UNIQUE INDEX SENHA_NC ON DBA.TBGERSENHA (NOMECOMPLETO)");
    run(contingencia, "INSERT INTO DBA.TBGERSENHA (CODIGO, NOME, SENHA, NOMECOMPLETO) VALUES (9, 'CARLA', 'c', 'Beto')");
    const ResultadoCopia r = VerificaSenha(ctx);
    EXPECT_EQ(r.copiados, 1);
    EXPECT_EQ(r.falhas, 1);
    EXPECT_EQ(rows(contingencia, "SELECT NOME FROM TBGERSENHA ORDER BY 1"), (Rows{{"ANA"}, {"CARLA"}}));
    EXPECT_EQ(log(), std::vector<std::string>{"Usuário - TBGERSENHA (NOME = 'BETO'): " + r.primeiroErro});
}

// ---- handlers bound to no control ----

struct HandlerCase {
    const char* name;
    void (*handler)(ContextoCopia&);
    const char* pergunta;
    const char* tabela;
};

void PrintTo(const HandlerCase& c, std::ostream* os) { *os << c.name; }

class Handlers : public CopiaFixture, public ::testing::WithParamInterface<HandlerCase> {};

// Each handler asks a yes/no question. No copies nothing, while Yes copies only codes above the
// contingency maximum of 2, so code 3 arrives and code 1 does not. With the table dropped, a Yes
// brings a second box starting with the error text under the caption Validação.
TEST_P(Handlers, AskThenCopyAboveTheDestinationMaximum) {
    const HandlerCase& c = GetParam();
    const std::string t = c.tabela;
    // TBESTNATUREZA is keyed by company, so its rows need EMPRESA 001.
    const bool porEmpresa = t == "TBESTNATUREZA";
    const std::string cols = porEmpresa ? "(EMPRESA, CODIGO, DESCRICAO) VALUES ('001', " : "(CODIGO, DESCRICAO) VALUES (";
    for (int i = 1; i <= 3; ++i) run(oficial, "INSERT INTO DBA." + t + " " + cols + std::to_string(i) + ", 'd')");
    run(contingencia, "INSERT INTO DBA." + t + " " + cols + "2, 'd')");

    dialogs.answer(vcl::mrNo);
    c.handler(ctx);
    EXPECT_EQ(one(contingencia, "SELECT COUNT(*) FROM " + t), "1");

    dialogs.answer(vcl::mrYes);
    c.handler(ctx);
    EXPECT_EQ(rows(contingencia, "SELECT CODIGO FROM " + t + " ORDER BY 1"), (Rows{{"2"}, {"3"}}));
    const auto boxes = dialogs.messages();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, c.pergunta);
    EXPECT_EQ(boxes[0].caption, "Confirmação?");
    EXPECT_EQ(boxes[0].buttons, vcl::MsgButtons::YesNo);

    run(contingencia, "DROP TABLE DBA." + t);
    dialogs.clear();
    dialogs.answer(vcl::mrYes);
    c.handler(ctx);
    ASSERT_EQ(dialogs.messages().size(), 2u);
    EXPECT_EQ(dialogs.messages()[1].text.rfind("O seguinte erro ocorreu : ", 0), 0u);
    EXPECT_EQ(dialogs.messages()[1].caption, "Validação");
}

const HandlerCase kHandlers[] = {
    {"Natureza", MenuItemNaturezaClick, "Deseja reprocessar as natureza de operação?", "TBESTNATUREZA"},
    {"LocalCobranca", Localdecobrana1Click, "Deseja reprocessar os locais de cobrança?", "TBRECLOCAL_COBRANCA"},
};
INSTANTIATE_TEST_SUITE_P(Replication, Handlers, ::testing::ValuesIn(kHandlers),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace talvex::replication
