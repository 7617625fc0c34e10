// Both passes of the general registers on the embedded engine: step order and captions, gates,
// the trigger frame, forced refreshes and the stock places' error box.
#include <algorithm>
#include <functional>
#include <map>

#include "GeraisFixture.h"
#include "forms/cadastros/gerais/ReplicaCadastrosGerais.h"

namespace talvex::replication {
namespace {

using testing::GeraisFixture;
using transfer::testing::Rows;

// The plain fixture is enough; tests that need their own data derive from it elsewhere.
class ReplicaGerais : public GeraisFixture {};

// The 42 captions expected in order for the pass without company. "Usuário" and "Usuario" are
// separate steps, and "Atuação" appears twice.
const std::vector<std::string> kSemEmpresa{
    "Grupo - senha", "Nivel de usuário", "Usuário", "Usuario", "ACESSO", "Estado", "Regiao", "Cidade", "Cor",
    "iNDICE", "Imposto", "Calculos", "Info Complementar", "Obs Lanc. Fiscal", "Obs Lanc. Fiscal 2",
    "Obs Lanc. Fiscal 3", "NBM NCM", "Atualizando NBM NCM", "NFE NIVEL CONSULTA", "Texto NF", "Codigo Fiscal",
    "Nacionalidade", "Natureza Rec", "Atividade Rec", "Atuação", "Atuação", "Representante", "Banco", "Agencia",
    "Carga tributaria", "Embalagem", "Garantia", "Marca", "Familia", "Linha", "Dimensao", "Medida",
    "Tipo Comissinado", "Modelo", "Transportadora", "Local de cobrança", "Regra comercial"};
// The company pass's captions in order. "Tabela de Preço" appears four times and "Condição de
// pagamento" three times, so one caption can name several steps.
const std::vector<std::string> kPorEmpresa{
    "Tabela de juros", "Obs Icms antecipado", "Historico Contabil", "Lig Conta Contabil", "Conta Contabil",
    "Tabela de Preço", "Tabela de Preço", "Tabela de Preço", "Tabela de Preço", "Condição de pagamento",
    "REGRA CCUSTO", "Condição de pagamento", "Separador", "Condição de pagamento", "Tipo do documento",
    "Tipo do documento", "Impresso", "Almoxarifado", "Grupo", "Regra icms", "Regra icms", "Situação",
    "LIG IMPOSTO", "Prazo Compra", "Sub Grupo", "Veiculos", "Historico cxa", "ECF", "Aliquota ECF",
    "Registradora", "Adicional saida", "Adicional Entrada", "CNO", "Ligação natureza situacao",
    "LIG IMPOSTO NATUREZA", "LIG IMPOSTO NATUREZA", "Comissionado", "Regra comercial EMP",
    "Regra comercial Almox", "Regra comercial Condição", "Regra comercial Natureza", "Regra comercial Tabela",
    "Regra comercial comissionado"};

TEST_F(ReplicaGerais, EveryStepInOrderWithItsCaptionAndNothingFails) {
    int maximo = 0, limite = 0;
    // aoBombear runs at each pump. It keeps the highest bar position and the last maximum, so one
    // step per caption makes the position reach kSemEmpresa.size().
    aoBombear = [&] {
        maximo = std::max(maximo, ProgressBarRepCad.position());
        limite = ProgressBarRepCad.max();
    };
    ReplicaCadastrosGerais(ctx, true);
    EXPECT_EQ(passos(), kSemEmpresa);
    EXPECT_EQ(maximo, static_cast<int>(kSemEmpresa.size()));
    EXPECT_EQ(limite, 57);
    // Cleared so the company pass's captions are compared alone.
    legendas.clear();
    ReplicaCadastrosGerais(ctx, false);
    EXPECT_EQ(passos(), kPorEmpresa);
    EXPECT_EQ(LabelInfoCad.caption(), "Replicado com SUCESSO");
    // After the company pass the bar's maximum is back at 0.
    EXPECT_EQ(ProgressBarRepCad.max(), 0);
    // The streamed front() is evaluated only when the expectation fails, and then the log is not
    // empty.
    EXPECT_TRUE(log().empty()) << log().front();
    EXPECT_TRUE(dialogs.messages().empty());
}

// The cities' update takes their region too when the region table exists.
TEST_F(ReplicaGerais, TheCityUpdateTakesTheRegionWhenTheRegionTableExists) {
    struct Caso {
        const char* nome;
        bool existeRegiao;
        Rows cidade;  // NOME, REGIAO in the contingency database afterwards
    };
    // The official city has the full name and region 2; the contingency has the short name and
    // region 1. Without the region table the name is still updated but the region stays 1.
    const Caso casos[] = {
        {"with the region table", true, {{"Belém do Pará", "2"}}},
        {"without it", false, {{"Belém do Pará", "1"}}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Both databases get the same two regions, so either region code is valid in the
        // destination.
        for (db::Database* d : {&oficial, &contingencia}) {
            run(*d, "DELETE FROM DBA.TBGERCIDADE");
            run(*d, "DELETE FROM DBA.TBGERCIDADEREGIAO");
            run(*d, "INSERT INTO DBA.TBGERCIDADEREGIAO (CODIGO, DESCRICAO) VALUES (1, 'Norte'), (2, 'Nordeste')");
        }
        run(oficial,
            "INSERT INTO DBA.TBGERCIDADE (CODIGO, NOME, ESTADO, REGIAO) VALUES (1, 'Belém do Pará', 'PA', 2)");
        run(contingencia, "INSERT INTO DBA.TBGERCIDADE (CODIGO, NOME, ESTADO, REGIAO) VALUES (1, 'Belém', 'PA', 1)");
        ajustes.ExisteRegiao = c.existeRegiao;
        ReplicaCadastrosGerais(ctx, true);
        EXPECT_EQ(rows(contingencia, "SELECT NOME, REGIAO FROM DBA.TBGERCIDADE"), c.cidade);
        EXPECT_TRUE(log().empty()) << log().front();
    }
}

// ---- gates: setting or check box -> the step's caption shown (and its table copied) or not ----

struct PortaoCase {
    const char* name;
    // Changes the fixture's settings before the run.
    std::function<void(GeraisFixture&)> ajusta;
    bool semEmpresa;
    const char* legenda;
    int vezes;  // how often the caption shows
};

// Lets gtest print the case by its name instead of its bytes.
void PrintTo(const PortaoCase& c, std::ostream* os) { *os << c.name; }

class PortaoTest : public GeraisFixture, public ::testing::WithParamInterface<PortaoCase> {};

TEST_P(PortaoTest, StepRunsOrIsSkipped) {
    const PortaoCase& c = GetParam();
    c.ajusta(*this);
    ReplicaCadastrosGerais(ctx, c.semEmpresa);
    // Counts the captions, since some appear more than once in a pass.
    EXPECT_EQ(std::count(legendas.begin(), legendas.end(), c.legenda), c.vezes);
}

// Ignoring users hides both user steps but not ACESSO; only both flags together hide ACESSO.
// Without a forced update, "Condição de pagamento" shows 2 times instead of its usual 3. Ignoring
// salespeople still leaves the links step's caption once.
const PortaoCase kPortoes[] = {
    {"UsersRun", [](GeraisFixture&) {}, true, "Usuário", 1},
    {"IgnoredUsers", [](GeraisFixture& f) { f.cfg.IgnorarUsuarioAcesso = true; }, true, "Usuário", 0},
    {"IgnoredUsersNoUpdate", [](GeraisFixture& f) { f.cfg.IgnorarUsuarioAcesso = true; }, true, "Usuario", 0},
    {"IgnoredUsersKeepAccess", [](GeraisFixture& f) { f.cfg.IgnorarUsuarioAcesso = true; }, true, "ACESSO", 1},
    {"IgnoredAccessAlone", [](GeraisFixture& f) { f.cfg.IgnorarSomenteAcesso = true; }, true, "ACESSO", 1},
    {"IgnoredUsersAndAccess",
     [](GeraisFixture& f) { f.cfg.IgnorarUsuarioAcesso = f.cfg.IgnorarSomenteAcesso = true; }, true, "ACESSO", 0},
    {"NoRegion", [](GeraisFixture& f) { f.cfg.ExisteRegiao = false; }, true, "Regiao", 0},
    {"NbmNcmUnticked", [](GeraisFixture& f) { f.cfg.NBMNCM = false; }, true, "NBM NCM", 0},
    {"NbmNcmUpdateUnticked", [](GeraisFixture& f) { f.cfg.AtualizaNCM = false; }, true,
     "Atualizando NBM NCM", 0},
    {"NoLines", [](GeraisFixture& f) { f.cfg.UsaLInha = false; }, true, "Dimensao", 0},
    {"AccountingUnticked", [](GeraisFixture& f) { f.cfg.InfoContabil = false; }, false,
     "Conta Contabil", 0},
    {"NoIcmsRule", [](GeraisFixture& f) { f.cfg.UtilizaRegraicms = false; }, false, "Regra icms", 0},
    {"ConditionUpdateNotForced", [](GeraisFixture& f) { f.cfg.forcacondicaopagamento = false; }, false,
     "Condição de pagamento", 2},
    {"IgnoredSalespeople", [](GeraisFixture& f) { f.cfg.IgnorarComissionado = true; }, false, "Comissionado", 0},
    {"IgnoredSalespeopleLinksCaption", [](GeraisFixture& f) { f.cfg.IgnorarComissionado = true; }, false,
     "Regra comercial comissionado", 1},
};
// Each instance is named after its case.
INSTANTIATE_TEST_SUITE_P(Gerais, PortaoTest, ::testing::ValuesIn(kPortoes),
                         [](const auto& i) { return std::string(i.param.name); });

// ---- the script version is compared as text ----

struct VersaoCase {
    const char* name;
    const char* script;
    long long copiados;
};
void PrintTo(const VersaoCase& c, std::ostream* os) { *os << c.name; }

class Versao : public GeraisFixture, public ::testing::WithParamInterface<VersaoCase> {};

// Two rows are inserted, so copiados is 0 or 2.
TEST_P(Versao, NfeQueryLevelsOnlyAboveVersion005609) {
    run(oficial, "INSERT INTO DBA.TBVENNFE_NIVEL_CONSULTA (CODIGO, DESCRICAO, NIVEL) VALUES (1, 'Básico', 1), (2, 'Completo', 2)");
    ajustes.ScriptBd = GetParam().script;
    ReplicaCadastrosGerais(ctx, true);
    EXPECT_EQ(conta(contingencia, "TBVENNFE_NIVEL_CONSULTA"), GetParam().copiados);
    // The caption shows only when the step runs and copies.
    EXPECT_EQ(mostrou("NFE NIVEL CONSULTA"), GetParam().copiados > 0);
}

// Text comparison: "005609" itself is not above and copies nothing, and "" sorts below. "1" sorts
// above because its first character '1' is greater than '0'.
const VersaoCase kVersoes[] = {
    {"Equal", "005609", 0}, {"Above", "005610", 2}, {"Later", "010000", 2}, {"Below", "005608", 0},
    {"Empty", "", 0},       {"ShortTextSortsAbove", "1", 2},
};
INSTANTIATE_TEST_SUITE_P(Gerais, Versao, ::testing::ValuesIn(kVersoes),
                         [](const auto& i) { return std::string(i.param.name); });

// ---- gate U: the scheduled run may skip the marked updates ----

struct AtualizaCase {
    const char* name;
    const char* tipo;
    bool ignorar;
    bool marcado;  // "Atualiza Cadastros Gerais?"
    // Expected DDD in the contingency state afterwards; "11" means updated and "00" means kept.
    const char* ddd;    // state: update marked U
    const char* linha;  // line: update without U
};
void PrintTo(const AtualizaCase& c, std::ostream* os) { *os << c.name; }

class GateU : public GeraisFixture, public ::testing::WithParamInterface<AtualizaCase> {};

TEST_P(GateU, MarkedUpdatesSkippedOnlyOnTheScheduleWithTheSetting) {
    const AtualizaCase& c = GetParam();
    // The databases differ in the state's DDD and the line's description, so each update can be
    // seen.
    run(oficial, "INSERT INTO DBA.TBGERESTADO (CODIGO, NOME, DDD) VALUES ('SP', 'São Paulo', '11')");
    run(contingencia, "INSERT INTO DBA.TBGERESTADO (CODIGO, NOME, DDD) VALUES ('SP', 'São Paulo', '00')");
    run(oficial, "INSERT INTO DBA.TBESTLINHA (CODIGO, DESCRICAO) VALUES (1, 'Nova')");
    run(contingencia, "INSERT INTO DBA.TBESTLINHA (CODIGO, DESCRICAO) VALUES (1, 'Velha')");
    // Only "OA" marks the run as scheduled.
    ajustes.Automatico = std::string(c.tipo) == "OA";
    cfg.IgnorarAtualizacaoCadGerais = c.ignorar;
    ajustes.AtualizaCadGerais = c.marcado;
    ReplicaCadastrosGerais(ctx, true);
    EXPECT_EQ(one(contingencia, "SELECT DDD FROM TBGERESTADO"), c.ddd);
    EXPECT_EQ(one(contingencia, "SELECT DESCRICAO FROM TBESTLINHA"), c.linha);
}

// A manual run updates even with the setting on. A scheduled run with the setting skips the state
// (marked U) but still updates the line. With the update unticked, nothing is updated.
const AtualizaCase kAtualiza[] = {
    {"ByHand", "OF", true, true, "11", "Nova"},
    {"ScheduledWithoutSetting", "OA", false, true, "11", "Nova"},
    {"ScheduledWithSetting", "OA", true, true, "00", "Nova"},
    {"Unticked", "OF", false, false, "00", "Velha"},
};
INSTANTIATE_TEST_SUITE_P(Gerais, GateU, ::testing::ValuesIn(kAtualiza),
                         [](const auto& i) { return std::string(i.param.name); });

// ---- trigger frame ----

TEST_F(ReplicaGerais, TriggersOffForThePassAndOnAfterIt) {
    // Records each trigger statement sent, in order, into triggers.
    gravaTrigger = true;
    ReplicaCadastrosGerais(ctx, false);
    ASSERT_FALSE(triggers.empty());
    EXPECT_EQ(triggers.front(), "OFF");
    // The option is read back from the contingency database after the pass, not from the recorded
    // statements.
    EXPECT_EQ(fireTriggers(), "ON");
}

TEST_F(ReplicaGerais, TriggersOnAfterAFailingStep) {
    // The first company step now fails on its source.
    run(oficial, "DROP TABLE DBA.TBVENTABELAJUROS");  // the first step fails
    gravaTrigger = true;
    const ResultadoCadastrosGerais r = ReplicaCadastrosGerais(ctx, false);
    EXPECT_EQ(triggers.front(), "OFF");
    EXPECT_EQ(fireTriggers(), "ON");
    EXPECT_EQ(passos(), kPorEmpresa);  // the other steps went on
    // A table missing in the official database is a failure, never a success.
    EXPECT_EQ(r.total.falhas, 1);
    EXPECT_EQ(LabelInfoCad.caption(), kLegendaFalhas);
    ASSERT_EQ(log().size(), 1u);
    // Each log line is the caption, the table and the step's first error.
    EXPECT_EQ(log()[0], "Tabela de juros - TBVENTABELAJUROS: " + r.total.primeiroErro);
}

TEST_F(ReplicaGerais, AFailingForcedDeleteLeavesThePassWithTriggersOn) {
    // The forced delete itself fails, which stops the pass rather than letting it go on.
    run(contingencia, "DROP TABLE DBA.TBESTLIGCONDICAO");
    gravaTrigger = true;
    const ResultadoCadastrosGerais r = ReplicaCadastrosGerais(ctx, false);
    EXPECT_FALSE(r.ok());
    EXPECT_TRUE(r.total.interrompida);
    EXPECT_EQ(triggers.front(), "OFF");
    EXPECT_EQ(fireTriggers(), "ON");
    EXPECT_EQ(LabelInfoCad.caption(), kLegendaFalhas);
    ASSERT_FALSE(log().empty());
    // rfind with position 0 is a prefix test; the table name appears in lower case.
    EXPECT_EQ(log().front().rfind("Condição de pagamento - tbestligcondicao: ", 0), 0u) << log().front();
    // The pass stopped before the steps after this caption.
    EXPECT_FALSE(mostrou("Tipo do documento"));
    // The failed forced step leaves no transaction open on the contingency database.
    EXPECT_FALSE(contingencia.InTransaction());
}

// The statement left on the contingency query by the step before each caption shown.
struct SwitchCase {
    const char* name;
    bool semEmpresa;
    const char* seguinte;  // caption of the step after the switched one
    bool desabilita;
};
void PrintTo(const SwitchCase& c, std::ostream* os) { *os << c.name; }

class SwitchDoPasso : public GeraisFixture, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(SwitchDoPasso, SingleStepSwitchIsABareOptionStatement) {
    const SwitchCase& c = GetParam();
    // Whether the trigger switch statements are sent.
    DesabilitarTrigger = c.desabilita;
    std::vector<std::string> ultimo;
    // On the first position change while the next step's caption is shown, it saves the
    // contingency query's text, which was left there by the switched step. The empty() test keeps
    // only that first capture.
    ProgressBarRepCad.subscribe([&](vcl::Component&, vcl::Property p) {
        if (p == vcl::Property::Position && LabelInfoCad.caption() == c.seguinte && ultimo.empty())
            ultimo = QueryContingencia.SQL().Lines();
    });
    ReplicaCadastrosGerais(ctx, c.semEmpresa);
    // The exact whitespace is compared, so the statement must be sent as written.
    EXPECT_EQ(ultimo, std::vector<std::string>{"  \t SET OPTION DBA.FIRE_TRIGGERS = 'ON' "});
}

// The natures' switch is expected even with desabilita false.
const SwitchCase kSwitches[] = {
    {"CollectionPlaces", true, "Regra comercial", true},
    {"Natures", false, "Ligação natureza situacao", true},
    {"NaturesWithoutTheSetting", false, "Ligação natureza situacao", false},
    {"Salespeople", false, "Regra comercial EMP", true},
};
INSTANTIATE_TEST_SUITE_P(Gerais, SwitchDoPasso, ::testing::ValuesIn(kSwitches),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(ReplicaGerais, WithoutTheSettingNoTriggerStatementIsSent) {
    DesabilitarTrigger = false;
    // The option is turned off by hand; without the setting the pass must not turn it back on.
    run(contingencia, "SET OPTION DBA.FIRE_TRIGGERS = 'OFF'");
    ReplicaCadastrosGerais(ctx, true);
    EXPECT_EQ(fireTriggers(), "OFF");
}

// ---- forced refreshes: the delete and the copies are one transaction ----

class Forcado : public GeraisFixture {
protected:
    void SetUp() override {
        GeraisFixture::SetUp();
        // The payment conditions exist in both databases so the links can refer to them.
        for (db::Database* d : {&oficial, &contingencia})
            run(*d, "INSERT INTO DBA.TBESTCONDICAOPAGTO (EMPRESA, CODIGO, DESCRICAO) VALUES ('001', 1, 'À vista'), "
                    "('001', 2, 'Prazo')");
        // One official link: the engine's cursor under a batch on the other database ends after
        // the first row of this table's filtered source (reported).
        run(oficial, "INSERT INTO DBA.TBESTLIGCONDICAO (EMPRESA, CONDICAO, TABELA_PRECO) VALUES ('001', 2, 1)");
        // The contingency's own link (1, 9) must disappear if the refresh succeeds.
        run(contingencia, "INSERT INTO DBA.TBESTLIGCONDICAO (EMPRESA, CONDICAO, TABELA_PRECO) VALUES ('001', 1, 9)");
        // The contingency's rule links hold 5 and '009'; the official ones hold 7 and '001'.
        for (const char* t : {"ALM (EMPRESA, REGRA, ALMOX) VALUES ('001', 1, 5)",
                              "COM (EMPRESA, REGRA, COMISSIONADO) VALUES ('001', 1, '009')"})
            run(contingencia, std::string("INSERT INTO DBA.TBVENREGRACOMERCIAL") + t);
        run(oficial, "INSERT INTO DBA.TBVENREGRACOMERCIALALM (EMPRESA, REGRA, ALMOX) VALUES ('001', 1, 7)");
        run(oficial, "INSERT INTO DBA.TBVENREGRACOMERCIALCOM (EMPRESA, REGRA, COMISSIONADO) VALUES ('001', 1, '001')");
    }
    Rows links() { return rows(contingencia, "SELECT CONDICAO, TABELA_PRECO FROM TBESTLIGCONDICAO ORDER BY 1, 2"); }
};

TEST_F(Forcado, ConditionLinksAreReplacedByTheOfficialOnes) {
    ReplicaCadastrosGerais(ctx, false);
    // Only the official link is left, the contingency's (1, 9) is gone.
    EXPECT_EQ(links(), (Rows{{"2", "1"}}));
}

TEST_F(Forcado, ConditionLinksStayWhenTheirCopyFails) {
    // The delete is undone with the failed inserts, so (1, 9) stays.
    run(contingencia, "ALTER TABLE DBA.TBESTLIGCONDICAO DROP USUARIO");  // every row insert fails
    ReplicaCadastrosGerais(ctx, false);
    EXPECT_EQ(links(), (Rows{{"1", "9"}}));
    EXPECT_FALSE(contingencia.InTransaction());
    EXPECT_EQ(log().back(), "Atualização forçada desfeita (tbestligcondicao): a cópia falhou");
}

TEST_F(Forcado, RuleLinksStayWhenOneCopyOfTheGroupFails) {
    // Only the natures' copy fails, yet the store-place and salesperson links of the same group
    // keep their old values.
    run(contingencia, "ALTER TABLE DBA.TBVENREGRACOMERCIALNAT DROP USUARIO");
    run(oficial, "INSERT INTO DBA.TBVENREGRACOMERCIALNAT (EMPRESA, REGRA, NATUREZA) VALUES ('001', 1, 1)");
    ReplicaCadastrosGerais(ctx, false);
    EXPECT_EQ(rows(contingencia, "SELECT ALMOX FROM TBVENREGRACOMERCIALALM"), (Rows{{"5"}}));
    EXPECT_EQ(rows(contingencia, "SELECT COMISSIONADO FROM TBVENREGRACOMERCIALCOM"), (Rows{{"009"}}));
}

// The destination company reaches the deletes as a literal: a code that tries to widen them
// matches no company, and the other companies' links stay.
TEST_F(Forcado, AHostileDestinationCompanyDeletesNothingElse) {
    run(contingencia, "INSERT INTO DBA.TBVENREGRACOMERCIALALM (EMPRESA, REGRA, ALMOX) VALUES ('002', 1, 8)");
    run(contingencia, "INSERT INTO DBA.TBESTLIGCONDICAO (EMPRESA, CONDICAO, TABELA_PRECO) VALUES ('002', 1, 9)");
    // A destination company holding quotes and an always-true condition.
    SisEmpresaDestino = "x' OR '1'='1";
    ReplicaCadastrosGerais(ctx, false);
    // Neither company's rows are removed: 001 keeps 5 and 002 keeps 8.
    EXPECT_EQ(rows(contingencia, "SELECT EMPRESA, ALMOX FROM TBVENREGRACOMERCIALALM ORDER BY 1"),
              (Rows{{"001", "5"}, {"002", "8"}}));
    EXPECT_EQ(rows(contingencia, "SELECT EMPRESA FROM TBESTLIGCONDICAO ORDER BY 1"), (Rows{{"001"}, {"002"}}));
}

struct RegraCase {
    const char* name;
    bool ignorarComissionado;
    Rows com;
};
void PrintTo(const RegraCase& c, std::ostream* os) { *os << c.name; }

class RegrasForcadas : public Forcado, public ::testing::WithParamInterface<RegraCase> {};

TEST_P(RegrasForcadas, SalespersonLinksLeftAloneWhenTheirStepsAreIgnored) {
    cfg.IgnorarComissionado = GetParam().ignorarComissionado;
    ReplicaCadastrosGerais(ctx, false);
    // The store-place links are refreshed to 7 in both cases.
    EXPECT_EQ(rows(contingencia, "SELECT ALMOX FROM TBVENREGRACOMERCIALALM"), (Rows{{"7"}}));
    EXPECT_EQ(rows(contingencia, "SELECT COMISSIONADO FROM TBVENREGRACOMERCIALCOM"), GetParam().com);
}

// When salespeople are ignored, their links keep '009'.
const RegraCase kRegras[] = {
    {"Refreshed", false, {{"001"}}},
    {"IgnoredKeepsThem", true, {{"009"}}},
};
INSTANTIATE_TEST_SUITE_P(Gerais, RegrasForcadas, ::testing::ValuesIn(kRegras),
                         [](const auto& i) { return std::string(i.param.name); });

// ---- stock places: their failure goes to the dialog service ----

TEST_F(ReplicaGerais, StockPlacesFailureShownInABoxAndThePassGoesOn) {
    // The stock places' destination table is missing, so that step fails.
    run(contingencia, "DROP TABLE DBA.TBESTALMOX");
    const ResultadoCadastrosGerais r = ReplicaCadastrosGerais(ctx, false);
    EXPECT_FALSE(r.ok());
    // The failure is logged exactly once, with caption and table as in the other steps.
    EXPECT_EQ(log(), std::vector<std::string>{"Almoxarifado - TBESTALMOX: " + r.total.primeiroErro});
    const auto m = dialogs.messages();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].caption, "Validação");
    EXPECT_EQ(m[0].text.rfind("O seguinte erro ocorreu : ", 0), 0u) << m[0].text;
    // Every later step still ran.
    EXPECT_EQ(passos(), kPorEmpresa);
}

TEST_F(ReplicaGerais, StockPlacesFailureInAnUnattendedRunGoesToTheLog) {
    run(contingencia, "DROP TABLE DBA.TBESTALMOX");
    std::vector<std::string> sink;
    // Without anyone to answer, the headless service writes each message as "caption: text" to the
    // sink.
    vcl::HeadlessDialogs headless([&](const std::string& l) { sink.push_back(l); });
    copiador::Componentes semNinguem(oficial, contingencia, &headless);
    // The context is built from the same settings but uses the headless dialogs.
    copiador::ContextoCopia c = semNinguem.contexto(ajustes);
    ReplicaCadastrosGerais(c, false);
    ASSERT_EQ(sink.size(), 1u);
    EXPECT_EQ(sink[0].rfind("Validação: O seguinte erro ocorreu : ", 0), 0u) << sink[0];
}

// ---- rows copied per table, for whoever drives the run ----

TEST_F(ReplicaGerais, RowsCopiedPerTableAreCounted) {
    run(oficial, "INSERT INTO DBA.TBESTCOR (CODIGO, DESCRICAO) VALUES (1, 'Azul'), (2, 'Verde')");
    run(oficial, "INSERT INTO DBA.TBGERIMPOST_TIP (CODIGO, DESCRICAO) VALUES (1, 'ICMS')");
    run(contingencia, "INSERT INTO DBA.TBESTCOR (CODIGO, DESCRICAO) VALUES (1, 'Azul')");
    std::map<std::string, copiador::ResultadoCopia> porTabela;
    for (const ResultadoTabela& t : ReplicaCadastrosGerais(ctx, true).tabelas)
        if (!t.atualizacao) porTabela[t.tabela] += t.resultado;
    // The name keeps the casing the step uses. Colour 1 already exists, so one row is copied and
    // one ignored.
    EXPECT_EQ(porTabela["TbestCor"].copiados, 1);
    EXPECT_EQ(porTabela["TbestCor"].ignorados, 1);
    EXPECT_EQ(porTabela["TBGERIMPOST_TIP"].copiados, 1);
    // A table with no source rows is still reported, with nothing read.
    EXPECT_EQ(porTabela["TBESTMARCA"].lidos, 0);
}

}  // namespace
}  // namespace talvex::replication
