// The program as an unattended service, under the faults a store's server meets: a scheduler tick
// inside a running copy, boxes nobody will answer, a contingency database that will not open, a
// trigger switch a killed copy left off, a restart days after the last run, a full disk, and the
// modes of the files that hold customers' data.
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "forms/cadastros/Alterados.h"
#include "forms/shell/ShellFixture.h"
#include "forms/shell/principal/MainBlock.h"
#include "platform/embedded/EmbeddedTestSupport.h"
#include "support/DiscoCheio.h"

namespace talvex::testing {
namespace {

// Three products of company 001 registered the day before the tests' first day, and the CFOP rows of
// two of them.
constexpr const char* kProdutos =
    "INSERT INTO DBA.TBESTPRODUTO (EMPRESA, CODIGO_INT, DESCRICAO, STATUS, DATA_CADASTRO) VALUES "
    "('001', '00000001', 'Um', 'A', '2024/03/09'), ('001', '00000002', 'Dois', 'A', '2024/03/09'), "
    "('001', '00000003', 'Três', 'A', '2024/03/09')\n"
    "INSERT INTO DBA.TBESTPRODUTO_CFOP (EMPRESA, PRODUTO, CFOP_EST, CFOP_FORA) VALUES "
    "('001', '00000001', '5102', '6102'), ('001', '00000002', '5405', '6404')\n";
// Records fail and the run goes on: the CFOP rows have no table to go to.
constexpr const char* kSemCfop = "DROP TABLE DBA.TBESTPRODUTO_CFOP";

constexpr const char* kFireTriggers =
    "SELECT SETTING FROM SYSOPTIONS WHERE USER_NAME = 'DBA' AND \"OPTION\" = 'FIRE_TRIGGERS'";

class ServicoTest : public ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        Hoje(2024, 3, 10);
        Oficial(kProdutos);
    }
    void Oficial(const std::string& sql) { db::openEmbedded(home_ / "data" / "OFICIAL.db", "DBA")->execute(sql); }
    void Contingencia(const std::string& sql) {
        db::openEmbedded(home_ / "data" / "CONTINGENCIA.db", "DBA")->execute(sql);
    }
    std::string UmaContingencia(const std::string& sql) {
        return db::testing::scalar(*db::openEmbedded(home_ / "data" / "CONTINGENCIA.db", "DBA"), sql);
    }
    // Automatic mode on this schedule; every run that ends is counted.
    TFPRIN& Automatico(const std::string& tipo, const std::string& hora = "00", const std::string& minuto = "00",
                       const std::string& mais = "") {
        Config("[Inicial]\nExecucaoAutomatica=S\nHblAgn=SAG\nTipoAgendamento=" + tipo + "\nHoraExecucaoAutomatica=" +
               hora + "\nMinutoExecucaoAutomatica=" + minuto + mais);
        TFPRIN& f = Abre();
        f.aoTerminarExecucao = [this] { ++execucoes; };
        // The entry period each run is pressed with.
        f.BitBtnRepCad.onClick = [&f, this, antes = f.BitBtnRepCad.onClick] {
            inicios.push_back(f.EditDtInicioEnt.text());
            antes();
        };
        return f;
    }
    void Ate(int dia, int hora, int minuto, int segundo = 0) {
        loop_.advanceUntil(vcl::makeLocalTime(2024, 3, dia, hora, minuto, segundo));
    }
    fs::path ArquivoLog(const std::string& dia = "10032024") const {
        return home_ / "Logs" / ("LogExecucao_bd_rep" + dia + ".txt");
    }
    static unsigned Modo(const fs::path& p) {
        struct stat st {};
        ::stat(p.c_str(), &st);
        return st.st_mode & 0777;
    }
    int execucoes = 0;
    std::vector<std::string> inicios;
};

// A tick that falls inside a running copy (the copy lets the window breathe) starts no run inside it:
// that run would close both databases under the copy.
TEST_F(ServicoTest, ATickDuringACopyStartsNoRunInsideIt) {
    TFPRIN& f = Automatico("S");
    f.FazConecaoBD();
    f.XTEditEmpresa.setText("001");
    f.XTEditEmpresaExit();
    f.CheckBoxRepProduto.setChecked(true);
    f.cxDateEditDataVerProd.setText("");  // every product
    clock_.advanceTime(vcl::Millis{5000});  // the scheduler is due at the copy's first breath
    f.NovaExecucao();
    copiador::ContextoCopia ctx = f.ContextoDaCopia(f.AjustesDaCopia());
    const copiador::ResultadoCopia r = replication::ReplicaProdutos(ctx);
    EXPECT_TRUE(r.ok()) << r.primeiroErro;
    EXPECT_EQ(r.copiados, 3);
    EXPECT_EQ(f.ExecucoesAgendadas, 0);
    EXPECT_TRUE(f.OficialConectado());
    EXPECT_TRUE(f.DatabaseContingencia.Connected());
    // The next tick outside the copy decides again.
    loop_.advance(vcl::Millis{2000});
    EXPECT_EQ(f.ExecucoesAgendadas, 1);
}

// In a scheduled run nothing waits on a box: a copy's error box, a contingency database that will
// not open, a missing connection file each become run-log lines, and the schedule goes on.
TEST_F(ServicoTest, AScheduledRunShowsNoBoxAndLogsWhatItWouldHaveShown) {
    Contingencia("DROP TABLE DBA.TBESTALMOX");
    Oficial("INSERT INTO DBA.TBESTALMOX (EMPRESA, CODIGO, DESCRICAO) VALUES ('001', '001', 'Loja')");
    TFPRIN& f = Automatico("S");
    Ate(10, 8, 0, 2);
    ASSERT_EQ(execucoes, 1);
    EXPECT_TRUE(dialogs_.records().empty());
    EXPECT_FALSE(f.UltimaReplicacao.ok());
    const std::string log = LeArquivo(ArquivoLog());
    EXPECT_NE(log.find("Validação: O seguinte erro ocorreu : "), std::string::npos) << log;
    // The run went on past the failing step.
    EXPECT_EQ(UmaContingencia("SELECT COUNT(*) FROM DBA.TBESTPRODUTO"), "3");
    EXPECT_TRUE(f.TimerExecucaoAutomatica.enabled());
}

// No connection file at an unattended start: nobody is there to fill the dialog. The run stops and
// says why; the program does not end, and runs once the file is there.
TEST_F(ServicoTest, AMissingConnectionFileStopsTheRunNotTheProgram) {
    const std::string conexao = LeArquivo(home_ / "Conexao.ini");
    fs::remove(home_ / "Conexao.ini");
    TFPRIN& f = Automatico("S");
    Ate(10, 8, 0, 2);
    ASSERT_EQ(execucoes, 1);
    EXPECT_TRUE(dialogs_.records().empty());
    EXPECT_FALSE(app_->terminated());
    EXPECT_TRUE(f.UltimaReplicacao.parou);
    EXPECT_NE(LeArquivo(ArquivoLog()).find("Sistema sem configuração de conexão com o banco de dados!"),
              std::string::npos);
    std::ofstream(home_ / "Conexao.ini", std::ios::binary) << conexao;
    Ate(10, 8, 0, 20);
    ASSERT_EQ(execucoes, 2);
    EXPECT_TRUE(f.UltimaReplicacao.ok()) << f.UltimaReplicacao.primeiroErro;
}

// A contingency database that cannot be opened stops the run at the cause, with one line that names
// it, instead of one failure per record.
TEST_F(ServicoTest, AContingencyDatabaseThatWillNotOpenIsOneLineNamingIt) {
    TFPRIN& f = Automatico("S");
    fs::remove(home_ / "data" / "CONTINGENCIA.db");
    std::ofstream(home_ / "data" / "CONTINGENCIA.db") << "";  // no database
    Ate(10, 8, 0, 2);
    ASSERT_EQ(execucoes, 1);
    EXPECT_TRUE(dialogs_.records().empty());
    EXPECT_TRUE(f.UltimaReplicacao.parou);
    ASSERT_EQ(f.MemoLogExecucao.lines().count(), 1) << f.MemoLogExecucao.lines().text();
    const std::string linha = f.MemoLogExecucao.lines()[0];
    EXPECT_NE(linha.find("Não foi possivel abrir o bdcontigencia"), std::string::npos) << linha;
    EXPECT_NE(linha.find("CONTINGENCIA"), std::string::npos) << linha;
    EXPECT_EQ(LeArquivo(ArquivoLog()).find("não está aberto"), std::string::npos);
}

// A copy killed right after its standalone OFF leaves FIRE_TRIGGERS off for its user. The next start
// finds it, switches it on and says so once, by hand and unattended alike.
TEST_F(ServicoTest, ATriggerSwitchLeftOffIsOnAgainAtTheNextStart) {
    for (const bool automatico : {false, true}) {
        SCOPED_TRACE(automatico ? "automatic" : "by hand");
        Contingencia("SET OPTION DBA.FIRE_TRIGGERS = 'OFF'");
        ASSERT_EQ(UmaContingencia(kFireTriggers), "OFF");
        if (automatico)
            Config("[Inicial]\nExecucaoAutomatica=S\nHblAgn=SAG\nTipoAgendamento=1\nHoraExecucaoAutomatica=19");
        TFPRIN& f = Abre();
        // Before any scheduled run: the start has looked.
        EXPECT_EQ(f.ExecucoesAgendadas, 0);
        EXPECT_EQ(UmaContingencia(kFireTriggers), "ON");
        const std::string esperado = "Conexão - CONTINGENCIA: FIRE_TRIGGERS do usuário DBA estava 'OFF', deixado por "
                                     "uma cópia interrompida; religado";
        if (automatico) {
            EXPECT_EQ(LeArquivo(ArquivoLog()).rfind(esperado + "\r\n", 0), 0u) << LeArquivo(ArquivoLog());
        } else {
            EXPECT_EQ(f.MemoLogExecucao.lines().lines(), std::vector<std::string>{esperado});
        }
        // Once only: a switch that is on says nothing.
        f.MemoLogExecucao.lines().clear();
        f.FazConecaoBD();
        EXPECT_TRUE(f.MemoLogExecucao.lines().empty());
        fs::remove_all(home_ / "Logs");
    }
}

// A copy whose switch back was lost with a commit that failed leaves FIRE_TRIGGERS off in the middle
// of the run; the run's end finds it and switches it on, with one line.
TEST_F(ServicoTest, ASwitchLostInTheMiddleOfARunIsOnAtItsEnd) {
    TFPRIN& f = Abre();
    f.CheckBoxRepProduto.setChecked(true);
    // After the last step's own switch back (the products' CFOP rows are the last step here).
    bool cfop = false;
    const int ouvinte = f.LabelInfoCad.subscribe([&](vcl::Component&, vcl::Property p) {
        if (p != vcl::Property::Caption) return;
        if (cfop && f.LabelInfoCad.caption().empty()) Contingencia("SET OPTION DBA.FIRE_TRIGGERS = 'OFF'");
        cfop = f.LabelInfoCad.caption() == "CFOP POR PRODUTO";
    });
    f.BitBtnRepCad.click();
    f.LabelInfoCad.unsubscribe(ouvinte);
    EXPECT_EQ(UmaContingencia(kFireTriggers), "ON");
    EXPECT_NE(LeArquivo(ArquivoLog()).find("Conexão - CONTINGENCIA: FIRE_TRIGGERS do usuário DBA estava 'OFF'"),
              std::string::npos);
}

// A scheduled run writes off by value what the company received since the day before: the run presses
// "&Baixar" with receivables waiting in the contingency database.
TEST_F(ServicoTest, AScheduledRunCopiesTheWriteOffsSinceTheDayBefore) {
    const std::string documento =
        "INSERT INTO DBA.TBRECORIGEM (EMPRESA, CLIENTE, SERIE, NR_DOCUMENTO, QTDE_PARCELAS) VALUES "
        "('001', '000001', 'NF', '4500', 2)\n"
        "INSERT INTO DBA.TBRECDOCUMENTO (EMPRESA, CLIENTE, SERIE, NR_DOCUMENTO, PARCELA, VALOR, VALOR_AMORTIZADO, "
        "DATA_BAIXA, DATA_VEN_UTIL) VALUES ";
    Oficial(documento + "('001', '000001', 'NF', '4500', '001', 30, 30, '2024/03/09', '2024/03/01'), "
                        "('001', '000001', 'NF', '4500', '002', 30, 30, '2024/03/05', '2024/04/01')\n"
                        "INSERT INTO DBA.TBRECBAIXA (EMPRESA, CLIENTE, SERIE, NR_DOCUMENTO, PARCELA, DATA_PAGAMENTO, "
                        "DATA_BAIXA, VALOR_BAIXA, DINHEIRO) VALUES ('001', '000001', 'NF', '4500', '001', "
                        "'2024/03/09 17:45:00', '2024/03/09 17:45:00', 30, 30), ('001', '000001', 'NF', '4500', '002', "
                        "'2024/03/05 10:00:00', '2024/03/05 10:00:00', 30, 30)\n");
    Contingencia(documento + "('001', '000001', 'NF', '4500', '001', 30, 0, NULL, '2024/03/01'), "
                             "('001', '000001', 'NF', '4500', '002', 30, 0, NULL, '2024/04/01')\n");
    TFPRIN& f = Automatico("S");
    Ate(10, 8, 0, 2);
    ASSERT_EQ(execucoes, 1);
    EXPECT_TRUE(f.UltimaReplicacao.ok()) << LeArquivo(ArquivoLog());
    // Paid yesterday: copied; paid before the period: not.
    EXPECT_EQ(UmaContingencia("SELECT LIST(PARCELA || ' ' || DATA_PAGAMENTO) FROM DBA.TBRECBAIXA"),
              "001 2024-03-09 17:45:00");
    EXPECT_EQ(UmaContingencia("SELECT LIST(PARCELA || ' ' || VALOR_AMORTIZADO ORDER BY 1) FROM DBA.TBRECDOCUMENTO"),
              "001 30.00,002 0.00");
}

// After an outage of three days the first run copies from the day of the last successful run, which
// the home keeps; a company whose run failed keeps its older day.
TEST_F(ServicoTest, ARestartDaysAfterTheLastRunCopiesFromThatDay) {
    Automatico("1", "19", "0");
    Ate(10, 19, 1);
    ASSERT_EQ(execucoes, 1);
    EXPECT_EQ(inicios.back(), "09/03/2024");
    const fs::path estado = home_ / "UltimaExecucao.ini";
    EXPECT_EQ(LeArquivo(estado), "[UltimaExecucao]\r\n001=10/03/2024\r\n");
    EXPECT_EQ(Modo(estado), 0600u);

    // The program stops and starts again three days later.
    app_.reset();
    Hoje(2024, 3, 13);
    execucoes = 0;
    Automatico("1", "19", "0");
    inicios.clear();
    loop_.advanceUntil(vcl::makeLocalTime(2024, 3, 13, 19, 1, 0));
    ASSERT_EQ(execucoes, 1);
    EXPECT_EQ(inicios.back(), "10/03/2024");
    EXPECT_EQ(LeArquivo(estado), "[UltimaExecucao]\r\n001=13/03/2024\r\n");

    // A run that fails records nothing: the next one starts where the failed one did.
    Contingencia(kSemCfop);
    loop_.advanceUntil(vcl::makeLocalTime(2024, 3, 14, 19, 1, 0));
    ASSERT_EQ(execucoes, 2);
    EXPECT_EQ(inicios.back(), "13/03/2024");
    EXPECT_EQ(LeArquivo(estado), "[UltimaExecucao]\r\n001=13/03/2024\r\n");
}

// Unattended, a Config.ini that cannot be completed is a warning that reaches the day's run log file
// at start, not a line in memory that the first run clears.
TEST_F(ServicoTest, ASettingsFileThatCannotBeCompletedIsInTheRunLogFile) {
    Config("[Inicial]\nExecucaoAutomatica=S\nHblAgn=SAG\nTipoAgendamento=1\nHoraExecucaoAutomatica=19\n"
           "MinutoExecucaoAutomatica=0");
    // Room for the run log, not for the completed settings.
    EXPECT_EQ(test::ComDiscoCheio(700, [&] { EXPECT_TRUE(Abre().Automatico()); }), 0);
    const std::string log = LeArquivo(ArquivoLog());
    EXPECT_EQ(log.rfind("Config.ini: Não foi possível gravar o arquivo " + (home_ / "Config.ini").string(), 0), 0u) << log;
}

// A run log that cannot be written (a full disk) is said on standard error and in the exit status,
// never swallowed.
TEST_F(ServicoTest, ARunLogThatCannotBeWrittenIsSaidAndEndsInTheExitStatus) {
    Config("[ConfigGeral]\nEmpresa=001");
    MainBlock bloco{AppHome(home_)};
    vcl::Application app(loop_, dialogs_);
    ASSERT_TRUE(bloco.Inicia(app));
    TFPRIN& f = *bloco.FPRIN();
    f.show();
    EXPECT_EQ(bloco.StatusDeSaida(), 0);
    EXPECT_EQ(test::ComDiscoCheio(10, [&] {
                  // Standard error into a pipe: no file can grow here.
                  int tubo[2];
                  ASSERT_EQ(::pipe(tubo), 0);
                  ::dup2(tubo[1], 2);
                  f.MemoLogExecucao.lines().add(std::string(200, 'x'));
                  f.SalvaLogExecucao(ArquivoLog());
                  ::close(2);
                  ::close(tubo[1]);
                  std::string erros;
                  char b[4096];
                  for (ssize_t n; (n = ::read(tubo[0], b, sizeof b)) > 0;) erros.append(b, static_cast<std::size_t>(n));
                  EXPECT_TRUE(f.LogNaoGravado);
                  EXPECT_EQ(bloco.StatusDeSaida(), SaidaLogNaoGravado);
                  EXPECT_NE(erros.find("Log de execução não gravado: Não foi possível gravar o arquivo " +
                                       ArquivoLog().string()),
                            std::string::npos)
                      << erros;
                  // By hand the operator is told too.
                  ASSERT_FALSE(dialogs_.messages().empty());
                  EXPECT_EQ(dialogs_.messages().back().caption, "Validação");
                  EXPECT_FALSE(fs::exists(ArquivoLog()));
              }),
              0);
}

// The run log, the saved batches, Config.ini made by the program and the day of the last run hold
// customers' data or passwords: their owner's only.
TEST_F(ServicoTest, FilesThatHoldCustomersDataAreTheOwnersOnly) {
    Contingencia(kSemCfop);  // lines in the run log
    Oficial("INSERT INTO DBA.TBUNICLIFORDADOS (CODIGO, NOME, CPF_CGC) VALUES ('000001', 'Ana', '123.456.789-09')\n"
            "INSERT INTO DBA.TBUNICLIFOR (EMPRESA, CODIGO) VALUES ('001', '000001')");
    TFPRIN& f = Abre();
    f.CheckBoxRepProduto.setChecked(true);
    f.CheckBoxRepCliente.setChecked(true);  // its batches are saved
    f.BitBtnRepCad.click();
    ASSERT_TRUE(fs::exists(ArquivoLog()));
    EXPECT_EQ(Modo(ArquivoLog()), 0600u);
    EXPECT_EQ(Modo(home_ / "Config.ini"), 0600u);
    int tracos = 0;
    for (const auto& e : fs::directory_iterator(home_ / "Sqls")) {
        ++tracos;
        EXPECT_EQ(Modo(e.path()), 0600u) << e.path();
    }
    EXPECT_GT(tracos, 0);
}

// A run whose records failed, or whose configured company does not exist, never ends in the success
// box; unattended, it ends the program with a status that says so.
TEST_F(ServicoTest, NoSuccessAfterFailedRecordsOrAMissingCompany) {
    Contingencia(kSemCfop);
    TFPRIN& f = Abre();
    f.CheckBoxRepProduto.setChecked(true);
    f.BitBtnRepCad.click();
    EXPECT_FALSE(f.UltimaReplicacao.parou);
    ASSERT_EQ(dialogs_.messages().size(), 1u);
    EXPECT_EQ(dialogs_.messages()[0].caption, "Validação");
    EXPECT_EQ(dialogs_.messages()[0].text.find("sucesso"), std::string::npos);

    dialogs_.clear();
    f.XTEditEmpresa.setText("007");
    f.BitBtnRepCad.click();
    std::vector<std::string> textos;
    for (const auto& m : dialogs_.messages()) textos.push_back(m.caption + ": " + m.text);
    EXPECT_EQ(textos, std::vector<std::string>{"Validação: Empresa configurada no ini não encontrada no banco de dados!"});
    EXPECT_FALSE(f.UltimaReplicacao.ok());
}

TEST_F(ServicoTest, AScheduledRunForAMissingCompanyFails) {
    TFPRIN& f = Automatico("S", "00", "00", "\n[ConfigGeral]\nEmpresa=007");
    Ate(10, 8, 0, 2);
    ASSERT_EQ(execucoes, 1);
    EXPECT_TRUE(f.ExecucaoAgendadaFalhou);
    EXPECT_NE(LeArquivo(ArquivoLog()).find("Empresa configurada no ini não encontrada no banco de dados!"),
              std::string::npos);
    EXPECT_TRUE(dialogs_.records().empty());
}

// The price import's lines reach the day's run log file, after what the day's runs wrote there.
TEST_F(ServicoTest, ThePriceImportWritesItsLinesToTheRunLogFile) {
    Config("[Inicial]\nUSAGravacaoTabPrecoTxt=S");
    fs::create_directories(home_ / "Logs");
    std::ofstream(ArquivoLog(), std::ios::binary) << "linha de uma replicação\r\n";
    TFPRIN& f = Abre();
    f.EsperasPrecoArquivo = {.antesDoPacote = {}, .aposPacote = {}, .emUso = {}, .aposEnvio = {}, .aposBusca = {},
                             .resposta = {}, .vezesResposta = 0, .aposDescompactar = {}};
    f.ProgramasPrecoArquivo.transferencia = "false";  // the fetch fails at once
    f.ButtonLerPrecoArq.userClick();
    const std::string log = LeArquivo(ArquivoLog());
    EXPECT_EQ(log.rfind("linha de uma replicação\r\nLer preço arquivo - ", 0), 0u) << log;
}

}  // namespace
}  // namespace talvex::testing
