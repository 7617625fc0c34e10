// The copy kit: filling by name, inlining, literal text, batch shapes and trigger placements,
// the existence probe, the failure channels and the connection probe.
#include "forms/transfer/Copiador.h"
#include "forms/transfer/Falha.h"
#include "forms/transfer/Lote.h"
#include "forms/transfer/Preenchimento.h"
#include "forms/transfer/SondaConexao.h"
#include "framework/SqlLiterals.h"

#include "forms/transfer/CopiaFixture.h"

namespace talvex::transfer::testing {
namespace {

class KitCopia : public CopiaFixture {
protected:
    void SetUp() override {
        CopiaFixture::SetUp();
        run(oficial, "CREATE TABLE DBA.FONTE (ID INTEGER NOT NULL, EMPRESA CHAR(3), N INTEGER, V NUMERIC(10,2), D DATE, "
                     "TS TIMESTAMP, S VARCHAR(40), OBSERVACAO VARCHAR(40), PRIMARY KEY (ID))");
        run(oficial, "INSERT INTO DBA.FONTE VALUES (1, '001', 42, 12.50, '2024/03/05', '2024/03/05 14:07:09', "
                     "'D''AVILA: loja', ' nota: x '), (2, NULL, NULL, NULL, NULL, NULL, NULL, NULL)");
    }
    // The VALUES text of the template filled from row `id` and inlined.
    std::string preenche(int id, const Preenchimento& r) {
        QueryTrabalho.SQL().Clear();
        QueryTrabalho.SQL().Add("SELECT * FROM DBA.FONTE WHERE ID = " + std::to_string(id));
        QueryTrabalho.Open();
        db::SqlText t;
        t.Add("(:EMPRESA,:N,:V,:D,:TS,:S,:OBSERVACAO)");
        PreenchePorNome(t, QueryTrabalho, r);
        Parametros(t);
        QueryTrabalho.Close();
        return t[0];
    }
};

TEST_F(KitCopia, FillsByNameWithEachFieldsOwnTypeAndTheCopiersRules) {
    const std::string destino = "005";
    struct Case {
        int id;
        Preenchimento regras;
        const char* esperado;
    } casos[] = {
        {1, {}, "('001',42,12.50,'2024/03/05','2024/03/05 14:07:09','D''AVILA: loja',' nota: x ')"},
        {1, {&destino, RegraObservacao::Copia}, "('005',42,12.50,'2024/03/05','2024/03/05 14:07:09','D''AVILA: loja','nota: x')"},
        {1, {nullptr, RegraObservacao::Nula}, "('001',42,12.50,'2024/03/05','2024/03/05 14:07:09','D''AVILA: loja',NULL)"},
        {2, {}, "(NULL,NULL,NULL,NULL,NULL,NULL,NULL)"},
        {2, {&destino, RegraObservacao::Copia}, "('005',NULL,NULL,NULL,NULL,NULL,NULL)"},
    };
    for (const auto& c : casos) EXPECT_EQ(preenche(c.id, c.regras), c.esperado);
}

TEST_F(KitCopia, ImmediateInliningLetsTheNextStatementReuseTheNames) {
    db::SqlText& t = QueryContingencia.SQL();
    for (const char* d : {"um", "dois"}) {
        t.Add("INSERT INTO DBA.TBRECLOCAL_COBRANCA (CODIGO, DESCRICAO) VALUES (:CODIGO, :DESCRICAO)");
        t.ParamByName("CODIGO").setAsInteger(static_cast<long long>(t.Count()));
        t.ParamByName("DESCRICAO").setAsString(d);
        Parametros(t);
    }
    QueryContingencia.ExecSQL();
    EXPECT_EQ(rows(contingencia, "SELECT CODIGO, DESCRICAO FROM TBRECLOCAL_COBRANCA ORDER BY 1"),
              (Rows{{"1", "um"}, {"2", "dois"}}));
}

TEST_F(KitCopia, LiteralTextKeepsItsColonsAndParsingComesBackAfterAFailure) {
    db::SqlText& t = QueryContingencia.SQL();
    AdicionaLiteral(t, {"INSERT INTO DBA.TBRECLOCAL_COBRANCA (CODIGO, DESCRICAO) VALUES (1, " + Quotedstr2("d'a:b") + ")"});
    EXPECT_EQ(t.ParamCount(), 0u);
    EXPECT_TRUE(t.ParamCheck());
    try {
        SemParametros guarda(t);
        throw std::runtime_error("falha no meio");
    } catch (const std::runtime_error&) {
    }
    EXPECT_TRUE(t.ParamCheck());
    t.Add("INSERT INTO DBA.TBRECLOCAL_COBRANCA (CODIGO, DESCRICAO) VALUES (2, :D)");
    EXPECT_EQ(t.ParamCount(), 1u);
    t.ParamByName("D").setAsString("x");
    ExecutaLote(QueryContingencia);
    EXPECT_EQ(rows(contingencia, "SELECT DESCRICAO FROM TBRECLOCAL_COBRANCA ORDER BY CODIGO"), (Rows{{"d'a:b"}, {"x"}}));
}

struct FormaCase {
    const char* name;
    FormaLote forma;
    PosicaoTrigger posicao;
    bool desabilita;
    std::vector<std::string> linhas;
};

void PrintTo(const FormaCase& c, std::ostream* os) { *os << c.name; }

class Formas : public ::testing::TestWithParam<FormaCase> {};

TEST_P(Formas, ShapeAndSwitchText) {
    const FormaCase& c = GetParam();
    db::Query q;
    Lote l(q, c.forma, c.posicao, c.desabilita, "DBA");
    l.adiciona("X");
    l.fecha();
    EXPECT_EQ(q.SQL().Lines(), c.linhas);
}

const std::string kOff = "SET OPTION DBA.FIRE_TRIGGERS = 'OFF' ", kOn = "SET OPTION DBA.FIRE_TRIGGERS = 'ON' ";
const FormaCase kFormas[] = {
    {"CompostoBlocoProprio", FormaLote::Composto, PosicaoTrigger::BlocoProprio, true,
     {"BEGIN ", "BEGIN " + kOff + "END ", "X", "BEGIN " + kOn + "END ", "END"}},
    {"CompostoDentroDoBloco", FormaLote::Composto, PosicaoTrigger::DentroDoBloco, true, {"BEGIN ", kOff, "X", kOn, "END"}},
    {"CompostoAvulso", FormaLote::Composto, PosicaoTrigger::Avulso, true, {"BEGIN ", "X", "END"}},
    {"SequenciaBlocoProprio", FormaLote::Sequencia, PosicaoTrigger::BlocoProprio, true,
     {"BEGIN " + kOff + "END ", "X", "BEGIN " + kOn + "END "}},
    {"SemDesabilitar", FormaLote::Composto, PosicaoTrigger::BlocoProprio, false, {"BEGIN ", "X", "END"}},
};
INSTANTIATE_TEST_SUITE_P(Lote, Formas, ::testing::ValuesIn(kFormas), [](const auto& i) { return std::string(i.param.name); });

TEST_F(KitCopia, StandaloneSwitchIsOnAgainAfterAFailingBatchWhoseTraceStays) {
    Lote l(QueryContingencia, FormaLote::Sequencia, PosicaoTrigger::Avulso, true, "DBA");
    l.adiciona("INSERT INTO DBA.TBRECLOCAL_COBRANCA (CODIGO, DESCRICAO) VALUES (1, :D)");
    l.sql().ParamByName("D").setAsString("um");
    l.adiciona("INSERT INTO DBA.TBRECLOCAL_COBRANCA (CODIGO, DESCRICAO) VALUES (1, 'repetido')");
    l.fecha();
    const auto arquivo = ArquivoTraco(DirSql, "VexFCLogTeste.txt");
    EXPECT_THROW(l.executa(arquivo), db::DbError);
    EXPECT_EQ(fireTriggers(), "ON");
    EXPECT_EQ(traco("VexFCLogTeste.txt"),
              "INSERT INTO DBA.TBRECLOCAL_COBRANCA (CODIGO, DESCRICAO) VALUES (1, 'um')\r\n"
              "INSERT INTO DBA.TBRECLOCAL_COBRANCA (CODIGO, DESCRICAO) VALUES (1, 'repetido')\r\n");
    EXPECT_EQ(one(contingencia, "SELECT COUNT(*) FROM TBRECLOCAL_COBRANCA"), "0");
}

// A trace that cannot be written stops the batch before it runs, as the original's save did.
TEST_F(KitCopia, ATraceThatCannotBeWrittenIsAnErrorAndNothingRuns) {
    Lote l(QueryContingencia, FormaLote::Sequencia, PosicaoTrigger::Avulso, false, "DBA");
    l.adiciona("INSERT INTO DBA.TBRECLOCAL_COBRANCA (CODIGO, DESCRICAO) VALUES (1, 'um')");
    l.fecha();
    std::filesystem::create_directories(ArquivoTraco(DirSql, "VexFCLogTeste.txt"));  // a folder in its place
    EXPECT_THROW(l.executa(ArquivoTraco(DirSql, "VexFCLogTeste.txt")), std::runtime_error);
    EXPECT_EQ(one(contingencia, "SELECT COUNT(*) FROM TBRECLOCAL_COBRANCA"), "0");
}

// The embedded engine undoes a failing batch whole; a server keeps the 'OFF' its first statement
// set. The option is set 'OFF' beforehand to stand for that.
struct SwitchLoteCase {
    const char* name;
    FormaLote forma;
    PosicaoTrigger posicao;
};
void PrintTo(const SwitchLoteCase& c, std::ostream* os) { *os << c.name; }

class SwitchNoLote : public CopiaFixture, public ::testing::WithParamInterface<SwitchLoteCase> {};

TEST_P(SwitchNoLote, InBatchSwitchIsOnAgainAfterAFailingBatchWhoseTextStays) {
    run(contingencia, "SET OPTION DBA.FIRE_TRIGGERS = 'OFF'");
    Lote l(QueryContingencia, GetParam().forma, GetParam().posicao, true, "DBA");
    l.adiciona("INSERT INTO DBA.TBRECLOCAL_COBRANCA (CODIGO, DESCRICAO) VALUES (1, 'um')");
    l.adiciona("INSERT INTO DBA.TBRECLOCAL_COBRANCA (CODIGO, DESCRICAO) VALUES (1, 'repetido')");
    l.fecha();
    const std::vector<std::string> texto = QueryContingencia.SQL().Lines();
    EXPECT_THROW(l.executa(), db::DbError);
    EXPECT_EQ(fireTriggers(), "ON");
    EXPECT_EQ(QueryContingencia.SQL().Lines(), texto);
}
INSTANTIATE_TEST_SUITE_P(Lote, SwitchNoLote,
                         ::testing::Values(
                             SwitchLoteCase{"CompostoBlocoProprio", FormaLote::Composto, PosicaoTrigger::BlocoProprio},
                             SwitchLoteCase{"CompostoDentroDoBloco", FormaLote::Composto, PosicaoTrigger::DentroDoBloco},
                             SwitchLoteCase{"SequenciaBlocoProprio", FormaLote::Sequencia, PosicaoTrigger::BlocoProprio}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(KitCopia, ExistenceProbeLooksOnlyAtTheContingencyDatabase) {
    run(contingencia, "INSERT INTO DBA.TBESTNATUREZA (EMPRESA, CODIGO, DESCRICAO) VALUES ('005', 7, 'x')");
    run(oficial, "INSERT INTO DBA.TBESTNATUREZA (EMPRESA, CODIGO, DESCRICAO) VALUES ('001', 7, 'x')");
    EXPECT_TRUE(ExisteRegistro(QueryContingencia, "TBESTNATUREZA", {{"EMPRESA", db::Value("005")}, {"CODIGO", db::Value(7)}}));
    EXPECT_FALSE(ExisteRegistro(QueryContingencia, "TBESTNATUREZA", {{"EMPRESA", db::Value("001")}, {"CODIGO", db::Value(7)}}));
}

// Every failure is one run-log line; the box channel shows it too, with its prefix.
TEST_F(KitCopia, FailureChannels) {
    ResultadoCopia r;
    RegistraFalha(ctx, {CanalFalha::Mensagem, "Erro ao copiar: "}, "Passo", "T (ID = 1)", "sem conexão", r);
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages()[0].text, "Erro ao copiar: sem conexão");
    EXPECT_EQ(dialogs.messages()[0].caption, "Validação");
    EXPECT_EQ(dialogs.messages()[0].icon, vcl::MsgIcon::Information);
    RegistraFalha(ctx, {}, "Passo", "T (ID = 2)", "outra", r);
    EXPECT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(log(), (std::vector<std::string>{"Passo - T (ID = 1): sem conexão", "Passo - T (ID = 2): outra"}));
    EXPECT_EQ(r.falhas, 2);
    EXPECT_EQ(r.primeiroErro, "sem conexão");
}

// A copy's rows are committed in groups; confirma() commits them before progress is recorded
// outside the database, and the copy's end commits the rest.
TEST_F(KitCopia, ACopysRowsAreCommittedInGroupsAndOnRequest) {
    auto outro = db::openEmbedded(dir / "data" / "CONTINGENCIA.db", "DBA");
    auto vistas = [&] { return db::testing::scalar(*outro, "SELECT COUNT(*) FROM DBA.TBRECLOCAL_COBRANCA"); };
    auto insere = [&](int codigo) {
        QueryContingencia.Reset();
        QueryContingencia.SQL().Add("INSERT INTO DBA.TBRECLOCAL_COBRANCA (CODIGO, DESCRICAO) VALUES (:C, 'x')");
        QueryContingencia.ParamByName("C").setAsInteger(codigo);
        QueryContingencia.ExecSQL();
    };
    {
        Copiador base(ctx, {.passo = "Teste"});
        insere(1);
        EXPECT_EQ(vistas(), "0");
        base.confirma();
        EXPECT_EQ(vistas(), "1");
        insere(2);
        EXPECT_EQ(vistas(), "1");
    }
    EXPECT_EQ(vistas(), "2");
}

TEST_F(KitCopia, ConnectionProbeReopensALostConnection) {
    contingencia.breakConnection();
    MudaRegistro(oficial, contingencia, true);
    EXPECT_EQ(one(contingencia, "SELECT 1"), "1");
    // No contingency database configured: the official one is probed.
    SisBdSecundario.clear();
    oficial.breakConnection();
    contingencia.breakConnection();
    MudaRegistro(oficial, contingencia, true);
    EXPECT_FALSE(oficial.broken());
    EXPECT_TRUE(contingencia.broken());
}

}  // namespace
}  // namespace talvex::transfer::testing
