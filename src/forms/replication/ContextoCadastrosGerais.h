#pragma once
// What the general registers read besides the copy context: the settings and schema flags of the
// run (copied when it starts) and the controls of the tab "Cadastros". The main window builds
// one for each run; tests build one from real controls.
#include <string>

#include "forms/transfer/ContextoCopia.h"
#include "platform/vcl/Controls.h"

namespace talvex::replication {

struct AjustesCadastrosGerais {
    bool IgnorarUsuarioAcesso = false;
    bool IgnorarSomenteAcesso = false;
    bool IgnorarAtualizacaoCadGerais = false;
    bool IgnorarComissionado = false;
    bool UtilizaRegraicms = false;
    bool NaoAtualizarRegraIcmsProd = false;
    bool forcacondicaopagamento = false;
    std::string forcaregracomercial;  // "S" or "N"
    bool UsaLInha = false;
    std::string TipoProcessamento;  // "OA" on the schedule
    bool ExisteRegiao = false;      // TBGERCIDADEREGIAO exists
    std::string ScriptBd;           // official script version, six digits
};

struct ContextoCadastrosGerais {
    transfer::ContextoCopia copia;
    AjustesCadastrosGerais ajustes;

    vcl::CheckBox& CheckBoxNBMNCM;        // "Replicar NBM NCM?"
    vcl::CheckBox& CheckBoxAtualizaNCM;   // "Atualizar NBM NCM?"
    vcl::CheckBox& CheckBoxInfoContabil;  // "Replica Infomação Contabil?"
    vcl::Label& LabelInfoCad;
    vcl::ProgressBar& ProgressBarRepCad;
};

}  // namespace talvex::replication
