/*
 * Tests of the main window TFPRIN and of MainBlock, which runs the program's start. TfprinTest
 * opens the window through ShellFixture, drives it with typed keys, focus, clicks and settings
 * given through Config, and reads what dialogs_ recorded of the boxes and forms shown.
 * MainBlockTest calls MainBlock::Run with its own event loop on a manual clock and a hook that
 * gets the application and the window, then checks the exit status, the boxes, the log memo and
 * the files left in the home. The lock tests run MainBlock in child processes made by
 * EmOutroProcesso, as another user when the tests run as root.
 */
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "forms/shell/ShellFixture.h"
#include "forms/shell/TFrmOpcoes.h"
#include "forms/shell/principal/MainBlock.h"

using namespace talvex;
using namespace talvex::testing;

namespace {

// Adds nothing to ShellFixture; it only names the suite.
class TfprinTest : public ShellFixture {};

// The carriage return ends the typing: it does not reach the text, focus moves on, and the digits
// left behind get their slashes.
TEST_F(TfprinTest, EnterIsSwallowedAndMovesToTheNextEnabledControl) {
    TFPRIN& f = Abre();
    ASSERT_TRUE(f.EditDtInicioEnt.setFocus());
    f.userType("01022024\r");
    EXPECT_EQ(f.activeControl(), &f.EditDtFinalEnt);
    EXPECT_EQ(f.EditDtInicioEnt.text(), "01/02/2024");
    // A disabled box is skipped.
    ASSERT_TRUE(f.CheckBoxRepGerais.setFocus());
    f.userType("\r");
    EXPECT_EQ(f.activeControl(), &f.CheckBoxNBMNCM);
}

// The list is in EditsNumericos' own order; EditDtInicioBaixaPagar is in it while
// EditDtFinalBaixaPagar is not.
TEST_F(TfprinTest, TheSixteenPeriodAndCompanyEditsTakeDigitsOnly) {
    TFPRIN& f = Abre();
    std::vector<std::string> nomes;
    for (vcl::Edit* e : f.EditsNumericos()) nomes.push_back(e->name());
    EXPECT_EQ(nomes, (std::vector<std::string>{
                         "EditDtFinalEnt", "EditDtInicioEnt", "EditFim", "EditInicio", "XTEditEmpresa",
                         "EditDtFinalBaixa", "EditDtInicioBaixa", "EditDtInicioFiscal", "EditDtFinalFiscal",
                         "EditDataInicialPro", "EditDataFinalPro", "EditDtInicialNF", "EditDtFinalNF",
                         "EditDtInicialInv", "EditDtFinalInv", "EditDtInicioBaixaPagar"}));
    // Each pair is the key sent and the key left after the handler; 0 means the key was dropped,
    // so only digits and backspace pass.
    const std::pair<char, char> teclas[] = {{'0', '0'}, {'9', '9'}, {'\b', '\b'}, {'a', 0},
                                           {'/', 0},   {' ', 0},   {',', 0},     {'-', 0}};
    for (vcl::Edit* e : f.EditsNumericos()) {
        ASSERT_TRUE(e->onKeyPress) << e->name();
        for (auto [tecla, fica] : teclas) {
            char k = tecla;
            // The handler takes the key by reference and zeroes it to refuse it.
            e->onKeyPress(k);
            EXPECT_EQ(k, fica) << e->name() << " '" << tecla << "'";
        }
    }
    // Through the form, as typed.
    ASSERT_TRUE(f.EditDtInicioEnt.setFocus());
    // The letters and the slash are dropped, leaving "1203", and the backspace then removes the 3,
    // giving "120".
    f.userType("1a2/0x3\b");
    EXPECT_EQ(f.EditDtInicioEnt.text(), "120");
    EXPECT_FALSE(f.EditDtFinalBaixaPagar.onKeyPress);  // not one of the sixteen
}

TEST_F(TfprinTest, LeavingTheCompanyEditWritesThreeDigits) {
    TFPRIN& f = Abre();
    const std::pair<std::string, std::string> casos[] = {{"7", "007"}, {"12", "012"}, {"123", "123"}, {"007", "007"}};
    for (const auto& [digitado, fica] : casos) {
        f.XTEditEmpresa.setText(digitado);
        // The exit handler is called directly; it pads to three digits with leading zeros, "7"
        // giving "007", and writes the result to the form's SisEmpresa and to the global
        // SisCodEmpresa.
        f.XTEditEmpresa.onExit();
        EXPECT_EQ(f.XTEditEmpresa.text(), fica);
        EXPECT_EQ(f.SisEmpresa, fica);
        EXPECT_EQ(SisCodEmpresa, fica);
    }
    // The empty edit leaves SisCodEmpresa at the last case's "007".
    f.XTEditEmpresa.setText("");
    f.XTEditEmpresa.onExit();
    EXPECT_EQ(SisCodEmpresa, "007");  // an empty edit changes nothing
    // The covered company filter of the coupon tab copies into the company edit.
    f.XTEditEmpresaFC.setText("9");
    // The copy is not padded, since the company edit's own exit handler is not run here.
    f.XTEditEmpresaFC.onExit();
    EXPECT_EQ(f.XTEditEmpresa.text(), "9");
}

TEST_F(TfprinTest, TickingAllCompaniesByProgramRunsItsRule) {
    Config("[ConfigGeral]\nEmpresa=004");
    TFPRIN& f = Abre();
    EXPECT_EQ(f.XTEditEmpresa.text(), "004");
    // Checking by program empties and disables the edit; unchecking enables it again but leaves it
    // empty.
    f.CheckBoxTodasasEmpresas.setChecked(true);
    EXPECT_EQ(f.XTEditEmpresa.text(), "");
    EXPECT_FALSE(f.XTEditEmpresa.enabled());
    f.CheckBoxTodasasEmpresas.setChecked(false);
    EXPECT_TRUE(f.XTEditEmpresa.enabled());
    EXPECT_EQ(f.XTEditEmpresa.text(), "");
    // Back on the first two tabs the empty edit gets the company processed.
    SisCodEmpresa = "004";
    f.PageControlGeral.userSelectPage(f.TabSheetProtesto);
    EXPECT_EQ(f.XTEditEmpresa.text(), "");
    f.PageControlGeral.userSelectPage(f.TabSheetCadastro);
    EXPECT_EQ(f.XTEditEmpresa.text(), "004");
    // The shared rule of the general group and the product group's rule.
    f.CheckBoxNBMNCM.setChecked(true);
    EXPECT_FALSE(f.CheckBoxInfoContabil.enabled());
    f.CheckBoxRepGerais.setChecked(true);
    EXPECT_TRUE(f.CheckBoxInfoContabil.enabled());
    f.CheckBoxProdAtualizar.setChecked(true);
    EXPECT_TRUE(f.CheckBoxAtualizaDadosCusto.enabled() && f.CheckBoxDadosCustoCTB.enabled());
}

// The write-off tabs' own "Todas as empresas?" boxes, out of sight, run the same rule, which reads
// the movement tab's box only; the button bar of no height holds buttons that do nothing.
TEST_F(TfprinTest, TheHiddenBoxesOfTheWriteOffTabsAndTheButtonBar) {
    Config("[ConfigGeral]\nEmpresa=004");
    TFPRIN& f = Abre();
    // Each hidden box is checked twice: first with the movement tab's box unchecked, then with it
    // checked.
    for (vcl::CheckBox* c : {&f.CheckBox1, &f.CheckBox2}) {
        SCOPED_TRACE(c->name());
        EXPECT_EQ(c->caption(), "Todas as empresas?");
        EXPECT_FALSE(c->visible());
        EXPECT_EQ(c->parent(), c == &f.CheckBox1 ? &f.TabSheetBaixa : &f.TabSheetBaixaPagar);
        // With the movement tab's box unchecked, the hidden box leaves the edit filled and
        // enabled.
        f.XTEditEmpresa.setText("004");
        c->setChecked(true);
        EXPECT_EQ(f.XTEditEmpresa.text(), "004");
        EXPECT_TRUE(f.XTEditEmpresa.enabled());
        c->setChecked(false);
        // With the movement tab's box checked, the same hidden box now empties and disables the
        // edit.
        f.CheckBoxTodasasEmpresas.setChecked(true);
        f.XTEditEmpresa.setText("004");
        f.XTEditEmpresa.setEnabled(true);
        c->setChecked(true);
        EXPECT_EQ(f.XTEditEmpresa.text(), "");
        EXPECT_FALSE(f.XTEditEmpresa.enabled());
        // Both boxes are unchecked so that the next box starts from the same state.
        c->setChecked(false);
        f.CheckBoxTodasasEmpresas.setChecked(false);
    }
    // The bar has no height, and none of its buttons has a click handler.
    EXPECT_EQ(f.GroupBoxBotoes.height(), 0);
    std::vector<std::string> botoes;
    for (vcl::Control* b : f.GroupBoxBotoes.controls()) {
        botoes.push_back(b->caption());
        EXPECT_FALSE(b->onClick) << b->name();
    }
    EXPECT_EQ(botoes, (std::vector<std::string>{"&Aplicar", "Visualiza &Produto", "&Reprocessa", "&Transf. CF em NF",
                                                "&Cancela"}));
}

// The setting checks the box at creation, which empties the edit and SisCodEmpresa although
// Empresa is 004.
TEST_F(TfprinTest, AllCompaniesFromTheSettingsEmptyTheCompanyAtCreation) {
    Config("[Inicial]\nTodasAsEmpresasExecucao=S\n[ConfigGeral]\nEmpresa=004");
    TFPRIN& f = Abre();
    EXPECT_TRUE(f.CheckBoxTodasasEmpresas.checked());
    EXPECT_EQ(f.XTEditEmpresa.text(), "");
    EXPECT_FALSE(f.XTEditEmpresa.enabled());
    EXPECT_EQ(SisCodEmpresa, "");
}

// A non-numeric idImpresso gives one "Validação" box naming the key, and the same text is the only
// log line, while creation still makes the three dialogs and leaves idImpressoInformado at 0.
TEST_F(TfprinTest, ABadIdImpressoIsReportedOnceAndCreationCompletes) {
    Config("[ConfigGeral]\nidImpresso=abc");
    TFPRIN& f = Cria();
    EXPECT_NE(f.FrmConexao, nullptr);
    EXPECT_NE(f.FrmAgendamento, nullptr);
    EXPECT_NE(f.FrmOpcoes, nullptr);
    EXPECT_EQ(f.TipoProcessamento, "OF");
    EXPECT_EQ(f.Configuracao.idImpressoInformado, 0);
    // The keys after it were read and completed too.
    EXPECT_TRUE(f.Configuracao.CopiarInfoXMLDanfe);
    // The key missing from the settings is written back into Config.ini with N.
    EXPECT_NE(LeArquivo(home_ / "Config.ini").find("DescricaoFiscalIgualDescricao=N"), std::string::npos);
    ASSERT_EQ(dialogs_.messages().size(), 1u);
    EXPECT_EQ(dialogs_.messages()[0].caption, "Validação");
    EXPECT_NE(dialogs_.messages()[0].text.find("idImpresso=abc"), std::string::npos);
    ASSERT_EQ(f.MemoLogExecucao.lines().count(), 1);
    EXPECT_EQ(f.MemoLogExecucao.lines()[0], dialogs_.messages()[0].text);
}

// In automatic mode with HblAgn=SAG the same error only goes to the log, with no box.
TEST_F(TfprinTest, ABadIdImpressoInAutomaticModeOnlyLogs) {
    Config("[Inicial]\nExecucaoAutomatica=S\nHblAgn=SAG\n[ConfigGeral]\nidImpresso=1x");
    TFPRIN& f = Cria();
    EXPECT_TRUE(dialogs_.messages().empty());
    ASSERT_EQ(f.MemoLogExecucao.lines().count(), 1);
    EXPECT_NE(f.MemoLogExecucao.lines()[0].find("idImpresso=1x"), std::string::npos);
}

TEST_F(TfprinTest, ATimerFiresWhileAMessageBoxIsOpen) {
    TFPRIN& f = Abre();  // idImpresso 0: "Envia Prop." stops at its message
    bool fechadaComACaixaAberta = false;
    // whileOpen runs while the box is open; with PodeContinuarQk false, advancing the loop 20 ms
    // lets a timer end the application before the box is closed.
    dialogs_.whileOpen = [&](const vcl::DialogRecord&) {
        f.PodeContinuarQk = false;
        loop_.advance(vcl::Millis{20});
        fechadaComACaixaAberta = app_->terminated();
    };
    f.EnviaProp1.click();
    ASSERT_EQ(dialogs_.messages().size(), 1u);
    EXPECT_EQ(dialogs_.messages()[0].text, "Impresso nao informado no arquivo ini!");
    EXPECT_EQ(dialogs_.messages()[0].caption, "informação");
    EXPECT_TRUE(fechadaComACaixaAberta);
    EXPECT_FALSE(f.visible());
    EXPECT_EQ(f.FrmOpcoes, nullptr);  // freed at close
    EXPECT_FALSE(f.enviandopropostas);
}

// F10 opens "Envia. Prop." first, then each menu item opens its dialog in click order; dialogs_
// keeps their captions.
TEST_F(TfprinTest, MenuItemsOpenTheirDialogs) {
    Config("[ConfigGeral]\nidImpresso=12");
    TFPRIN& f = Abre();
    bool esperando = false;
    // Records that enviandopropostas was set while FrmProposta was open; it is cleared once it
    // closes.
    dialogs_.onForm("FrmProposta", [&](vcl::Form&) { esperando = f.enviandopropostas; });
    f.userKeyDown(vcl::vk::F10);
    f.MenuItemConexao.userClick();
    f.MenuItemAgendamento.userClick();
    f.MenuItemGeral.userClick();
    f.MenuItemFaixaCodigo.userClick();
    f.MenuItemDifEst.userClick();
    f.MenuItemInvSubst.userClick();
    std::vector<std::string> abertos;
    for (const auto& r : dialogs_.records()) abertos.push_back(r.caption);
    EXPECT_EQ(abertos, (std::vector<std::string>{"Envia. Prop.", "Configura Conexão", "Configuração agendamento",
                                                 "Opções Gerais", "Configurar (Faixa de Codigo)", "Exibe Dif. Est.",
                                                 "Relação prod. InvSubst"}));
    EXPECT_TRUE(esperando);
    EXPECT_FALSE(f.enviandopropostas);
    // Sair ends the application.
    f.Sair1.userClick();
    EXPECT_TRUE(app_->terminated());
}

// ---------------------------------------------------------------- main block

class MainBlockTest : public ShellFixture {};

// The start check adds no message of its own: what failed was said when it failed. The run
// ends with its own status, so a calling script can tell.
TEST_F(MainBlockTest, AManualStartWithoutADatabaseClosesByTheTimerWithAStatusOfItsOwn) {
    // The boxes are matched by these openings only, as their texts go on with the failure's
    // details.
    const std::string oficial = "O Seguinte erro ocorreu: ";
    const std::string contingencia =
        "Não foi possivel abrir o bdcontigencia, qk irá trabalhar sem as funções de bdcontigencia! ";
    struct Caso {
        const char *nome, *oficial, *contingencia, *config;
        std::vector<std::string> mensagens;  // how each box starts
    };
    // An empty name leaves that database unopened; with UsaBdContigencia=N the contingency
    // database is not tried and no box is shown.
    const Caso casos[] = {
        {"nenhum", "", "", "", {oficial, contingencia}},
        {"sem oficial", "", "CONTINGENCIA", "", {oficial}},
        {"sem contingência", "OFICIAL", "", "", {contingencia}},
        {"contingência desligada", "OFICIAL", "CONTINGENCIA", "[Inicial]\nUsaBdContigencia=N", {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        dialogs_.clear();
        Config(c.config);
        Conexao(std::string("NmBdOficial=") + c.oficial + "\nNmBdContigencia=" + c.contingencia);
        // Each case gets its own clock and loop, and ticks tells how far the run moved the clock.
        vcl::ManualClock relogio;
        vcl::EventLoop loop(relogio);  // a loop ends for good once quit
        MainBlock mb{AppHome(home_)};
        std::vector<std::string> log;
        EXPECT_EQ(mb.Run(loop, dialogs_,
                         [&](vcl::Application& a, TFPRIN& f) {
                             // The hook posts a read of the log memo, which finds it empty in each
                             // case.
                             a.loop().post([&] { log = f.MemoLogExecucao.lines().lines(); });
                         }),
                  SaidaInicioInterrompido);
        ASSERT_EQ(dialogs_.messages().size(), c.mensagens.size());
        for (std::size_t i = 0; i < c.mensagens.size(); ++i) {
            // rfind from position 0 returns 0 only when the text starts with the expected opening.
            EXPECT_EQ(dialogs_.messages()[i].text.rfind(c.mensagens[i], 0), 0u) << dialogs_.messages()[i].text;
            EXPECT_EQ(dialogs_.messages()[i].caption, "Validação");
        }
        // log.front is only streamed when the check fails, which means the log is not empty.
        EXPECT_TRUE(log.empty()) << log.front();
        EXPECT_EQ(relogio.ticks(), vcl::Millis{10});  // the first tick of TimerAcesso
    }
    // The start creates Config.ini, the Logs and Sqls folders and sets AplicativoVer, whatever the
    // databases did.
    EXPECT_TRUE(fs::exists(home_ / "Config.ini"));
    EXPECT_TRUE(fs::is_directory(home_ / "Logs"));
    EXPECT_TRUE(fs::is_directory(home_ / "Sqls"));
    EXPECT_EQ(AplicativoVer, "TAL - VEX");
}

TEST_F(MainBlockTest, AStartThatGoesOnEndsWithStatusZero) {
    vcl::ManualClock relogio;
    vcl::EventLoop loop(relogio);
    MainBlock mb{AppHome(home_)};
    // Closing the window right after the start gives status 0 and no boxes.
    EXPECT_EQ(mb.Run(loop, dialogs_, [](vcl::Application& a, TFPRIN& f) { a.loop().post([&f] { f.close(); }); }), 0);
    EXPECT_TRUE(dialogs_.messages().empty());
}

TEST_F(MainBlockTest, AnInvalidCompanyCodeEndsTheStartWithoutConnecting) {
    // The value fails the rule of 1 to 3 digits, and the error quotes it as given.
    const std::string erro =
        "Config.ini: [ConfigGeral] EmpresaDestino inválida: \"x' OR '1'='1\" (use de 1 a 3 dígitos)";
    // Conexao.ini is read first to show it is left unchanged.
    const std::string conexao = LeArquivo(home_ / "Conexao.ini");
    for (const bool automatico : {false, true}) {
        SCOPED_TRACE(automatico ? "automático" : "manual");
        dialogs_.clear();
        Config(std::string("[Inicial]\nHblAgn=SAG\nExecucaoAutomatica=") + (automatico ? "S" : "N") +
               "\n[ConfigGeral]\nEmpresa=002\nEmpresaDestino=x' OR '1'='1");
        vcl::ManualClock relogio;
        vcl::EventLoop loop(relogio);
        MainBlock mb{AppHome(home_)};
        bool conectado = true, agendado = true, podeContinuar = true, conectadoDepois = true;
        std::vector<std::string> erros, log;
        EXPECT_EQ(mb.Run(loop, dialogs_,
                         [&](vcl::Application& a, TFPRIN& f) {
                             // Right after the first show, before TimerAcesso.
                             a.loop().post([&] {
                                 conectado = f.OficialConectado() || f.DatabaseContingencia.Connected();
                                 agendado = f.TimerExecucaoAutomatica.enabled();
                                 podeContinuar = f.PodeContinuarQk;
                                 erros = f.ErrosConfiguracao;
                                 // A later attempt ("Envia Prop.", the scheduler) opens nothing either.
                                 f.FazConecaoBD();
                                 conectadoDepois = f.OficialConectado() || f.DatabaseContingencia.Connected();
                                 log = f.MemoLogExecucao.lines().lines();
                             });
                         }),
                  SaidaInicioInterrompido);
        EXPECT_FALSE(conectado);
        EXPECT_FALSE(conectadoDepois);
        EXPECT_FALSE(agendado);
        EXPECT_FALSE(podeContinuar);
        EXPECT_EQ(erros, std::vector<std::string>{erro});
        EXPECT_EQ(relogio.ticks(), vcl::Millis{10});  // closed by the first tick of TimerAcesso
        const std::string depois = "O Seguinte erro ocorreu: " + erro;
        // In automatic mode there is no box and both lines go to the log; manual mode shows both
        // as boxes and logs only the first.
        if (automatico) {
            EXPECT_TRUE(dialogs_.messages().empty());
            EXPECT_EQ(log, (std::vector<std::string>{erro, depois}));
        } else {
            ASSERT_EQ(dialogs_.messages().size(), 2u);
            EXPECT_EQ(dialogs_.messages()[0].text, erro);
            EXPECT_EQ(dialogs_.messages()[0].caption, "Validação");
            EXPECT_EQ(dialogs_.messages()[1].text, depois);
            EXPECT_EQ(log, std::vector<std::string>{erro});
        }
        // The refused value is not kept as the destination company.
        EXPECT_EQ(SisCodEmpresaDestino, "");
        EXPECT_EQ(LeArquivo(home_ / "Conexao.ini"), conexao);  // never read into a connection
        EXPECT_FALSE(fs::exists(home_ / "odbc.ini"));
    }
}

// The first MainBlock holds the lock on the home, so the second one's Run returns 1 after one
// warning box.
TEST_F(MainBlockTest, ASecondCopyOnTheSameHomeIsRefused) {
    auto primeira = std::make_unique<MainBlock>(AppHome(home_));
    ASSERT_TRUE(primeira->TravaInstancia());
    MainBlock segunda{AppHome(home_)};
    EXPECT_EQ(segunda.Run(loop_, dialogs_), 1);
    ASSERT_EQ(dialogs_.records().size(), 1u);  // no window was created
    EXPECT_EQ(dialogs_.records()[0].text, "Já existe uma instancia do programa aberto!");
    EXPECT_EQ(dialogs_.records()[0].caption, "Validação");
    EXPECT_EQ(dialogs_.records()[0].icon, vcl::MsgIcon::Warning);
    // No Config.ini is written, as the refusal comes before the settings.
    EXPECT_FALSE(fs::exists(home_ / "Config.ini"));
    // Asking again from the holder still succeeds; resetting it lets a third copy take the lock.
    EXPECT_TRUE(primeira->TravaInstancia());  // the first copy keeps its lock
    primeira.reset();
    MainBlock terceira{AppHome(home_)};
    EXPECT_TRUE(terceira.TravaInstancia());
}

// Runs `corpo` in a child process: as the user "nobody" when the tests run as root, so files of
// the test's user are another user's files. Returns the child's exit code and what it wrote.
std::pair<int, std::string> EmOutroProcesso(const std::function<int(int saida)>& corpo, bool outroUsuario) {
    int tubo[2];
    // A pipe that cannot be made gives -1 with "pipe" as its text.
    if (::pipe(tubo) != 0) return {-1, "pipe"};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(tubo[0]);
        // Switching to uid and gid 65534 needs root; otherwise the child runs as the same user.
        const bool comoNinguem = outroUsuario && ::geteuid() == 0;
        // Groups and gid are set before uid, since after setuid the process can no longer change
        // them; 99 marks a failed switch.
        if (comoNinguem && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(99);
        ::_exit(corpo(tubo[1]));
    }
    ::close(tubo[1]);
    std::string texto;
    char buffer[512];
    for (ssize_t n; (n = ::read(tubo[0], buffer, sizeof buffer)) > 0;)
        texto.append(buffer, static_cast<std::size_t>(n));
    ::close(tubo[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child that did not exit normally gives -1.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, texto};
}

// A lock file that cannot be created or opened is said as that, with the path and the reason;
// one that can only be read, or was left by a process that ended, never blocks a start.
TEST_F(MainBlockTest, TheLockFileIsReportedForWhatHappenedToIt) {
    // The home is made readable and traversable by others, so the child running as another user
    // can reach it.
    fs::permissions(home_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);
    const fs::path trava = AppHome(home_).lockFile();
    const auto criaTrava = [&](fs::perms modo) {
        std::ofstream(trava) << "12345\n";  // what an older copy may have left there
        fs::permissions(trava, modo);
    };
    struct Caso {
        const char* nome;
        std::function<fs::path()> prepara;  // the home
        bool outroUsuario;
        bool trava;
        std::string erro;
    };
    const fs::path arquivoComoCasa = home_ / "casa";
    // A folder at the lock path gives EISDIR, a home that is a file gives ENOTDIR, and another
    // user's closed lock gives EACCES; a readable lock of another user and one left by an ended
    // process both take the lock.
    const Caso casos[] = {
        {"uma pasta no lugar", [&] { fs::create_directory(trava); return home_; }, false, false,
         "Não foi possível criar ou abrir o arquivo de trava " + trava.string() + ": " + std::strerror(EISDIR)},
        {"a casa é um arquivo", [&] { std::ofstream(arquivoComoCasa) << "x"; return arquivoComoCasa; }, false, false,
         "Não foi possível criar ou abrir o arquivo de trava " + (arquivoComoCasa / ".talvexfc.lock").string() +
             ": " + std::strerror(ENOTDIR)},
        {"de outro usuário, fechado", [&] { criaTrava(fs::perms::none); return home_; }, true, false,
         "Não foi possível criar ou abrir o arquivo de trava " + trava.string() + ": " + std::strerror(EACCES)},
        {"de outro usuário, legível",
         [&] {
             criaTrava(fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
             return home_;
         },
         true, true, ""},
        {"deixado por um processo que terminou",
         [&] {
             criaTrava(fs::perms::owner_read | fs::perms::owner_write);
             // A child takes the lock and exits without releasing it; the case then checks that
             // this lock does not block.
             const auto [codigo, texto] = EmOutroProcesso(
                 [&](int) {
                     MainBlock* deixado = new MainBlock{AppHome(home_)};  // never released: the process just ends
                     return deixado->TravaInstancia() ? 0 : 1;
                 },
                 false);
             EXPECT_EQ(codigo, 0) << texto;
             return home_;
         },
         false, true, ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        fs::remove_all(trava);
        fs::remove_all(arquivoComoCasa);
        // prepara builds the case's state and returns the home to use.
        const fs::path casa = c.prepara();
        const auto [codigo, erro] = EmOutroProcesso(
            [&](int saida) {
                MainBlock mb{AppHome(casa)};
                const bool travou = mb.TravaInstancia();
                const std::string& texto = mb.ErroTrava();
                if (!texto.empty() && ::write(saida, texto.data(), texto.size()) < 0) return 98;
                return travou ? 0 : 1;
            },
            c.outroUsuario);
        EXPECT_EQ(codigo, c.trava ? 0 : 1);
        EXPECT_EQ(erro, c.erro);
    }
    // Through the start: the box says what happened, and no window is made.
    fs::remove_all(trava);
    // A folder at the lock path again: Run returns SaidaOutraInstancia and shows the first case's
    // text with the error icon, not the warning icon of a held lock.
    fs::create_directory(trava);
    MainBlock mb{AppHome(home_)};
    EXPECT_EQ(mb.Run(loop_, dialogs_), SaidaOutraInstancia);
    ASSERT_EQ(dialogs_.records().size(), 1u);
    EXPECT_EQ(dialogs_.records()[0].text, casos[0].erro);
    EXPECT_EQ(dialogs_.records()[0].caption, "Validação");
    EXPECT_EQ(dialogs_.records()[0].icon, vcl::MsgIcon::Error);
    EXPECT_FALSE(fs::exists(home_ / "Config.ini"));
}

TEST_F(MainBlockTest, TheUtilityUnitsMessagesGoThroughTheDialogService) {
    Config("[Inicial]\nUsaBdContigencia=N");  // no contingency database: the start ends by itself
    MainBlock mb{AppHome(home_)};
    // A message raised through ShowMessageHook while the window lives goes to dialogs_, with the
    // empty caption given as "Aviso".
    mb.Run(loop_, dialogs_, [](vcl::Application&, TFPRIN&) {
        ShowMessageHook("CNPJ inválido", "", talvex::MsgIcon::Warning);
    });
    ASSERT_EQ(dialogs_.messages().size(), 1u);
    EXPECT_EQ(dialogs_.messages()[0].text, "CNPJ inválido");
    EXPECT_EQ(dialogs_.messages()[0].caption, "Aviso");
    EXPECT_EQ(dialogs_.messages()[0].icon, vcl::MsgIcon::Warning);
    ShowMessageHook("depois do fim", "", talvex::MsgIcon::Warning);  // unplugged with the window
    EXPECT_EQ(dialogs_.messages().size(), 1u);
}

}  // namespace
