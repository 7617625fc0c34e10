// The registers run of the tab "Cadastros": nothing ticked, the company range with a gap, a source
// company written under the destination's code, the order of the steps, the run log file, and a
// step that fails in the middle of the run.
#include <algorithm>
#include <string>
#include <vector>

#include "forms/shell/ShellFixture.h"
#include "platform/embedded/EmbeddedTestSupport.h"

namespace talvex::testing {
namespace {

// Companies 004 and 005 besides 001 and 002 (003 is missing); one product in each, a price item of
// company 001 with its values row, and a supplier link.
constexpr const char* kDados =
    "INSERT INTO DBA.TBGEREMPRESA (CODIGO, RAZAO_SOCIAL) VALUES ('004', 'Quarta'), ('005', 'Quinta')\n"
    "INSERT INTO DBA.TBESTPRODUTO (EMPRESA, CODIGO_INT, DESCRICAO, STATUS) VALUES ('001', '00000001', 'Um', 'A'), "
    "('002', '00000002', 'Dois', 'A'), ('004', '00000004', 'Quatro', 'A'), ('005', '00000005', 'Cinco', 'A')\n"
    "INSERT INTO DBA.TBESTITENSTABELAPRECOVALORES (ID_TABPRECOVALORES, PRECO_VENDA_INFORMADO) VALUES (1, 9.9)\n"
    "INSERT INTO DBA.TBESTITENSTABELAPRECO (EMPRESA, CODIGO_TABELA, PRODUTO, COR, TAMANHO, ID_TABPRECOVALORES) "
    "VALUES ('001', 1, '00000001', '00', '', 1)\n"
    "INSERT INTO DBA.TBUNICLIFORDADOS (CODIGO, NOME) VALUES ('000009', 'Fornecedor')\n"
    "INSERT INTO DBA.TBUNICLIFOR (EMPRESA, CODIGO) VALUES ('001', '000009')\n"
    "INSERT INTO DBA.TBESTFOR_PROD (EMPRESA, FORNECEDOR, PRODUTO, STATUS) VALUES ('001', '000009', '00000001', 'A')\n";

class CadastrosTest : public ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        Hoje(2024, 3, 10);
        db::openEmbedded(home_ / "data" / "OFICIAL.db", "DBA")->execute(kDados);
    }
    static std::string Um(db::Database& d, const std::string& sql) { return db::testing::scalar(d.connection(), sql); }
    fs::path ArquivoLog() const { return home_ / "Logs" / "LogExecucao_bd_rep10032024.txt"; }
    std::vector<std::string> Mensagens() {
        std::vector<std::string> m;
        for (const auto& r : dialogs_.messages()) m.push_back(r.caption + ": " + r.text);
        return m;
    }
};

TEST_F(CadastrosTest, NothingTickedSaysSoAndWritesNothing) {
    TFPRIN& f = Abre();
    f.BitBtnRepCad.click();
    EXPECT_EQ(Mensagens(), (std::vector<std::string>{"Validação: Nenhuma opção de replicação marcada!"}));
    EXPECT_FALSE(f.UltimaReplicacao.executou);
    EXPECT_FALSE(fs::exists(ArquivoLog()));
}

TEST_F(CadastrosTest, EveryCompanyOfTheRangeUnderItsOwnCodeGapsSkipped) {
    TFPRIN& f = Abre();
    ASSERT_EQ(f.TotalEmpresas, 5);
    f.CheckBoxTodasasEmpresas.setChecked(true);
    f.CheckBoxRepProduto.setChecked(true);
    f.BitBtnRepCad.click();
    EXPECT_TRUE(f.UltimaReplicacao.ok()) << f.UltimaReplicacao.primeiroErro;
    EXPECT_EQ(Um(f.DatabaseContingencia, "SELECT LIST(EMPRESA || PRODUTO ORDER BY 1) FROM (SELECT EMPRESA, "
                                         "CODIGO_INT AS PRODUTO FROM DBA.TBESTPRODUTO) T"),
              "00100000001,00200000002,00400000004,00500000005");
    EXPECT_EQ(f.XTEditEmpresa.text(), "005");
    EXPECT_EQ(f.SisEmpresaDestino, "005");
    EXPECT_EQ(Mensagens(), (std::vector<std::string>{"Informação: Replicação concluida com sucesso!"}));
    // Nothing logged: no file.
    EXPECT_FALSE(fs::exists(ArquivoLog()));
}

TEST_F(CadastrosTest, OneCompanyIsWrittenUnderTheDestinationCode) {
    Config("[ConfigGeral]\nEmpresa=002\nEmpresaDestino=001");
    TFPRIN& f = Abre();
    f.CheckBoxRepProduto.setChecked(true);
    f.BitBtnRepCad.click();
    EXPECT_EQ(Um(f.DatabaseContingencia, "SELECT LIST(EMPRESA || CODIGO_INT) FROM DBA.TBESTPRODUTO"), "00100000002");
    EXPECT_EQ(f.SisEmpresaDestino, "001");
}

TEST_F(CadastrosTest, StepsRunInTheirOrder) {
    TFPRIN& f = Abre();
    for (vcl::CheckBox* c : {&f.CheckBoxRepCliente, &f.CheckBoxRepRegraCli, &f.CheckBoxRepProduto, &f.CheckBoxRepPrecos,
                             &f.CheckBoxReplicaForProd, &f.CheckBoxRepMovEnt})
        c->setChecked(true);
    f.EditDtInicioEnt.setText("01/03/2024");
    f.EditDtFinalEnt.setText("10/03/2024");
    std::vector<std::string> legendas;
    const int ouvinte = f.LabelInfoCad.subscribe([&](vcl::Component&, vcl::Property p) {
        if (p == vcl::Property::Caption) legendas.push_back(f.LabelInfoCad.caption());
    });
    f.BitBtnRepCad.click();
    f.LabelInfoCad.unsubscribe(ouvinte);
    EXPECT_TRUE(f.UltimaReplicacao.ok()) << f.UltimaReplicacao.primeiroErro;
    std::vector<std::string> passos;
    for (const char* marca : {"Cliente", "Regra do Cliente", "Produto", "CFOP POR PRODUTO", "Preços", "For/Prod",
                              "Replicando mov. ent..."})
        if (std::find(legendas.begin(), legendas.end(), marca) != legendas.end()) passos.emplace_back(marca);
    std::vector<std::string> ordem;
    for (const std::string& l : legendas)
        if (std::find(passos.begin(), passos.end(), l) != passos.end() &&
            std::find(ordem.begin(), ordem.end(), l) == ordem.end())
            ordem.push_back(l);
    EXPECT_EQ(ordem, (std::vector<std::string>{"Cliente", "Regra do Cliente", "Produto", "CFOP POR PRODUTO", "Preços",
                                               "For/Prod", "Replicando mov. ent..."}));
    EXPECT_EQ(Um(f.DatabaseContingencia, "SELECT COUNT(*) FROM DBA.TBESTFOR_PROD"), "1");
}

// A receivable of company 001 paid on 09/03/2024 in the official database, open in the contingency one.
constexpr const char* kRecebivel =
    "INSERT INTO DBA.TBRECORIGEM (EMPRESA, CLIENTE, SERIE, NR_DOCUMENTO, QTDE_PARCELAS) VALUES "
    "('001', '000001', 'NF', '4400', 1)\n"
    "INSERT INTO DBA.TBRECDOCUMENTO (EMPRESA, CLIENTE, SERIE, NR_DOCUMENTO, PARCELA, VALOR, VALOR_AMORTIZADO, "
    "DATA_BAIXA, DATA_VEN_UTIL) VALUES ('001', '000001', 'NF', '4400', '001', 75.5, %s, '2024/03/01')\n";
std::string Recebivel(bool pago) {
    std::string s = kRecebivel;
    s.replace(s.find("%s"), 2, pago ? "75.5, '2024/03/09'" : "0, NULL");
    return s;
}

// The run presses "&Baixar" of the tab "Baixa Manual" when that tab's start date is set: the
// company's write-offs of that period reach the contingency database; without the date they do not.
TEST_F(CadastrosTest, TheRunWritesOffTheReceivablesOfTheWriteOffTabsPeriod) {
    db::openEmbedded(home_ / "data" / "OFICIAL.db", "DBA")->execute(
        Recebivel(true) + "INSERT INTO DBA.TBRECBAIXA (EMPRESA, CLIENTE, SERIE, NR_DOCUMENTO, PARCELA, DATA_PAGAMENTO, "
                          "DATA_BAIXA, VALOR_BAIXA, DINHEIRO) VALUES ('001', '000001', 'NF', '4400', '001', "
                          "'2024/03/09 11:00:00', '2024/03/09 11:00:00', 75.5, 75.5)\n");
    db::openEmbedded(home_ / "data" / "CONTINGENCIA.db", "DBA")->execute(Recebivel(false));
    TFPRIN& f = Abre();
    f.CheckBoxRepProduto.setChecked(true);
    f.CheckBoxBaixaValor.setChecked(true);
    f.EditDtFinalBaixa.setText("10/03/2024");
    f.BitBtnRepCad.click();
    EXPECT_EQ(Um(f.DatabaseContingencia, "SELECT COUNT(*) FROM DBA.TBRECBAIXA"), "0");

    f.EditDtInicioBaixa.setText("01/03/2024");
    f.BitBtnRepCad.click();
    EXPECT_TRUE(f.UltimaReplicacao.ok()) << f.UltimaReplicacao.primeiroErro;
    EXPECT_EQ(Um(f.DatabaseContingencia, "SELECT LIST(NR_DOCUMENTO || ' ' || VALOR_BAIXA || ' ' || DATA_PAGAMENTO) "
                                         "FROM DBA.TBRECBAIXA"),
              "4400 75.50 2024-03-09 11:00:00");
    EXPECT_EQ(Um(f.DatabaseContingencia, "SELECT VALOR_AMORTIZADO || ' ' || DATA_BAIXA FROM DBA.TBRECDOCUMENTO"),
              "75.50 2024-03-09 00:00:00");
}

// The window breathes during a run: a press meanwhile starts no second run inside it.
TEST_F(CadastrosTest, APressDuringARunIsIgnored) {
    TFPRIN& f = Abre();
    f.CheckBoxRepProduto.setChecked(true);
    int corridas = 0;
    const int ouvinte = f.LabelInfoCad.subscribe([&](vcl::Component&, vcl::Property p) {
        if (p != vcl::Property::Caption || f.LabelInfoCad.caption() != "CFOP POR PRODUTO") return;
        ++corridas;
        EXPECT_FALSE(f.BitBtnRepCad.enabled());
        f.BitBtnRepCad.click();
    });
    f.BitBtnRepCad.click();
    f.LabelInfoCad.unsubscribe(ouvinte);
    EXPECT_EQ(corridas, 1);
    EXPECT_TRUE(f.BitBtnRepCad.enabled());
}

// A step that stops ends the run: the later steps do not run and one line says which, the run log
// is saved with the step's line, and the operator is told of the failure, not of success.
TEST_F(CadastrosTest, AStepThatStopsEndsTheRunAndTheLogIsSaved) {
    db::openEmbedded(home_ / "data" / "CONTINGENCIA.db", "DBA")->execute("DROP TABLE DBA.TBESTITENSTABELAPRECO_LIG_VALORES");
    TFPRIN& f = Abre();
    for (vcl::CheckBox* c : {&f.CheckBoxRepProduto, &f.CheckBoxRepPrecos, &f.CheckBoxReplicaForProd})
        c->setChecked(true);
    f.BitBtnRepCad.click();
    EXPECT_TRUE(f.UltimaReplicacao.parou);
    EXPECT_EQ(Um(f.DatabaseContingencia, "SELECT COUNT(*) FROM DBA.TBESTFOR_PROD"), "0");
    ASSERT_TRUE(fs::exists(ArquivoLog()));
    const std::string log = LeArquivo(ArquivoLog());
    EXPECT_NE(log.find("Preços - TBESTITENSTABELAPRECO"), std::string::npos) << log;
    // The steps that did not run are named.
    EXPECT_NE(log.find("Replicação - 001: interrompida em Preços; não executados: For/Prod\r\n"), std::string::npos)
        << log;
    ASSERT_EQ(dialogs_.messages().size(), 1u);
    EXPECT_EQ(dialogs_.messages()[0].caption, "Validação");
    EXPECT_EQ(dialogs_.messages()[0].text.rfind("Replicado com FALHAS (ver log de execução)", 0), 0u);
    EXPECT_EQ(Um(f.DatabaseContingencia,
                 "SELECT SETTING FROM SYSOPTIONS WHERE USER_NAME = 'DBA' AND \"OPTION\" = 'FIRE_TRIGGERS'"),
              "ON");

    // A later run of the day that logs nothing leaves that file as it is.
    f.FechaBancos();
    db::openEmbedded(home_ / "data" / "CONTINGENCIA.db", "DBA")->execute(
        "CREATE TABLE DBA.TBESTITENSTABELAPRECO_LIG_VALORES (EMPRESA CHAR(3) NOT NULL, CODIGO_TABELA INTEGER NOT NULL, "
        "PRODUTO CHAR(8) NOT NULL, COR VARCHAR(2) NOT NULL, TAMANHO VARCHAR(2) NOT NULL, ID_TABPRECOVALORES INTEGER "
        "NOT NULL)");
    f.FazConecaoBD();
    f.BitBtnRepCad.click();
    EXPECT_TRUE(f.UltimaReplicacao.ok()) << f.UltimaReplicacao.primeiroErro;
    EXPECT_EQ(LeArquivo(ArquivoLog()), log);
}

}  // namespace
}  // namespace talvex::testing
