// Connecting the main window: Conexao.ini, the data-source entries, the credentials, both
// databases with their queries, the schema probes and their failures, on embedded databases.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "forms/shell/ShellFixture.h"
#include "forms/shell/conexao/CredenciaisBD.h"
#include "forms/shell/conexao/TFrmConexao.h"
#include "platform/odbcini/OdbcDataSources.h"

namespace talvex::testing {
namespace {

// Adds readers to ShellFixture for the two files the connection writes under home_: the
// data-source file (odbc.ini) and Conexao.ini.
class ConexaoTest : public ShellFixture {
protected:
    // Builds a new reader on each call, so each lookup sees the file as the window last wrote it,
    // not as it was when an earlier reader was made.
    odbcini::OdbcDataSources Fontes() const { return odbcini::OdbcDataSources(home_ / "odbc.ini"); }
    std::string Valor(const std::string& alias, const std::string& chave) const {
        // A missing alias or key reads as "<nenhum>" rather than as an empty string. An absent
        // entry therefore fails a comparison even where the expected value is "", and the failure
        // message shows what was missing.
        return Fontes().readValue(alias, chave).value_or("<nenhum>");
    }
    // Splits Conexao.ini on '\n' and expects every line to end in '\r', so the file must use CRLF
    // endings. The check is an EXPECT, so each bad line is reported and reading goes on. The '\r'
    // is stripped so cases compare plain text such as "Tipo=4".
    std::vector<std::string> LinhasConexao() const {
        std::vector<std::string> linhas;
        std::istringstream in(LeArquivo(home_ / "Conexao.ini"));
        for (std::string l; std::getline(in, l);) {
            // An empty line also fails here, and so does a last line with no line ending.
            EXPECT_TRUE(!l.empty() && l.back() == '\r') << l;
            if (!l.empty() && l.back() == '\r') l.pop_back();
            linhas.push_back(l);
        }
        return linhas;
    }
};

// With no Conexao.ini, opening the window shows FrmConexao. The script fills the dialog and
// presses BitBtn1, which the record below shows as the OK answer.
TEST_F(ConexaoTest, FirstStartAsksThroughTheDialogWritesElevenLinesAndOpensBoth) {
    fs::remove(home_ / "Conexao.ini");
    // The script runs when the dialog is shown. Selecting index 4 becomes "Tipo=4" and ticking the
    // official box becomes "Local=S". The contingency box is left alone, so it is written as
    // "LocalContigencia=N".
    dialogs_.onForm("FrmConexao", [](vcl::Form& form) {
        auto& d = dynamic_cast<TFrmConexao&>(form);
        EXPECT_FALSE(d.PodeContinuar);
        d.ComboBoxVersao.userSelect(4);
        d.EditNmBancoOficial.userSetText("OFICIAL");
        d.CheckBoxTipoBDOficial.userClick();
        d.EditNmBdContigencia.userSetText("CONTINGENCIA");
        d.EditUsuario.userSetText("ana");
        d.EditSenha.userSetText("s3nha");
        d.BitBtn1.userClick();
    });
    TFPRIN& f = Abre();
    ASSERT_EQ(dialogs_.records().size(), 1u);
    EXPECT_EQ(dialogs_.records()[0].caption, "Configura Conexão");
    EXPECT_EQ(dialogs_.records()[0].answer, vcl::mrOk);
    // All eleven keys are written in this fixed order, including the IP and unified keys that the
    // dialog left empty.
    EXPECT_EQ(LinhasConexao(), (std::vector<std::string>{
                                   "Tipo=4", "NmBdOficial=OFICIAL", "Local=S", "IPBdOficial=", "IPBdUnificado=",
                                   "IPBdContigencia=", "NmBdContigencia=CONTINGENCIA", "NmBdUnificado=",
                                   "LocalContigencia=N", "UsuarioBD=ana", "SenhaBD=s3nha"}));
    // The file holds the password ("SenhaBD=s3nha"), and its permission bits must be exactly 0600:
    // read and write for the owner, nothing for group or others.
    struct stat st {};
    ASSERT_EQ(::stat((home_ / "Conexao.ini").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_TRUE(f.DatabaseBDQuorvel.Connected());
    EXPECT_TRUE(f.DatabaseContingencia.Connected());
    EXPECT_EQ(SisBd, "OFICIAL");
    EXPECT_EQ(SisBdSecundario, "CONTINGENCIA");
    EXPECT_TRUE(f.visible());
    EXPECT_TRUE(f.PodeContinuarQk);
    // Every query component is bound to its database.
    for (db::Query* q : f.QueriesOficial()) EXPECT_EQ(q->DatabaseName, "OFICIAL") << q->Name();
    for (db::Query* q : f.QueriesContingencia()) EXPECT_EQ(q->DatabaseName, "CONTINGENCIA") << q->Name();
    EXPECT_EQ(f.QueriesOficial().size(), 8u);
    EXPECT_EQ(f.QueriesContingencia().size(), 6u);
}

// No onForm script is set, so the dialog closes without OK. The start then shows one Information
// box, marks the application terminated and writes no Conexao.ini.
TEST_F(ConexaoTest, LeavingTheFirstDialogWithoutOkEndsTheApplication) {
    fs::remove(home_ / "Conexao.ini");
    TFPRIN& f = Abre();  // no script: the dialog is closed without "OK"
    ASSERT_EQ(dialogs_.messages().size(), 1u);
    EXPECT_EQ(dialogs_.messages()[0].text, "Sistema sem configuração de conexão com o banco de dados!");
    EXPECT_EQ(dialogs_.messages()[0].caption, "Validação");
    EXPECT_EQ(dialogs_.messages()[0].icon, vcl::MsgIcon::Information);
    EXPECT_TRUE(app_->terminated());
    EXPECT_FALSE(f.OficialConectado());
    EXPECT_FALSE(fs::exists(home_ / "Conexao.ini"));
}

// Only the two name lines are given, and the file is still rewritten with all eleven keys. The
// other keys take their defaults: Tipo=0 selects "Sybase SQL Anywhere 7" and the ASA 7.0 aliases.
// No dialog is shown because the file exists.
TEST_F(ConexaoTest, OnlyTheTwoNameLinesKeepTheDesignValuesAndTheFileIsRewrittenWhole) {
    Conexao("NmBdOficial=OFICIAL\nNmBdContigencia=CONTINGENCIA");
    TFPRIN& f = Cria();
    EXPECT_TRUE(dialogs_.records().empty());
    EXPECT_EQ(LinhasConexao(), (std::vector<std::string>{
                                   "Tipo=0", "NmBdOficial=OFICIAL", "Local=N", "IPBdOficial=", "IPBdUnificado=",
                                   "IPBdContigencia=", "NmBdContigencia=CONTINGENCIA", "NmBdUnificado=",
                                   "LocalContigencia=N", "UsuarioBD=", "SenhaBD="}));
    EXPECT_EQ(f.FrmConexao->ComboBoxVersao.text(), "Sybase SQL Anywhere 7");
    EXPECT_EQ(f.DatabaseBDQuorvel.AliasName, "ASA 7.0 Client Sample");
    EXPECT_EQ(f.DatabaseContingencia.AliasName, "ASA 7.0 Sample");
    EXPECT_TRUE(f.DatabaseBDQuorvel.Connected());
    EXPECT_TRUE(f.DatabaseContingencia.Connected());
}

// Each row gives the Conexao.ini keys, then the alias, the name key, the name value and the
// CommLinks value expected for the official entry, then the same four for the contingency entry.
// The rows show Tipo 2 mapping to ASA 9.0 with a quoted EngineName, while Tipo 4 and 5 map to ASA
// 11.0 and 12.0 with an unquoted ServerName.
TEST_F(ConexaoTest, DataSourceValuesFollowTheVersionTheBoxAndTheIp) {
    struct Caso {
        const char* conexao;
        const char *aliasOf, *chaveOf, *nomeOf, *linksOf;
        const char *aliasCo, *chaveCo, *nomeCo, *linksCo;
    };
    // Row 1 shows a ticked Local box winning over IPBdOficial, since no IP appears. Row 2 puts
    // each database's own IP into TCPIP{IP=...}. Row 4 shows LocalContigencia=S ignoring
    // IPBdContigencia.
    const Caso casos[] = {
        {"Tipo=4\nLocal=S\nIPBdOficial=10.0.0.9\nLocalContigencia=S",
         "ASA 11.0 Client Sample", "ServerName", "OFICIAL", "SharedMemory,TCPIP{}",
         "ASA 11.0 Sample", "ServerName", "CONTINGENCIA", "\"TCPIP,SharedMemory\""},
        {"Tipo=2\nLocal=N\nIPBdOficial=192.168.0.10\nIPBdContigencia=192.168.0.20",
         "ASA 9.0 Client Sample", "EngineName", "\"OFICIAL\"", "\"TCPIP{IP=192.168.0.10}, SharedMemory\"",
         "ASA 9.0 Sample", "EngineName", "\"CONTINGENCIA\"", "\"TCPIP{IP=192.168.0.20}, SharedMemory\""},
        {"Tipo=2\nLocal=N",  // not local and no IP: the machine's own server
         "ASA 9.0 Client Sample", "EngineName", "\"OFICIAL\"", "\"TCPIP,SharedMemory\"",
         "ASA 9.0 Sample", "EngineName", "\"CONTINGENCIA\"", "\"TCPIP,SharedMemory\""},
        {"Tipo=5\nLocal=N\nIPBdContigencia=10.1.1.1\nLocalContigencia=S",
         "ASA 12.0 Client Sample", "ServerName", "OFICIAL", "SharedMemory,TCPIP{}",
         "ASA 12.0 Sample", "ServerName", "CONTINGENCIA", "SharedMemory,TCPIP{}"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.conexao);
        // Removed before each case so the values read back come only from this case's run.
        fs::remove(home_ / "odbc.ini");
        Conexao(std::string("NmBdOficial=OFICIAL\nNmBdContigencia=CONTINGENCIA\n") + c.conexao);
        TFPRIN& f = Cria();
        EXPECT_EQ(f.DatabaseBDQuorvel.AliasName, c.aliasOf);
        EXPECT_EQ(Valor(c.aliasOf, c.chaveOf), c.nomeOf);
        EXPECT_EQ(Valor(c.aliasOf, "CommLinks"), c.linksOf);
        // Every row expects LiveNessTimeout=28600, whatever the version or the box.
        EXPECT_EQ(Valor(c.aliasOf, "LiveNessTimeout"), "28600");
        EXPECT_EQ(f.DatabaseContingencia.AliasName, c.aliasCo);
        EXPECT_EQ(Valor(c.aliasCo, c.chaveCo), c.nomeCo);
        EXPECT_EQ(Valor(c.aliasCo, "CommLinks"), c.linksCo);
        EXPECT_EQ(Valor(c.aliasCo, "LiveNessTimeout"), "28600");
        // No Driver in the entry: the embedded engine serves both.
        EXPECT_TRUE(f.DatabaseBDQuorvel.Connected());
        EXPECT_TRUE(f.DatabaseContingencia.Connected());
        EXPECT_TRUE(dialogs_.messages().empty());
    }
}

// UsarOdbcPadrao=N replaces the versioned "ASA ... Sample" aliases with ODBCG for the official
// database and ODBCF for the contingency one. The entries are still written, with the quoted
// EngineName and "TCPIP,SharedMemory" form.
TEST_F(ConexaoTest, WithoutTheStandardDataSourcesTheAliasesAreOdbcgAndOdbcf) {
    Config("[Inicial]\nUsarOdbcPadrao=N");
    TFPRIN& f = Cria();
    EXPECT_EQ(f.DatabaseBDQuorvel.AliasName, "ODBCG");
    EXPECT_EQ(f.DatabaseContingencia.AliasName, "ODBCF");
    EXPECT_EQ(Valor("ODBCG", "EngineName"), "\"OFICIAL\"");
    EXPECT_EQ(Valor("ODBCG", "CommLinks"), "\"TCPIP,SharedMemory\"");
    EXPECT_EQ(Valor("ODBCF", "EngineName"), "\"CONTINGENCIA\"");
    EXPECT_TRUE(f.DatabaseBDQuorvel.Connected());
    EXPECT_TRUE(f.DatabaseContingencia.Connected());
}

// ForcaConfigODBC=S connects without creating odbc.ini at all.
TEST_F(ConexaoTest, ForcedOdbcSettingsLeaveTheDataSourceFileAlone) {
    Config("[Inicial]\nForcaConfigODBC=S");
    TFPRIN& f = Cria();
    EXPECT_FALSE(fs::exists(home_ / "odbc.ini"));
    EXPECT_TRUE(f.DatabaseBDQuorvel.Connected());
}

// UsaBdContigencia=N leaves SisBdSecundario empty and the contingency database closed, and writes
// no contingency data-source section.
TEST_F(ConexaoTest, WithoutTheContingencySettingThereIsNoContingencyDatabase) {
    Config("[Inicial]\nUsaBdContigencia=N");
    TFPRIN& f = Cria();
    EXPECT_EQ(SisBdSecundario, "");
    EXPECT_FALSE(f.DatabaseContingencia.Connected());
    EXPECT_TRUE(f.DatabaseBDQuorvel.Connected());
    EXPECT_FALSE(Fontes().hasSection("ASA 11.0 Sample"));
    // The company record comes from the official database then.
    EXPECT_EQ(SisRazaoSocial, "Comercial D'Ávila Ltda");
}

// Four rows cover the credential rules. With UsarSenhaPadraoBD=S, the file's user and password are
// ignored for "DBA" and SenhaPadraoBD. With N, the file's user and password are used for both
// databases. A missing user gives lowercase "dba" with SenhaReservaBD. A user without a password
// keeps the empty password on the official database only, and the contingency database falls back
// to dba and the reserve password.
TEST_F(ConexaoTest, CredentialRules) {
    const std::string reserva = "PASSWORD=" + std::string(SenhaReservaBD);
    const std::string padrao = "PASSWORD=" + std::string(SenhaPadraoBD);
    struct Caso {
        const char* nome;
        const char* senhaPadrao;  // UsarSenhaPadraoBD
        const char *usuario, *senha;
        std::string usuarioOf, senhaOf, usuarioCo, senhaCo, sisUsuario;
    };
    // In every row SisUsuarioBD follows the official database's user, as the "sem senha" row
    // shows: "ana" and not "dba".
    const Caso casos[] = {
        {"padrão", "S", "ana", "x", "USER NAME=DBA", padrao, "USER NAME=DBA", padrao, "DBA"},
        {"usuário e senha", "N", "ana", "x", "USER NAME=ana", "PASSWORD=x", "USER NAME=ana", "PASSWORD=x", "ana"},
        {"sem usuário", "N", "", "", "USER NAME=dba", reserva, "USER NAME=dba", reserva, "dba"},
        {"sem senha", "N", "ana", "", "USER NAME=ana", "PASSWORD=", "USER NAME=dba", reserva, "ana"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Config(std::string("[Inicial]\nUsarSenhaPadraoBD=") + c.senhaPadrao);
        Conexao(std::string("NmBdOficial=OFICIAL\nNmBdContigencia=CONTINGENCIA\nUsuarioBD=") + c.usuario +
                "\nSenhaBD=" + c.senha);
        TFPRIN& f = Cria();
        const auto& po = f.DatabaseBDQuorvel.Params;
        const auto& pc = f.DatabaseContingencia.Params;
        // There are 16 parameters: [0] the user, [1] the password, [2] the open mode and [15] the
        // blob size. Parameters [2] to [15] must match between the two databases.
        ASSERT_EQ(po.size(), 16u);
        ASSERT_EQ(pc.size(), 16u);
        EXPECT_EQ(po[0], c.usuarioOf);
        EXPECT_EQ(po[1], c.senhaOf);
        EXPECT_EQ(pc[0], c.usuarioCo);
        EXPECT_EQ(pc[1], c.senhaCo);
        EXPECT_EQ(f.SisUsuarioBD, c.sisUsuario);
        EXPECT_EQ(po[2], "OPEN MODE=READ/WRITE");
        EXPECT_EQ(po[15], "BLOB SIZE=32");
        EXPECT_EQ(std::vector<std::string>(po.begin() + 2, po.end()),
                  std::vector<std::string>(pc.begin() + 2, pc.end()));
        // The connection logs in as the parameter's user.
        EXPECT_EQ(f.DatabaseContingencia.connection().user(), pc[0].substr(10));
    }
}

// Two companies are set: UsaDescricaoFiscal is read for Empresa 001, while the company record
// (name, address, CNPJ, registration) comes from EmpresaDestino 002.
TEST_F(ConexaoTest, ProbesReadTheFlagsAndTheCompanyRecord) {
    Config("[ConfigGeral]\nEmpresa=001\nEmpresaDestino=002");
    TFPRIN& f = Cria();
    EXPECT_TRUE(UsaDescricaoFiscal);  // company 001 of XTEditEmpresa
    EXPECT_EQ(f.TotalEmpresas, 2);
    EXPECT_EQ(f.ScriptBd, "005700");
    EXPECT_TRUE(f.TabelaPrecoNova);
    EXPECT_TRUE(f.ExisteRegiao);
    EXPECT_TRUE(f.ExisteUltimaConsNFEOF);
    EXPECT_TRUE(f.ExisteCodigoCalc);
    EXPECT_TRUE(f.ExisteTabelaDocFiscal);
    EXPECT_TRUE(f.ExisteLayoutCodigo);
    EXPECT_TRUE(f.ExisteFormOrigem);
    EXPECT_TRUE(f.EXISTEUltimaConsNFEFC);
    // The company record of the destination company.
    EXPECT_EQ(SisRazaoSocial, "Filial Santarém");
    EXPECT_EQ(SisEnderecoEmpresa, "Av. Rio Aldeia n. 300 Santarém-PA");
    EXPECT_EQ(siscnpjempresa, "12.345.678/0002-76");
    EXPECT_EQ(sisinscempresa, "15.999.888-1");
}

// "Todas as empresas?" empties the company edit only after the connection: the probes read the
// company of Config.ini.
TEST_F(ConexaoTest, ProbesReadTheCompanyAlsoWithAllCompaniesTicked) {
    // There are four combinations of the all-companies setting and the company. UsaDescricaoFiscal
    // follows the Config.ini company in each of them, even when "S" empties XTEditEmpresa.
    struct Caso {
        const char* todas;
        const char* empresa;
        bool usaDescricaoFiscal;
    };
    const Caso casos[] = {{"N", "001", true}, {"S", "001", true}, {"N", "002", false}, {"S", "002", false}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string("todas=") + c.todas + " empresa=" + c.empresa);
        // Preset to the opposite of the expected value, so a probe that never ran would leave a
        // visible mismatch instead of an old correct value.
        UsaDescricaoFiscal = !c.usaDescricaoFiscal;
        Config(std::string("[Inicial]\nTodasAsEmpresasExecucao=") + c.todas + "\n[ConfigGeral]\nEmpresa=" + c.empresa);
        TFPRIN& f = Cria();
        ASSERT_TRUE(f.OficialConectado());
        EXPECT_EQ(UsaDescricaoFiscal, c.usaDescricaoFiscal);
        EXPECT_EQ(f.XTEditEmpresa.text(), *c.todas == 'S' ? "" : c.empresa);
        EXPECT_TRUE(dialogs_.messages().empty());
    }
}

// Only a code of digits reaches the company probe; anything else stops the start before it.
TEST_F(ConexaoTest, TheCompanyCodeIsPaddedAndAnythingElseNeverReachesTheProbe) {
    // "1" and "2" are padded to 001 and 002 and find their records. The quoted string and the
    // empty code are each refused with one box and no official connection.
    struct Caso {
        const char* empresa;
        const char* razao;
        bool recusado;
    };
    const Caso casos[] = {{"001", "Comercial D'Ávila Ltda", false},
                          {"1", "Comercial D'Ávila Ltda", false},
                          {"2", "Filial Santarém", false},
                          {"0' OR '1'='1", "", true},
                          {"", "", true}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.empresa);
        dialogs_.clear();
        // A sentinel: it stays "?" only if the company probe never wrote the record.
        SisRazaoSocial = "?";
        Config(std::string("[ConfigGeral]\nEmpresaDestino=") + c.empresa);
        TFPRIN& f = Cria();
        EXPECT_EQ(dialogs_.messages().size(), c.recusado ? 1u : 0u);
        EXPECT_EQ(f.OficialConectado(), !c.recusado);
        EXPECT_EQ(SisRazaoSocial, c.recusado ? "?" : c.razao);  // refused: the probe never ran
    }
}

// The user is pasted into "SET OPTION <user>.FIRE_TRIGGERS": anything but a plain identifier is
// a connection error, and neither database is left connected, not even from before.
TEST_F(ConexaoTest, ADatabaseUserThatIsNotAnIdentifierIsRefused) {
    // Each bad user is tried in both modes. First a valid user connects, then Conexao.ini is
    // rewritten with the bad user and FazConecaoBD is called again, to show that the earlier
    // connections are dropped too.
    const char* usuarios[] = {"o'brien", "dba.x"};
    for (const char* usuario : usuarios) {
        for (const char* modo : {"N", "S"}) {
            SCOPED_TRACE(std::string(usuario) + " automático=" + modo);
            dialogs_.clear();
            fs::remove(home_ / "odbc.ini");
            Config(std::string("[Inicial]\nUsarSenhaPadraoBD=N\nHblAgn=SAG\nExecucaoAutomatica=") + modo);
            Conexao("Tipo=4\nNmBdOficial=OFICIAL\nNmBdContigencia=CONTINGENCIA\nUsuarioBD=ana\nSenhaBD=x");
            TFPRIN& f = Cria();
            // In an automatic run nothing connects at creation, so the connection is made here.
            if (f.Automatico()) f.FazConecaoBD();
            ASSERT_TRUE(f.OficialConectado() && f.DatabaseContingencia.Connected());
            EXPECT_EQ(f.SisUsuarioBD, "ana");
            // Removed after the good connection, so the check near the end shows the refused user
            // wrote no data source.
            fs::remove(home_ / "odbc.ini");

            Conexao(std::string("Tipo=4\nNmBdOficial=OFICIAL\nNmBdContigencia=CONTINGENCIA\nUsuarioBD=") + usuario +
                    "\nSenhaBD=x");
            f.FazConecaoBD();
            const std::string texto = std::string("O Seguinte erro ocorreu: Conexao.ini: UsuarioBD inválido: \"") +
                                      usuario +
                                      "\" (use letras sem acento, dígitos, _, @, # ou $, começando por letra ou _, "
                                      "até 128 caracteres)";
            // An automatic run logs the error to MemoLogExecucao and clears both database names.
            // The interactive run shows it in a "Validação" box instead.
            if (f.Automatico()) {
                EXPECT_TRUE(dialogs_.messages().empty());
                ASSERT_EQ(f.MemoLogExecucao.lines().count(), 1);
                EXPECT_EQ(f.MemoLogExecucao.lines()[0], texto);
                EXPECT_EQ(SisBd, "");
                EXPECT_EQ(SisBdSecundario, "");
            } else {
                ASSERT_EQ(dialogs_.messages().size(), 1u);
                EXPECT_EQ(dialogs_.messages()[0].text, texto);
                EXPECT_EQ(dialogs_.messages()[0].caption, "Validação");
            }
            EXPECT_FALSE(f.OficialConectado());
            EXPECT_FALSE(f.DatabaseContingencia.Connected());
            EXPECT_EQ(f.SisUsuarioBD, "");
            EXPECT_FALSE(fs::exists(home_ / "odbc.ini"));  // no data source was written for it
            // The keep-alive neither reports the refused connection again nor opens it with the
            // previous login.
            if (!f.Automatico()) {
                // One keep-alive interval passes. The refused connection must not add a second box
                // or be reopened with the earlier login.
                loop_.advance(vcl::Millis{30000});
                EXPECT_EQ(dialogs_.messages().size(), 1u);
                EXPECT_FALSE(f.OficialConectado());
                EXPECT_FALSE(f.DatabaseContingencia.Connected());
            }
            // Restores the names that the refusal may have cleared, so the next iteration starts
            // from the same state.
            SisBd = "OFICIAL";
            SisBdSecundario = "CONTINGENCIA";
        }
    }
}

// A password that holds a key's name is only a password: it neither stops the connection
// ("Tipo2024") nor changes another key ("MeuLocal1" and "Local").
TEST_F(ConexaoTest, APasswordHoldingAKeyNameConnectsAndChangesNoOtherKey) {
    // Each password holds text that looks like a key. It must reach "PASSWORD=" unchanged and be
    // written back as the last line, with every other key kept. "MeuLocal1" must not disturb
    // "Local=S", and the CommLinks check confirms Local=S still gave SharedMemory,TCPIP{}.
    Config("[Inicial]\nUsarSenhaPadraoBD=N");
    for (const std::string senha : {"Tipo2024", "MeuLocal1", "NmBdOficial=X", "UsuarioBD"}) {
        SCOPED_TRACE(senha);
        dialogs_.clear();
        Conexao("Tipo=4\nNmBdOficial=OFICIAL\nLocal=S\nNmBdContigencia=CONTINGENCIA\nLocalContigencia=S\n"
                "UsuarioBD=ana\nSenhaBD=" + senha);
        TFPRIN& f = Cria();
        EXPECT_TRUE(dialogs_.messages().empty()) << dialogs_.messages().front().text;
        EXPECT_TRUE(f.OficialConectado());
        EXPECT_TRUE(f.DatabaseContingencia.Connected());
        EXPECT_EQ(f.DatabaseBDQuorvel.Params.at(0), "USER NAME=ana");
        EXPECT_EQ(f.DatabaseBDQuorvel.Params.at(1), "PASSWORD=" + senha);
        EXPECT_EQ(LinhasConexao(), (std::vector<std::string>{
                                       "Tipo=4", "NmBdOficial=OFICIAL", "Local=S", "IPBdOficial=", "IPBdUnificado=",
                                       "IPBdContigencia=", "NmBdContigencia=CONTINGENCIA", "NmBdUnificado=",
                                       "LocalContigencia=S", "UsuarioBD=ana", "SenhaBD=" + senha}));
        EXPECT_EQ(Valor("ASA 11.0 Client Sample", "CommLinks"), "SharedMemory,TCPIP{}");
    }
}

// Values of Conexao.ini that must not be used are refused, in both modes, before Conexao.ini or
// odbc.ini is written and before any database is opened.
TEST_F(ConexaoTest, AnUnusableConnectionValueIsRefusedBeforeAnythingIsWritten) {
    // Each row gives a Conexao.ini content and the message it must produce. Unsafe values are
    // refused: a non-integer Tipo, names holding "/", "\" or "..", and a name over 128 characters
    // (129 here).
    struct Caso {
        const char* nome;
        std::string conexao;
        std::string erro;
    };
    const std::string nomes = "\nNmBdOficial=OFICIAL\nNmBdContigencia=CONTINGENCIA";
    const Caso casos[] = {
        {"Tipo", "Tipo=sete" + nomes, "Conexao.ini: Tipo inválido: \"sete\" (use um número inteiro)"},
        {"official up", "NmBdOficial=../OFICIAL\nNmBdContigencia=CONTINGENCIA",
         "Conexao.ini: NmBdOficial inválido: \"../OFICIAL\" (use um nome sem /, \\ ou ..)"},
        {"official dots", "NmBdOficial=..\nNmBdContigencia=CONTINGENCIA",
         "Conexao.ini: NmBdOficial inválido: \"..\" (use um nome sem /, \\ ou ..)"},
        {"contingency folder", "NmBdOficial=OFICIAL\nNmBdContigencia=data/CONTINGENCIA",
         "Conexao.ini: NmBdContigencia inválido: \"data/CONTINGENCIA\" (use um nome sem /, \\ ou ..)"},
        {"unified backslash", "NmBdUnificado=C:\\base" + nomes,
         "Conexao.ini: NmBdUnificado inválido: \"C:\\base\" (use um nome sem /, \\ ou ..)"},
        {"contingency too long", "NmBdOficial=OFICIAL\nNmBdContigencia=" + std::string(129, 'C'),
         "Conexao.ini: NmBdContigencia inválido: nome com 129 caracteres (use até 128)"},
    };
    // Both modes are run over every row, with the same refusal text going to the box or to the run
    // log.
    for (const char* modo : {"N", "S"}) {
        Config(std::string("[Inicial]\nHblAgn=SAG\nExecucaoAutomatica=") + modo);
        for (const Caso& c : casos) {
            SCOPED_TRACE(std::string(c.nome) + " automático=" + modo);
            dialogs_.clear();
            fs::remove(home_ / "odbc.ini");
            // Preset so the test can see the refusal clear both names.
            SisBd = "OFICIAL";
            SisBdSecundario = "CONTINGENCIA";
            Conexao(c.conexao);
            // A snapshot of the file before the run; the refusal must leave it byte for byte the
            // same.
            const std::string antes = LeArquivo(home_ / "Conexao.ini");
            TFPRIN& f = Cria();
            if (f.Automatico()) f.FazConecaoBD();
            const std::string texto = "O Seguinte erro ocorreu: " + c.erro;
            if (f.Automatico()) {
                EXPECT_TRUE(dialogs_.messages().empty());
                EXPECT_EQ(f.MemoLogExecucao.lines().lines(), std::vector<std::string>{texto});
            } else {
                ASSERT_EQ(dialogs_.messages().size(), 1u);
                EXPECT_EQ(dialogs_.messages()[0].text, texto);
                EXPECT_EQ(dialogs_.messages()[0].caption, "Validação");
            }
            EXPECT_FALSE(f.OficialConectado());
            EXPECT_FALSE(f.DatabaseContingencia.Connected());
            EXPECT_EQ(SisBd, "");
            EXPECT_EQ(SisBdSecundario, "");
            EXPECT_EQ(LeArquivo(home_ / "Conexao.ini"), antes);
            EXPECT_FALSE(fs::exists(home_ / "odbc.ini"));
        }
    }
}

// The contingency database is rebuilt with CODIGO_CALC and ULTIMA_CONSULTA in CriaBanco's third
// argument. ExisteCodigoCalc and EXISTEUltimaConsNFEFC then read false, while
// ExisteUltimaConsNFEOF stays true from the official database.
TEST_F(ConexaoTest, AContingencyDatabaseWithoutCodigoCalcClearsTheFlag) {
    fs::remove(home_ / "data" / "CONTINGENCIA.db");
    CriaBanco(home_ / "data" / "CONTINGENCIA.db", "", {"CODIGO_CALC", "ULTIMA_CONSULTA"});
    TFPRIN& f = Cria();
    EXPECT_FALSE(f.ExisteCodigoCalc);
    EXPECT_FALSE(f.EXISTEUltimaConsNFEFC);
    EXPECT_TRUE(f.ExisteUltimaConsNFEOF);  // the official database has it
    EXPECT_TRUE(f.ExisteLayoutCodigo);
    EXPECT_EQ(SisRazaoSocial, "");  // the contingency database has no company
}

// A missing official file gives one box naming the full path. SisBd is kept, the contingency
// database still opens and is probed, TotalEmpresas stays 0, and the window is still shown.
TEST_F(ConexaoTest, AMissingOfficialDatabaseIsReportedOnceAndStartUpGoesOn) {
    fs::remove(home_ / "data" / "OFICIAL.db");
    TFPRIN& f = Abre();
    ASSERT_EQ(dialogs_.messages().size(), 1u);
    EXPECT_EQ(dialogs_.messages()[0].text, "O Seguinte erro ocorreu: Banco de dados OFICIAL não encontrado: o arquivo " +
                                               (home_ / "data" / "OFICIAL.db").string() + " não existe");
    EXPECT_EQ(dialogs_.messages()[0].caption, "Validação");
    EXPECT_EQ(dialogs_.messages()[0].icon, vcl::MsgIcon::Information);
    EXPECT_EQ(SisBd, "OFICIAL");  // kept by hand
    EXPECT_FALSE(f.OficialConectado());
    EXPECT_TRUE(f.DatabaseContingencia.Connected());
    EXPECT_EQ(f.TotalEmpresas, 0);
    EXPECT_TRUE(f.EXISTEUltimaConsNFEFC);  // the contingency probes still ran
    EXPECT_TRUE(f.visible());
    EXPECT_TRUE(f.PodeContinuarQk);
    EXPECT_TRUE(f.CheckBoxBaixaValor.checked());  // the show went through
}

// The official database is built from DadosEmpresas with TBGERLICENCA dropped. The probes run in
// order and stop at the failure: TotalEmpresas, which comes before it, is set, and ExisteRegiao,
// which comes after it, is not.
TEST_F(ConexaoTest, AProbeThatFailsIsReportedAndStartUpGoesOn) {
    fs::remove(home_ / "data" / "OFICIAL.db");
    CriaBanco(home_ / "data" / "OFICIAL.db", std::string(DadosEmpresas) + "DROP TABLE DBA.TBGERLICENCA\n");
    TFPRIN& f = Abre();
    ASSERT_EQ(dialogs_.messages().size(), 1u);
    // rfind at position 0 tests that the message starts with the prefix.
    EXPECT_EQ(dialogs_.messages()[0].text.rfind("O Seguinte erro ocorreu: ", 0), 0u) << dialogs_.messages()[0].text;
    EXPECT_NE(dialogs_.messages()[0].text.find("TBGERLICENCA"), std::string::npos) << dialogs_.messages()[0].text;
    EXPECT_EQ(f.TotalEmpresas, 2);   // probed before the failing one
    EXPECT_FALSE(f.ExisteRegiao);    // not probed after it
    EXPECT_TRUE(f.OficialConectado());
    EXPECT_TRUE(f.visible());
    EXPECT_TRUE(f.PodeContinuarQk);
}

// Unlike the interactive start, an automatic run clears SisBd when the official database is
// missing, and logs the error instead of showing a box. FechaBancos then closes the contingency
// database that did open.
TEST_F(ConexaoTest, InAnAutomaticRunFailuresGoToTheRunLogAndClearTheName) {
    Config("[Inicial]\nExecucaoAutomatica=S\nHblAgn=SAG");
    fs::remove(home_ / "data" / "OFICIAL.db");
    TFPRIN& f = Cria();
    EXPECT_FALSE(f.OficialConectado());  // nothing is connected at start
    f.FazConecaoBD();
    EXPECT_TRUE(dialogs_.messages().empty());
    ASSERT_EQ(f.MemoLogExecucao.lines().count(), 1);
    EXPECT_EQ(f.MemoLogExecucao.lines()[0], "O Seguinte erro ocorreu: Banco de dados OFICIAL não encontrado: o arquivo " +
                                                (home_ / "data" / "OFICIAL.db").string() + " não existe");
    EXPECT_EQ(SisBd, "");
    EXPECT_TRUE(f.DatabaseContingencia.Connected());
    f.FechaBancos();
    EXPECT_FALSE(f.DatabaseContingencia.Connected());
}

// A missing contingency file is shown in a box even in an automatic run, where an official failure
// goes to the log. SisBdSecundario is cleared while the official database stays connected.
TEST_F(ConexaoTest, AMissingContingencyDatabaseIsShownInBothModes) {
    fs::remove(home_ / "data" / "CONTINGENCIA.db");
    for (const char* modo : {"N", "S"}) {
        SCOPED_TRACE(modo);
        dialogs_.clear();
        Config(std::string("[Inicial]\nHblAgn=SAG\nExecucaoAutomatica=") + modo);
        TFPRIN& f = Cria();
        if (f.Automatico()) f.FazConecaoBD();
        ASSERT_EQ(dialogs_.messages().size(), 1u);
        EXPECT_EQ(dialogs_.messages()[0].text,
                  "Não foi possivel abrir o bdcontigencia, qk irá trabalhar sem as funções de bdcontigencia! "
                  "O seguinte erro ocorreu : Banco de dados CONTINGENCIA não encontrado: o arquivo " +
                      (home_ / "data" / "CONTINGENCIA.db").string() + " não existe");
        EXPECT_EQ(SisBdSecundario, "");
        EXPECT_TRUE(f.OficialConectado());
    }
}

// Both names alike: the contingency queries would reach the official database.
TEST_F(ConexaoTest, AContingencyDatabaseNamedAsTheOfficialOneDoesNotOpen) {
    // Matching names are refused as a duplicate, reported with the contingency message, and only
    // the official database opens.
    Conexao("Tipo=4\nNmBdOficial=OFICIAL\nNmBdContigencia=OFICIAL");
    TFPRIN& f = Cria();
    ASSERT_EQ(dialogs_.messages().size(), 1u);
    EXPECT_EQ(dialogs_.messages()[0].text,
              "Não foi possivel abrir o bdcontigencia, qk irá trabalhar sem as funções de bdcontigencia! "
              "O seguinte erro ocorreu : Nome de banco de dados duplicado: 'OFICIAL'");
    EXPECT_EQ(SisBdSecundario, "");
    EXPECT_TRUE(f.OficialConectado());
    EXPECT_FALSE(f.DatabaseContingencia.Connected());
}

// Leaving the edit pads "2" to "002" and loads that company's Cidade and UF. The unknown "9"
// clears Cidade.
TEST_F(ConexaoTest, LeavingTheCompanyEditLooksTheCompanyUp) {
    TFPRIN& f = Abre();
    f.XTEditEmpresa.setText("2");
    f.XTEditEmpresaExit();
    EXPECT_EQ(f.XTEditEmpresa.text(), "002");
    EXPECT_EQ(f.Cidade, "2");
    EXPECT_EQ(f.UF, "PA");
    f.XTEditEmpresa.setText("9");
    f.XTEditEmpresaExit();
    EXPECT_EQ(f.Cidade, "");  // no such company
}

// The button keeps the connection state it found. Connected at creation, it stays connected. After
// FechaBancos, it connects while the proposal dialog is shown and closes both databases
// afterwards.
TEST_F(ConexaoTest, SendingProposalsConnectsAndClosesWhenItFoundTheDatabasesClosed) {
    Config("[ConfigGeral]\nidImpresso=12");
    TFPRIN& f = Abre();
    bool conectadoNoDialogo = false;
    dialogs_.onForm("FrmProposta", [&](vcl::Form&) { conectadoNoDialogo = f.OficialConectado(); });
    f.EnviaProp1.click();  // connected at creation: stays connected
    EXPECT_TRUE(conectadoNoDialogo);
    EXPECT_TRUE(f.OficialConectado());
    f.FechaBancos();
    conectadoNoDialogo = false;
    f.EnviaProp1.click();
    EXPECT_TRUE(conectadoNoDialogo);
    EXPECT_FALSE(f.OficialConectado());
    EXPECT_FALSE(f.DatabaseContingencia.Connected());
}

}  // namespace
}  // namespace talvex::testing
