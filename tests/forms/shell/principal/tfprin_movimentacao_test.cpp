// The movement run of the tab "Movimentação:" (hidden at every show) on the generator's data of two
// companies: every company's period arrives value for value and a second run adds nothing; the
// window's destination company ends as it was; a step that fails is one run-log line with the
// database's text, the failure caption and, by hand only, the box; the boxes of the fiscal files and
// the period edits.
#include <string>
#include <vector>

#include "forms/copiador/Copiador.h"
#include "forms/shell/ShellFixture.h"
#include "forms/shell/principal/MainBlock.h"
#include "platform/embedded/EmbeddedTestSupport.h"
#include "platform/text/Lines.h"
#include "support/Bancos.h"
#include "support/Conferencia.h"
#include "support/DadosGerados.h"

namespace talvex::testing {
namespace {

constexpr const char* kPeriodo = "DATE(DATA) >= '2024/03/01' AND DATE(DATA) <= '2024/03/20'";

class MovimentacaoTest : public ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        TALVEX_PRECISA_DE("talvexgen");
        Hoje(2024, 3, 20);
        const std::string args = "--companies 2 --today 2024-03-20 --rows 30";
        for (const char* banco : {"OFICIAL", "CONTINGENCIA"}) fs::remove(home_ / "data" / (std::string(banco) + ".db"));
        for (const auto& [nome, dados] : {std::pair{"OFICIAL", args}, std::pair{"CONTINGENCIA", args + " --tables TBGEREMPRESA,TBGERCIDADE"}}) {
            CriaBanco(home_ / "data" / (std::string(nome) + ".db"), "");
            runScriptText(*banco(nome), test::geraDados(home_, dados));
        }
    }
    std::unique_ptr<db::Connection> banco(const char* nome) {
        return db::openEmbedded(home_ / "data" / (std::string(nome) + ".db"), "DBA");
    }
    TFPRIN& Prepara() {
        TFPRIN& f = Abre();
        f.XTEditEmpresa.setText("001");
        f.EditInicio.setText("01/03/2024");
        f.EditFim.setText("20/03/2024");
        // The entries need the natures of operation the registers run brings.
        f.CheckBoxEntradasNF.setChecked(false);
        for (vcl::CheckBox* c : {&f.CheckBoxMovRegistradora, &f.CheckBoxMovCaixa, &f.CheckBoxMovRec, &f.CheckBoxEstMensal})
            c->setChecked(true);
        f.SisEmpresaDestino = SisCodEmpresaDestino = "001";
        return f;
    }
    fs::path ArquivoLog() const { return home_ / "Logs" / "LogExecucao_bd_uni20032024.txt"; }
    std::vector<std::string> Mensagens() {
        std::vector<std::string> m;
        for (const auto& r : dialogs_.messages()) m.push_back(r.caption + ": " + r.text);
        return m;
    }
    // Every row of the tables the run writes, to see that a second run changes nothing.
    db::testing::Rows Tudo() {
        db::testing::Rows t;
        auto c = banco("CONTINGENCIA");
        for (const char* tabela : {"TBVENPEDIDO", "TBVENITENSPEDIDO", "TBRECORIGEM", "TBRECDOCUMENTO", "TBRECBAIXA",
                                   "TBVENMOVIMENTO", "TBVENFECHAMENTO", "TBCXALANCTO", "TBESTENTRADA",
                                   "TBESTITENSENTRADA", "TBVENECF_REDUCAO", "TBVENPEDIDO_DOC_FISCAL",
                                   "TBESTestoquemensal", "TBUNIMOV_ALMOX", "TBVENNFECORVANE"})
            for (auto& r : db::testing::rowsOf(*c, std::string("SELECT * FROM DBA.") + tabela + " ORDER BY 1, 2, 3, 4"))
                t.push_back(std::move(r));
        return t;
    }
};

// Every company of the official database, each under its own code: its register movements and
// cash book of the period, value for value; the destination company as it was before the run.
TEST_F(MovimentacaoTest, EveryCompanyArrivesValueForValueAndTheDestinationStaysAsItWas) {
    TFPRIN& f = Prepara();
    ASSERT_EQ(f.TotalEmpresas, 2);
    EXPECT_FALSE(f.TabSheetMovimentacao.tabVisible());
    f.CheckBoxTodasasEmpresas.setChecked(true);
    f.BitBtnInicia.click();
    ASSERT_TRUE(f.UltimaMovimentacao.ok()) << f.UltimaMovimentacao.primeiroErro;
    EXPECT_EQ(f.LabelInfo.caption(), copiador::kLegendaSucesso);
    EXPECT_EQ(f.LabelInfoEmpresa.caption(), "EMPRESA (002) ->");
    EXPECT_EQ(f.XTEditEmpresa.text(), "002");
    EXPECT_EQ(f.SisEmpresaDestino, "001");
    EXPECT_EQ(SisCodEmpresaDestino, "001");
    EXPECT_TRUE(f.BitBtnInicia.enabled());
    EXPECT_EQ(f.ProgressBarEmp.max(), 0);
    EXPECT_TRUE(Mensagens().empty());
    EXPECT_EQ(LeArquivo(ArquivoLog()), "Execucao Iniciada...\r\nExecucao Finalizada...\r\n");

    auto oficial = banco("OFICIAL"), contingencia = banco("CONTINGENCIA");
    for (const char* empresa : {"001", "002"}) {
        SCOPED_TRACE(empresa);
        const std::string daEmpresa = std::string("EMPRESA = '") + empresa + "'";
        EXPECT_TRUE(test::ConfereLinhas(
            *oficial, *contingencia,
            {.tabela = "TBCXALANCTO",
             .origem = daEmpresa + " AND " + kPeriodo,
             .destino = daEmpresa,
             .excecoes = {{"EMPRESA_CCUSTO", test::vira::Nulo()}, {"CODIGO_CCUSTO", test::vira::Nulo()},
                          {"EMPRESA_APL", test::vira::Nulo()}, {"CODIGO_APL", test::vira::Nulo()},
                          {"ID_MOV_CCUSTO", test::vira::Nulo()}, {"ID_TRANSFERENCIA", test::vira::Nulo()},
                          {"ID_INTEGRACAO_CTB", test::vira::Nulo()}, {"CONTA_CTB", test::vira::Nulo()}}}));
        EXPECT_TRUE(test::ConfereLinhas(
            *oficial, *contingencia,
            {.tabela = "TBVENMOVIMENTO",
             .origem = daEmpresa + " AND DATE(DATA_REGISTRO) >= '2024/03/01' AND DATE(DATA_REGISTRO) <= '2024/03/20' AND "
                                   "TIPO <> '6' AND (PEDIDO IS NULL OR EXISTS (SELECT NULL FROM DBA.TBVENPEDIDO P WHERE "
                                   "P.EMPRESA = TBVENMOVIMENTO.EMPRESA AND P.PEDIDO = TBVENMOVIMENTO.PEDIDO AND "
                                   "(P.NUMERO_ECF IS NOT NULL OR P.NOTA_FISCAL <> '0000000')))",
             .destino = daEmpresa}));
        EXPECT_GT(std::stoll(db::testing::scalar(*contingencia, "SELECT COUNT(*) FROM DBA.TBRECBAIXA WHERE " + daEmpresa)), 0);
        // The period's sales with a coupon or an invoice, each under its own number with its items and
        // their stock movements (their columns are compared by the sales copies' own tests).
        const std::string vendas =
            "SELECT P.PEDIDO, P.DATA_VENDA, P.NUMERO_ECF, P.NOTA_FISCAL, COUNT(I.PEDIDO), "
            "(SELECT COUNT(*) FROM DBA.TBUNIMOV_ALMOX M JOIN DBA.TBVENITENSPEDIDO J ON J.EMPRESA = M.EMPRESA AND "
            "J.IDENTIFICADOR = M.IDENTIFICADOR WHERE J.EMPRESA = P.EMPRESA AND J.PEDIDO = P.PEDIDO AND J.IDENTIFICADOR <> 0) "
            "FROM DBA.TBVENPEDIDO P "
            "LEFT JOIN DBA.TBVENITENSPEDIDO I ON I.EMPRESA = P.EMPRESA AND I.PEDIDO = P.PEDIDO WHERE P." + daEmpresa +
            " AND P.PROPOSTA = 'N' AND P.STATUS <> 'C' AND P.DATA_VENDA >= '2024/03/01' AND P.DATA_VENDA <= '2024/03/20' "
            "AND (P.NUMERO_ECF IS NOT NULL OR P.NOTA_FISCAL <> '0000000' OR P.NUMERO_NFCE IS NOT NULL) "
            "GROUP BY P.PEDIDO, P.DATA_VENDA, P.NUMERO_ECF, P.NOTA_FISCAL ORDER BY P.PEDIDO";
        const db::testing::Rows noOficial = db::testing::rowsOf(*oficial, vendas);
        EXPECT_FALSE(noOficial.empty());
        EXPECT_EQ(db::testing::rowsOf(*contingencia, vendas), noOficial);
    }
    EXPECT_EQ(test::FireTriggers(f.DatabaseContingencia), "ON");

    // A second run adds nothing.
    const db::testing::Rows antes = Tudo();
    f.BitBtnInicia.click();
    EXPECT_TRUE(f.UltimaMovimentacao.ok()) << f.UltimaMovimentacao.primeiroErro;
    EXPECT_EQ(Tudo(), antes);
}

// A cash-book entry the contingency database refuses: one run-log line naming the step (its own
// words), the entry and the database's text, once, among the steps' lines; the other steps and the
// next company still run; the failure caption and, by hand, the box with the whole run log; in a
// scheduled run no box. Triggers on after it.
TEST_F(MovimentacaoTest, AFailingStepIsLoggedAndEndsInTheFailureCaption) {
    banco("CONTINGENCIA")->execute("CREATE UNIQUE INDEX UMA_POR_ORIGEM ON DBA.TBCXALANCTO (EMPRESA, ORIGEM)");
    TFPRIN& f = Prepara();
    f.CheckBoxTodasasEmpresas.setChecked(true);
    f.BitBtnInicia.click();
    EXPECT_FALSE(f.UltimaMovimentacao.ok());
    EXPECT_EQ(f.LabelInfo.caption(), copiador::kLegendaFalhas);
    const std::string log = LeArquivo(ArquivoLog());
    std::vector<std::string> falhas;
    for (const std::string& l : text::SplitLines(log))
        if (l.find("TBCXALANCTO (") != std::string::npos) falhas.push_back(l);
    ASSERT_EQ(falhas.size(), 2u) << log;  // one per company
    for (const std::string& l : falhas) EXPECT_EQ(l.rfind("Erro no processando mov caixa : TBCXALANCTO (", 0), 0u) << l;
    long long comTexto = 0;  // the database's text, once per failure
    for (const std::string& l : text::SplitLines(log)) comTexto += l.find("would not be unique") != std::string::npos;
    EXPECT_EQ(comTexto, 2) << log;
    EXPECT_NE(falhas[0].find("would not be unique"), std::string::npos) << falhas[0];
    EXPECT_EQ(log.rfind("Execucao Iniciada...\r\n", 0), 0u) << log;
    EXPECT_EQ(log.substr(log.size() - 24), "Execucao Finalizada...\r\n");
    ASSERT_EQ(Mensagens().size(), 1u);
    EXPECT_EQ(Mensagens()[0], "Validação: Ocorreu um erro Detalhes abaixo: \r" + f.MemoLog.lines().text());
    // The steps after it and the next company ran.
    auto contingencia = banco("CONTINGENCIA");
    EXPECT_GT(std::stoll(db::testing::scalar(*contingencia, "SELECT COUNT(*) FROM DBA.TBRECORIGEM WHERE EMPRESA = '002'")), 0);
    EXPECT_EQ(test::FireTriggers(f.DatabaseContingencia), "ON");

    dialogs_.clear();
    f.TipoProcessamento = "OA";
    f.BitBtnInicia.click();
    EXPECT_EQ(f.LabelInfo.caption(), copiador::kLegendaFalhas);
    EXPECT_TRUE(Mensagens().empty());
}

// "60 R (Resumo Mensal)" and "Reprocessa ICMS", out of sight, untick the copy steps and every
// company and leave the company and the period to the operator; ticked, the button makes the file
// and nothing else.
TEST_F(MovimentacaoTest, TheFiscalFilesBoxesTakeTheButtonOver) {
    TFPRIN& f = Prepara();
    EXPECT_FALSE(f.CheckBox60r.visible());
    EXPECT_FALSE(f.CheckBoxICMS.visible());
    f.CheckBoxTodasasEmpresas.setChecked(true);
    f.CheckBox60r.setChecked(true);
    for (vcl::CheckBox* c : {&f.CheckBoxEntradasNF, &f.CheckBoxEntradasNFCanc, &f.CheckBoxVendas, &f.CheckBoxVendasCanc,
                             &f.CheckBoxCupom, &f.CheckBoxBaixas, &f.CheckBoxTodasasEmpresas})
        EXPECT_FALSE(c->checked()) << c->name();
    EXPECT_TRUE(f.CheckBoxMovCaixa.checked());
    EXPECT_TRUE(f.XTEditEmpresa.enabled());
    f.CheckBoxICMS.setChecked(true);
    f.XTEditEmpresa.setText("001");  // the operator's company
    f.BitBtnInicia.click();
    EXPECT_FALSE(fs::exists(ArquivoLog()));
    EXPECT_TRUE(fs::exists(home_ / "Sintegra_001_20032024.txt"));
    EXPECT_FALSE(f.UltimaMovimentacao.executou);
}

// The one company asked for that the official database lacks: nothing copied, its run-log line, the
// failure caption and, by hand, the box; never a success.
TEST_F(MovimentacaoTest, AMissingCompanyAskedForIsAFailure) {
    TFPRIN& f = Prepara();
    f.XTEditEmpresa.setText("009");
    f.BitBtnInicia.click();
    EXPECT_TRUE(f.UltimaMovimentacao.executou);
    EXPECT_FALSE(f.UltimaMovimentacao.ok());
    EXPECT_EQ(f.LabelInfo.caption(), copiador::kLegendaFalhas);
    EXPECT_EQ(LeArquivo(ArquivoLog()), "Execucao Iniciada...\r\nMovimentação - 009: empresa não encontrada no banco de "
                                       "dados\r\nExecucao Finalizada...\r\n");
    ASSERT_EQ(Mensagens().size(), 1u);
    EXPECT_EQ(Mensagens()[0], "Validação: Ocorreu um erro Detalhes abaixo: \r" + f.MemoLog.lines().text());
    EXPECT_EQ(db::testing::scalar(*banco("CONTINGENCIA"), "SELECT COUNT(*) FROM DBA.TBVENPEDIDO"), "0");
}

// Entering a date edit of the tab (and of the fiscal update tab, which follows its pattern) leaves
// its digits selected: what is typed replaces them.
TEST_F(MovimentacaoTest, EnteringADateEditSelectsItsDigits) {
    TFPRIN& f = Abre();
    for (const auto& [aba, edit] : {std::pair{&f.TabSheetMovimentacao, &f.EditInicio}, std::pair{&f.TabSheetMovimentacao, &f.EditFim},
                                    std::pair{&f.TabSheetAtuaFiscal, &f.EditDtInicialNF},
                                    std::pair{&f.TabSheetAtuaFiscal, &f.EditDtFinalNF}}) {
        SCOPED_TRACE(edit->name());
        aba->setTabVisible(true);
        f.PageControlGeral.setActivePage(aba);
        edit->setText("01/03/2024");
        ASSERT_TRUE(edit->setFocus());
        EXPECT_EQ(edit->text(), "01032024");
        EXPECT_EQ(edit->selText(), "01032024");
        f.userType("05032024");
        EXPECT_EQ(edit->text(), "05032024");
        edit->setText("");
    }
}

// The period edits: digits on entering, a date on leaving; a wrong start date is said (by the date
// check, then by the edit) and the focus comes back; a start with no end fills the end; an end
// before the start is warned of; leaving the end with no start says the start is no date.
TEST_F(MovimentacaoTest, ThePeriodEdits) {
    LigaMensagensDoUtilitario();
    TFPRIN& f = Abre();
    f.EditInicio.setText("01/03/2024");
    f.EditInicio.onEnter();
    EXPECT_EQ(f.EditInicio.text(), "01032024");
    f.EditFim.setText("");
    f.EditInicio.onExit();
    EXPECT_EQ(f.EditInicio.text(), "01/03/2024");
    EXPECT_EQ(f.EditFim.text(), "20/03/2024");
    EXPECT_TRUE(Mensagens().empty());

    f.EditInicio.setText("31022024");
    f.EditInicio.onExit();
    EXPECT_EQ(Mensagens(), (std::vector<std::string>{"Aviso: Data inválida", "Erro: Data Inválida"}));

    dialogs_.clear();
    f.EditInicio.setText("10/03/2024");
    f.EditFim.setText("05032024");
    f.EditFim.onExit();
    EXPECT_EQ(f.EditFim.text(), "05/03/2024");
    EXPECT_EQ(Mensagens(), (std::vector<std::string>{"Aviso: A Data Inicial não pode ser maior do que a Data Final!!!"}));

    dialogs_.clear();
    f.EditInicio.setText("");
    f.EditFim.onExit();
    EXPECT_EQ(Mensagens(), (std::vector<std::string>{"Aviso: Data inválida"}));
}

}  // namespace
}  // namespace talvex::testing
