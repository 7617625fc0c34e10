// Connections of the main window: Conexao.ini into the connection dialog, the data-source
// entries, the two database components and their queries, the connection probe and the
// keep-alive of manual mode.
#include <filesystem>
#include <stdexcept>
#include <utility>

#include "forms/settings/Validacao.h"
#include "forms/shell/conexao/CredenciaisBD.h"
#include "forms/shell/conexao/FonteDadosODBC.h"
#include "forms/shell/conexao/TFrmConexao.h"
#include "forms/shell/principal/TFPRIN.h"
#include "framework/UniUteis.h"
#include "platform/vcl/Application.h"

namespace talvex {

namespace {
constexpr const char* MensagemSemConexao = "Sistema sem configuração de conexão com o banco de dados!";
constexpr const char* PrefixoErro = "O Seguinte erro ocorreu: ";
constexpr const char* MensagemSemContingencia =
    "Não foi possivel abrir o bdcontigencia, qk irá trabalhar sem as funções de bdcontigencia! "
    "O seguinte erro ocorreu : ";
}  // namespace

std::vector<db::Query*> TFPRIN::QueriesOficial() {
    return {&QueryTrabalho, &QueryTrabalhoProduto, &QueryPesquisa, &QueryInatividade, &QueryCor, &QueryCliente, &QueryForProd, &QueryPrecoOF};
}

std::vector<db::Query*> TFPRIN::QueriesContingencia() {
    return {&QueryContingencia, &QueryContingencia2, &QueryInatividadeCont, &QueryPesquisaCont, &QueryForProdCont, &QueryPrecoFC};
}

void TFPRIN::FechaBancos() {
    DatabaseBDQuorvel.Close();
    DatabaseContingencia.Close();
}

// A connection step failed: a run-log line and the name cleared in an automatic run; by hand
// a box, the name kept.
void TFPRIN::FalhaConexao(const std::string& mensagem, std::string& nomeALimpar) {
    conexaoFalhou_ = true;
    const std::string texto = PrefixoErro + mensagem;
    if (Automatico()) {
        MemoLogExecucao.lines().add(texto);
        nomeALimpar.clear();
    } else {
        Dialogos().messageBox(texto, "Validação", vcl::MsgIcon::Information);
    }
}

void TFPRIN::FazConecaoBD() {
    if (!FrmConexao) throw std::logic_error("FazConecaoBD sem o diálogo de conexão");
    conexaoFalhou_ = false;
    if (!ErrosConfiguracao.empty()) {
        std::string nenhum;
        FalhaConexao(ErrosConfiguracao.front(), nenhum);
        return;
    }
    TFrmConexao& conexao = *FrmConexao;
    // 1. The file, or the operator through the dialog.
    if (!std::filesystem::exists(conexao.Arquivo())) {
        conexao.showModal();
        if (!conexao.PodeContinuar) {
            Dialogos().messageBox(MensagemSemConexao, "Validação", vcl::MsgIcon::Information);
            // On its schedule nobody answered the dialog: the run stops, the schedule goes on.
            if (Automatico()) return;
            if (vcl::Application* app = vcl::Application::current()) app->terminate();
            return;
        }
    } else {
        try {
            conexao.LeArquivo();
        } catch (const ConexaoInvalida& e) {
            RecusaConexao(e.what());
            return;
        }
    }
    // The names become file names and odbc.ini values: checked before either is written.
    for (auto [chave, edit] : {std::pair{ChaveConexao::NmBdOficial, &conexao.EditNmBancoOficial},
                               std::pair{ChaveConexao::NmBdContigencia, &conexao.EditNmBdContigencia},
                               std::pair{ChaveConexao::NmBdUnificado, &conexao.EditBdUnificado}}) {
        if (auto erro = ErroNomeBanco(conexao.Arquivo().filename().string(), chave, edit->text())) {
            RecusaConexao(*erro);
            return;
        }
    }
    // 2.
    SisBd = conexao.EditNmBancoOficial.text();
    SisBdSecundario = conexao.EditNmBdContigencia.text();
    SisBdUnificado = conexao.EditBdUnificado.text();
    // 3. "OK" by program: the file is written again, whole.
    conexao.BitBtn1Click();
    // 4.
    if (Configuracao.UsarSenhaPadraoBD) {
        SisSenhaBD = SenhaPadraoBD;
        SisUsuarioBD = UsuarioPadraoBD;
    } else {
        SisUsuarioBD = conexao.EditUsuario.text();
        SisSenhaBD = conexao.EditSenha.text();
    }
    // The user is pasted into the trigger switch's SQL, so it must be a plain identifier.
    if (!SisUsuarioBD.empty() && !IdentificadorBD(SisUsuarioBD)) {
        const std::string erro = "Conexao.ini: UsuarioBD inválido: \"" + SisUsuarioBD +
                                 "\" (use letras sem acento, dígitos, _, @, # ou $, começando por letra ou _, até " +
                                 std::to_string(MaximoIdentificadorBD) + " caracteres)";
        RecusaConexao(erro);
        return;
    }
    // 5, 6.
    const bool oficialAberto = ConectaOficial();
    ConectaContingencia();
    // The failure was just reported; the keep-alive says nothing more until it comes back.
    quedaOficialAvisada_ = !oficialAberto;
    quedaContingenciaAvisada_ = false;
    // 7, 8. Without the official database its probes are skipped, not failed a second time.
    try {
        SondaOficial(oficialAberto);
        if (!SisBdSecundario.empty()) SondaContingencia();
    } catch (const std::exception& e) {
        std::string nenhum;
        FalhaConexao(e.what(), nenhum);
    }
}

void TFPRIN::RecusaConexao(const std::string& erro) {
    SisUsuarioBD.clear();
    // Without the previous login either: the keep-alive must not open them again.
    for (db::Database* banco : {&DatabaseBDQuorvel, &DatabaseContingencia}) {
        banco->Close();
        banco->DatabaseName.clear();
        banco->Params.clear();
    }
    quedaOficialAvisada_ = quedaContingenciaAvisada_ = true;
    // Neither name is usable: a manual start stops at its check instead of going on unconnected.
    SisBd.clear();
    SisBdSecundario.clear();
    std::string nenhum;
    FalhaConexao(erro, nenhum);
}

bool TFPRIN::ConectaOficial() {
    TFrmConexao& conexao = *FrmConexao;
    db::Database& banco = DatabaseBDQuorvel;
    try {
        // A new connection takes the settings read now.
        banco.Close();
        banco.LoginPrompt = false;
        banco.AliasName = AliasOficial(Configuracao.UsarOdbcPadrao, conexao.ComboBoxVersao.itemIndex(), banco.AliasName);
        banco.DatabaseName = SisBd;
        if (SisUsuarioBD.empty()) {
            banco.Params = ParametrosBanco(std::string(UsuarioReservaBD), std::string(SenhaReservaBD));
            SisUsuarioBD = UsuarioReservaBD;
        } else {
            banco.Params = ParametrosBanco(SisUsuarioBD, SisSenhaBD);
        }
        if (!Configuracao.ForcaConfiguracaoODBC) {
            odbcini::OdbcDataSources fontes = FontesDoUsuario();
            GravaFonteDados(fontes, banco.AliasName,
                            ValoresOficial(banco.AliasName, SisBd, conexao.CheckBoxTipoBDOficial.checked(),
                                           conexao.EditIpBdOficial.text()));
        }
        banco.Open();
        for (db::Query* q : QueriesOficial()) q->DatabaseName = banco.DatabaseName;
        return true;
    } catch (const std::exception& e) {
        FalhaConexao(e.what(), SisBd);
        return false;
    }
}

void TFPRIN::ConectaContingencia() {
    db::Database& banco = DatabaseContingencia;
    banco.Close();
    if (ConfigIni && LeChave(*ConfigIni, chaves::UsaBdContigencia) != "S") {
        SisBdSecundario.clear();
        return;
    }
    TFrmConexao& conexao = *FrmConexao;
    try {
        banco.LoginPrompt = false;
        banco.AliasName = AliasContingencia(Configuracao.UsarOdbcPadrao, conexao.ComboBoxVersao.itemIndex(), banco.AliasName);
        banco.DatabaseName = SisBdSecundario;
        banco.Params = SisSenhaBD.empty()
                           ? ParametrosBanco(std::string(UsuarioReservaBD), std::string(SenhaReservaBD))
                           : ParametrosBanco(SisUsuarioBD, SisSenhaBD);
        if (!Configuracao.ForcaConfiguracaoODBC) {
            odbcini::OdbcDataSources fontes = FontesDoUsuario();
            GravaFonteDados(fontes, banco.AliasName,
                            ValoresContingencia(banco.AliasName, SisBdSecundario,
                                                conexao.CheckBoxTipoBDContigencia.checked(),
                                                conexao.EditIpBdContigencia.text()));
        }
    } catch (const std::exception& e) {
        FalhaConexao(e.what(), SisBdSecundario);
    }
    // Tried all the same.
    try {
        banco.Open();
        for (db::Query* q : QueriesContingencia()) q->DatabaseName = SisBdSecundario;
    } catch (const std::exception& e) {
        // One line that names the database, whatever the driver's text says.
        std::string erro = e.what();
        if (!SisBdSecundario.empty() && erro.find(SisBdSecundario) == std::string::npos)
            erro = SisBdSecundario + ": " + erro;
        Dialogos().messageBox(MensagemSemContingencia + erro, "Validação", vcl::MsgIcon::Information);
        conexaoFalhou_ = true;
        SisBdSecundario.clear();
        return;
    }
    ReligaTriggersDesligados(QueryContingencia, SisBdSecundario);
}

void TFPRIN::MudaRegistro(bool BdContigencia) {
    db::Database& banco = BdContigencia && !SisBdSecundario.empty() ? DatabaseContingencia : DatabaseBDQuorvel;
    {
        db::Query valida("QueryValida");
        valida.DatabaseName = banco.DatabaseName;
        valida.SQL().Add("select 'Valida' as Validacao ");
        try {
            valida.Open();
            return;
        } catch (const std::exception&) {
            // Swallowed: the connection is opened again below.
        }
    }
    // Queries still open on the old connection fail with a clear error from here on.
    banco.Close();
    banco.Open();
}

void TFPRIN::Mantem(bool& avisado, bool& falhou, const std::function<void()>& passo) {
    try {
        passo();
    } catch (...) {
        if (falhou) return;  // one report per connection and tick
        falhou = true;
        if (avisado) return;
        avisado = true;
        if (vcl::Application* app = vcl::Application::current())
            app->handleException(std::current_exception());
    }
}

void TFPRIN::TimerInatividadeTimer() {
    // In an automatic run the scheduler connects and disconnects around each run.
    if (Automatico()) return;
    auto reabre = [](db::Query& q) {
        q.Reset();
        q.SQL().Add("SELECT * FROM DBA.TBGEREMPRESA");
        q.Open();
    };
    const bool temContingencia = !SisBdSecundario.empty();
    // An outage ends only when every step of its connection went through in one tick, so a
    // connection that reopens but keeps failing its query is not reported anew every tick.
    bool falhaOficial = false, falhaContingencia = false;
    Mantem(temContingencia ? quedaContingenciaAvisada_ : quedaOficialAvisada_,
           temContingencia ? falhaContingencia : falhaOficial, [this] { MudaRegistro(true); });
    Mantem(quedaOficialAvisada_, falhaOficial, [&] {
        MudaRegistro(false);
        reabre(QueryInatividade);
    });
    if (temContingencia) Mantem(quedaContingenciaAvisada_, falhaContingencia, [&] { reabre(QueryInatividadeCont); });
    if (!falhaOficial) quedaOficialAvisada_ = false;
    if (!falhaContingencia) quedaContingenciaAvisada_ = false;
}

}  // namespace talvex
