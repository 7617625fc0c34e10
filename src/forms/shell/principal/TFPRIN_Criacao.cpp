// Creation of the main window: folders, settings, mode, the settings dialogs, connections.
#include <filesystem>

#include "forms/shell/TFrmOpcoes.h"
#include "forms/shell/agendamento/TFrmAgendamento.h"
#include "forms/shell/conexao/TFrmConexao.h"
#include "forms/shell/principal/TFPRIN.h"
#include "framework/UniUteis.h"
#include "platform/vcl/Application.h"

namespace talvex {

void TFPRIN::Passo(const std::function<void()>& passo) {
    try {
        passo();
    } catch (...) {
        // A failed step is reported and creation goes on, so the window never lacks its dialogs.
        if (vcl::Application* app = vcl::Application::current())
            app->handleException(std::current_exception());
        else
            throw;
    }
}

void TFPRIN::FormCreate() {
    Passo([this] {
        PodeContinuarQk = true;
        MascaraNumerica = ",0.00;-,0.00";
        StringList = std::make_unique<vcl::Strings>();
    });
    Passo([this] {
        std::filesystem::create_directories(home_.logs());
        std::filesystem::create_directories(home_.sqls());
        DirSql = home_.sqls().string();
    });
    Passo([this] {
        ConfigIni = std::make_unique<ini::IniFile>(home_.configIni());
        Configuracao.aposSomentePropostaSequenciaOrigem = [this] {
            EnviaProp1.setVisible(true);
            MenuECF.setVisible(true);
            MenuMFD.setVisible(false);
        };
        // A value that does not convert falls back; the key and the value are said once.
        std::string problema;
        try {
            LeConfiguracao(*ConfigIni, Configuracao, [&problema](const std::string& linha) {
                if (problema.empty()) problema = linha;
            });
        } catch (const ConfiguracaoInvalida& e) {
            ErrosConfiguracao = e.Erros();
            PodeContinuarQk = false;
        }
        AplicaLeitura();
        if (!problema.empty() || !ErrosConfiguracao.empty()) {
            // The mode is known only once the whole file is read.
            TipoProcessamento = Configuracao.ExecucaoAutomatica ? "OA" : "OF";
            if (!problema.empty()) Avisa(problema);
            for (const std::string& erro : ErrosConfiguracao) Avisa(erro);
        }
    });
    Passo([this] { TipoProcessamento = Configuracao.ExecucaoAutomatica ? "OA" : "OF"; });
    Passo([this] {
        FrmConexao = &adopt(std::make_unique<TFrmConexao>(home_.conexaoIni()));
        if (ConfigIni) FrmAgendamento = &adopt(std::make_unique<TFrmAgendamento>(Configuracao, *ConfigIni, dialogos_));
        FrmOpcoes = &adopt(std::make_unique<TFrmOpcoes>(Configuracao, CheckBoxReplicarAlm, ConfigIni.get(), dialogos_));
    });
    Passo([this] {
        if (!Automatico() && ErrosConfiguracao.empty()) {
            FazConecaoBD();
            ConexaoDoInicioFalhou = ConexaoFalhou();
        }
    });
    Passo([this] { CheckBoxTodasasEmpresasClick(); });
}

// The controls, globals and company fields the reading of Config.ini sets.
void TFPRIN::AplicaLeitura() {
    const ConfiguracaoInicial& c = Configuracao;
    talvex::SisUsuario = c.SisUsuario;
    talvex::SisCodEmpresaDestino = c.EmpresaDestino;
    SisEmpresaDestino = c.EmpresaDestino;
    // Ticked before the company is filled in, as the file is read: its click rule empties the
    // edit, and the connection's probes must read the company. The last step of the creation
    // empties it.
    CheckBoxTodasasEmpresas.setChecked(c.TodasAsEmpresasMarcado);
    XTEditEmpresa.setText(c.EmpresaTexto);
    CheckBoxGerarArquivo.setChecked(c.CheckBoxGerarArquivoMarcado);
    CheckBoxGerarArquivo.setVisible(c.CheckBoxGerarArquivoVisivel);
    ButtonLerPrecoArq.setVisible(c.BotaoLerPrecoVisivel);
    GroupBoxMovEntCad.setVisible(c.GroupBoxMovEntVisivel);
    CheckBoxAlterarDescFisc.setVisible(c.CheckBoxAlterarDescFiscVisivel);
    CheckBoxReplicarAlm.setVisible(c.CheckBoxReplicarAlmVisivel);
    CheckBoxReplicarGrade.setVisible(c.CheckBoxReplicarGradeVisivel);
}

}  // namespace talvex
