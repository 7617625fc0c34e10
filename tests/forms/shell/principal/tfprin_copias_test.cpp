// The copy operations as the main window runs them: its own databases, controls and settings.
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "forms/cadastros/gerais/ReplicaCadastrosGerais.h"
#include "forms/financeiro/Baixas.h"
#include "forms/shell/ShellFixture.h"
#include "platform/embedded/EmbeddedTestSupport.h"
#include "support/Bancos.h"

namespace talvex::testing {
namespace {

// Two colours (company-independent), two groups of company 001 and one of 002, three natures.
constexpr const char* DadosCopia =
    "INSERT INTO DBA.TBESTCOR (CODIGO, DESCRICAO) VALUES ('1', 'Azul'), ('2', 'Verde')\n"
    "INSERT INTO DBA.TBESTGRUPO (EMPRESA, CODIGO, DESCRICAO) VALUES ('001', 1, 'Ferragens'), "
    "('001', 2, 'Tintas'), ('002', 1, 'Outra')\n"
    "INSERT INTO DBA.TBESTNATUREZA (EMPRESA, CODIGO, DESCRICAO) VALUES ('001', 5102, 'Venda'), "
    "('001', 1102, 'Compra'), ('002', 5102, 'Venda')\n"
    "INSERT INTO DBA.TBRECLOCAL_COBRANCA (CODIGO, DESCRICAO) VALUES (1, 'Carteira'), (2, 'Banco'), (3, 'Cartório')\n"
    "INSERT INTO DBA.TBESTPRODUTO (EMPRESA, CODIGO_INT, DESCRICAO, GRUPO) VALUES ('001', '00000123', 'Tomada', '1')\n"
    "INSERT INTO DBA.TBUNICLIFORDADOS (CODIGO, NOME) VALUES ('000045', 'Ana')\n"
    "INSERT INTO DBA.TBUNICLIFOR (EMPRESA, CODIGO) VALUES ('001', '000045')\n";

class CopiasTest : public ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        db::openEmbedded(home_ / "data" / "OFICIAL.db", "DBA")->execute(DadosCopia);
    }
    // Connected, company 001 set as the run drivers do.
    TFPRIN& AbreNaEmpresa() {
        TFPRIN& f = Abre();
        EXPECT_TRUE(f.DatabaseBDQuorvel.Connected() && f.DatabaseContingencia.Connected());
        f.XTEditEmpresa.setText("1");
        f.XTEditEmpresaExit();
        return f;
    }
    static std::string Um(db::Database& d, const std::string& sql) {
        return db::testing::scalar(d.connection(), sql);
    }
    static std::string Triggers(TFPRIN& f) {
        return Um(f.DatabaseContingencia,
                  "SELECT SETTING FROM SYSOPTIONS WHERE USER_NAME = 'DBA' AND \"OPTION\" = 'FIRE_TRIGGERS'");
    }
    // A pass of the general registers as the window's run makes it.
    static replication::ResultadoCadastrosGerais Gerais(TFPRIN& f, bool semEmpresa) {
        copiador::ContextoCopia ctx = f.ContextoDaCopia(f.AjustesDaCopia());
        return replication::ReplicaCadastrosGerais(ctx, semEmpresa);
    }
};

TEST_F(CopiasTest, BothPassesCopyIntoTheContingencyDatabaseWithTriggersOffWhileTheyRun) {
    TFPRIN& f = AbreNaEmpresa();
    ASSERT_EQ(f.SisEmpresa, "001");
    ASSERT_TRUE(f.Configuracao.DesabilitarTrigger);
    std::vector<std::string> durante;
    f.ProgressBarRepCad.subscribe([&](vcl::Component&, vcl::Property p) {
        if (p == vcl::Property::Position && f.ProgressBarRepCad.position() > 0) durante.push_back(Triggers(f));
    });
    EXPECT_TRUE(Gerais(f, true).ok());
    EXPECT_EQ(std::to_string(test::Linhas(f.DatabaseContingencia, "TBESTCOR")), "2");
    EXPECT_EQ(std::to_string(test::Linhas(f.DatabaseContingencia, "TBESTGRUPO")), "0");
    const replication::ResultadoCadastrosGerais r = Gerais(f, false);
    EXPECT_TRUE(r.ok()) << r.total.primeiroErro;
    EXPECT_EQ(std::to_string(test::Linhas(f.DatabaseContingencia, "TBESTGRUPO")), "2");
    EXPECT_EQ(Um(f.DatabaseContingencia, "SELECT MIN(EMPRESA) || MAX(EMPRESA) FROM DBA.TBESTGRUPO"), "001001");
    long long grupos = 0;
    for (const auto& t : r.tabelas)
        if (t.tabela == "TBESTGRUPO" && !t.atualizacao) grupos += t.resultado.copiados;
    EXPECT_EQ(grupos, 2);
    ASSERT_FALSE(durante.empty());
    EXPECT_EQ(durante.front(), "OFF");
    EXPECT_EQ(Triggers(f), "ON");
    EXPECT_EQ(f.LabelInfoCad.caption(), "Replicado com SUCESSO");
    EXPECT_TRUE(dialogs_.messages().empty()) << dialogs_.messages().front().text;
}

// A Config.ini that cannot be read is said once; the run then goes on with every default:
// company 001 and triggers off while copying.
TEST_F(CopiasTest, AnUnreadableConfigIniCopiesWithTheDefaults) {
    fs::create_directory(home_ / "Config.ini");
    TFPRIN& f = AbreNaEmpresa();
    ASSERT_EQ(dialogs_.messages().size(), 1u);
    EXPECT_EQ(dialogs_.messages()[0].text, "Config.ini: Não foi possível ler o arquivo " +
                                               (home_ / "Config.ini").string() + ": " + std::strerror(EISDIR) +
                                               "; usados os valores padrão");
    EXPECT_EQ(dialogs_.messages()[0].caption, "Validação");
    EXPECT_TRUE(f.PodeContinuarQk);
    EXPECT_TRUE(f.Configuracao.DesabilitarTrigger);
    EXPECT_EQ(f.SisEmpresaDestino, "001");
    EXPECT_EQ(f.Edittab.text(), "001");
    std::vector<std::string> durante;
    f.ProgressBarRepCad.subscribe([&](vcl::Component&, vcl::Property p) {
        if (p == vcl::Property::Position && f.ProgressBarRepCad.position() > 0) durante.push_back(Triggers(f));
    });
    const replication::ResultadoCadastrosGerais r = Gerais(f, false);
    EXPECT_TRUE(r.ok()) << r.total.primeiroErro;
    EXPECT_EQ(Um(f.DatabaseContingencia, "SELECT MIN(EMPRESA) || MAX(EMPRESA) FROM DBA.TBESTGRUPO"), "001001");
    ASSERT_FALSE(durante.empty());
    EXPECT_EQ(durante.front(), "OFF");
    EXPECT_EQ(dialogs_.messages().size(), 1u);
}

// "Produto Especifico": the code typed, padded to eight digits, copied, and the box that says so; an
// answer that is no number copies nothing and says nothing of success.
TEST_F(CopiasTest, ASpecificProductIsCopiedByItsCode) {
    TFPRIN& f = AbreNaEmpresa();
    dialogs_.answerText("123");
    f.ButtonProdEsp.click();
    EXPECT_EQ(Um(f.DatabaseContingencia, "SELECT DESCRICAO FROM DBA.TBESTPRODUTO WHERE CODIGO_INT = '00000123'"), "Tomada");
    ASSERT_GE(dialogs_.records().size(), 2u);
    EXPECT_EQ(dialogs_.records()[0].caption, "TalvexFC");
    EXPECT_EQ(dialogs_.records()[0].text, "Informe o codigo do Produto");
    EXPECT_EQ(dialogs_.records()[1].text, "Produto replicado com sucesso!");
    EXPECT_EQ(dialogs_.records()[1].caption, "Informação");
    dialogs_.clear();
    dialogs_.answerText("abc");
    // The conversion error goes on to the application's error box.
    EXPECT_THROW(f.ButtonProdEsp.click(), std::exception);
    for (const auto& r : dialogs_.records()) EXPECT_NE(r.text, "Produto replicado com sucesso!");
}

TEST_F(CopiasTest, ASpecificCustomerIsCopiedByItsCode) {
    TFPRIN& f = AbreNaEmpresa();
    dialogs_.answerText("45");
    f.Button1.click();
    EXPECT_EQ(Um(f.DatabaseContingencia, "SELECT NOME FROM DBA.TBUNICLIFORDADOS WHERE CODIGO = '000045'"), "Ana");
    ASSERT_EQ(dialogs_.records().size(), 2u);
    EXPECT_EQ(dialogs_.records()[0].text, "Informe o codigo do cliente/fornecedor");
    EXPECT_EQ(dialogs_.records()[1].text, "Cliente/fornecedor replicado com sucesso!");
    EXPECT_EQ(dialogs_.records()[1].caption, "Informação");
}

// The handlers bound to no control that ask for a product or a customer of the company: the code
// typed written with the record's digits and the record copied; an answer that is no number is the
// error box and copies nothing; no answer asks nothing more.
TEST_F(CopiasTest, TheNewProductAndNewCustomerHandlersCopyTheCodeTyped) {
    const struct {
        const char* titulo;
        const char* pergunta;
        void (TFPRIN::*handler)();
        const char* resposta;
        const char* consulta;
        const char* copiado;
    } casos[] = {
        {"Novo Produto", "Informe o Produto", &TFPRIN::CadastraProduto1Click, "123",
         "SELECT DESCRICAO FROM DBA.TBESTPRODUTO WHERE EMPRESA = '001' AND CODIGO_INT = '00000123'", "Tomada"},
        {"Novo cliente", "Informe o cliente", &TFPRIN::Cdigo1Click, "45",
         "SELECT NOME FROM DBA.TBUNICLIFORDADOS WHERE CODIGO = '000045'", "Ana"},
    };
    TFPRIN& f = AbreNaEmpresa();
    for (const auto& c : casos) {
        SCOPED_TRACE(c.titulo);
        dialogs_.clear();
        dialogs_.answerText("");
        (f.*c.handler)();
        ASSERT_EQ(dialogs_.records().size(), 1u);
        EXPECT_EQ(dialogs_.records()[0].caption, c.titulo);
        EXPECT_EQ(dialogs_.records()[0].text, c.pergunta);
        dialogs_.clear();
        dialogs_.answerText("abc");
        (f.*c.handler)();
        ASSERT_EQ(dialogs_.messages().size(), 1u);
        EXPECT_EQ(dialogs_.messages()[0].text.rfind("O seguinte erro ocorreu : ", 0), 0u) << dialogs_.messages()[0].text;
        EXPECT_EQ(dialogs_.messages()[0].caption, "Validação");
        EXPECT_EQ(Um(f.DatabaseContingencia, c.consulta), "<no row>");
        dialogs_.clear();
        dialogs_.answerText(c.resposta);
        (f.*c.handler)();
        EXPECT_EQ(Um(f.DatabaseContingencia, c.consulta), c.copiado);
        EXPECT_TRUE(dialogs_.messages().empty()) << dialogs_.messages().front().text;
    }
}

// "&Replicar" of "Preço manual": the typed table copied with updates asked, both boxes of the
// registers tab ticked, and the closing box; a failure shows its error instead.
TEST_F(CopiasTest, TheManualPriceTabCopiesTheTypedTable) {
    db::openEmbedded(home_ / "data" / "OFICIAL.db", "DBA")
        ->execute("INSERT INTO DBA.TBESTITENSTABELAPRECOVALORES (ID_TABPRECOVALORES, PRECO_VENDA_INFORMADO) VALUES (7, 2.5)\n"
                  "INSERT INTO DBA.TBESTITENSTABELAPRECO (EMPRESA, CODIGO_TABELA, PRODUTO, COR, TAMANHO, "
                  "ID_TABPRECOVALORES) VALUES ('001', '002', '00000123', '00', '', 7)\n");
    TFPRIN& f = AbreNaEmpresa();
    f.Edittab.setText("002");
    f.BitBtn10.click();
    EXPECT_EQ(Um(f.DatabaseContingencia, "SELECT PRECO_VENDA_INFORMADO FROM DBA.TBESTITENSTABELAPRECOVALORES"), "2.5000");
    EXPECT_EQ(std::to_string(test::Linhas(f.DatabaseContingencia, "TBESTITENSTABELAPRECO")), "1");
    EXPECT_TRUE(f.CheckBoxAtualizarPrecos.checked());
    EXPECT_TRUE(f.CheckBoxRepPrecos.checked());
    EXPECT_EQ(f.LabelInfoCadP.caption(), "Aguardando Replicação...");
    ASSERT_EQ(dialogs_.messages().size(), 1u);
    EXPECT_EQ(dialogs_.messages()[0].text, "Processo de replicação concluido!");
    EXPECT_EQ(dialogs_.messages()[0].caption, "Informação");

    dialogs_.clear();
    f.DatabaseContingencia.connection().execute("DROP TABLE DBA.TBESTITENSTABELAPRECO");
    f.BitBtn10.click();
    ASSERT_EQ(dialogs_.messages().size(), 1u);
    EXPECT_EQ(dialogs_.messages()[0].caption, "Erro");
    EXPECT_EQ(f.LabelInfoCadP.caption(), "Replicado com FALHAS (ver log de execução)");
    EXPECT_EQ(Triggers(f), "ON");
}

// The handlers bound to no control: their question, and the table copied only after "Sim".
struct Reprocesso {
    const char* nome;
    void (TFPRIN::*handler)();
    const char* pergunta;
    const char* tabela;
    const char* depois;  // rows in the contingency table after "Sim"
};

const Reprocesso kReprocessos[] = {
    // Keyed on CODIGO alone: company 002's 5102 counts as there once 001's is.
    {"Naturezas", &TFPRIN::MenuItemNaturezaClick, "Deseja reprocessar as natureza de operação?", "TBESTNATUREZA",
     "2"},
    {"LocaisCobranca", &TFPRIN::Localdecobrana1Click, "Deseja reprocessar os locais de cobrança?",
     "TBRECLOCAL_COBRANCA", "3"},
};

TEST_F(CopiasTest, ReprocessingHandlersAskAndCopyOnlyAfterYes) {
    TFPRIN& f = AbreNaEmpresa();
    for (const Reprocesso& r : kReprocessos) {
        SCOPED_TRACE(r.nome);
        dialogs_.clear();
        for (vcl::ModalResult resposta : {vcl::mrNo, vcl::mrYes}) {
            dialogs_.answer(resposta);
            (f.*r.handler)();
            ASSERT_EQ(dialogs_.messages().size(), 1u);
            const vcl::DialogRecord caixa = dialogs_.messages().front();
            EXPECT_EQ(caixa.text, r.pergunta);
            EXPECT_EQ(caixa.caption, "Confirmação?");
            EXPECT_EQ(caixa.icon, vcl::MsgIcon::Question);
            EXPECT_EQ(caixa.buttons, vcl::MsgButtons::YesNo);
            EXPECT_EQ(std::to_string(test::Linhas(f.DatabaseContingencia, r.tabela)), resposta == vcl::mrYes ? r.depois : "0");
            dialogs_.clear();
        }
    }
}

// The write-off copy shows its count on the label of the tab that runs it: by value the manual
// write-off tab's, by document the movement tab's.
TEST_F(CopiasTest, TheWriteOffCopyCountsOnTheLabelOfItsTab) {
    TFPRIN& f = AbreNaEmpresa();
    for (const bool porValor : {true, false}) {
        SCOPED_TRACE(porValor);
        f.LabelInfoDocs.setCaption("");
        f.LabelInfo.setCaption("");
        copiador::ContextoCopia ctx = f.ContextoDaCopia(f.AjustesDaCopia());
        EXPECT_TRUE(transfer::VerificaBaixas(ctx, "01/03/2024", "31/03/2024", &f.ProgressBarUni, porValor).ok());
        EXPECT_EQ((porValor ? f.LabelInfoDocs : f.LabelInfo).caption(), "Baixas (0) ->");
        EXPECT_EQ((porValor ? f.LabelInfo : f.LabelInfoDocs).caption(), "");
    }
}

}  // namespace
}  // namespace talvex::testing
