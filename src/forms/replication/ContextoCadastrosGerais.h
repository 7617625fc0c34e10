#pragma once
// What the general registers list reads besides the copy context: the settings, the schema
// flags, the run state and the controls of the tab "Cadastros". The main window builds one from
// its own members; tests build one from real controls. Held by reference like ContextoCopia.
#include <map>
#include <string>

#include "forms/settings/ConfigIni.h"
#include "forms/transfer/ContextoCopia.h"
#include "platform/vcl/Controls.h"

namespace talvex::replication {

struct ContextoCadastrosGerais {
    transfer::ContextoCopia& copia;

    const ConfiguracaoInicial& config;  // IgnorarUsuarioAcesso, IgnorarComissionado, forcaregracomercial...
    const bool& UsaLInha;
    const std::string& TipoProcessamento;  // "OA" on the schedule
    const bool& ExisteRegiao;              // TBGERCIDADEREGIAO exists
    const std::string& ScriptBd;           // official script version, six digits

    vcl::CheckBox& CheckBoxNBMNCM;        // "Replicar NBM NCM?"
    vcl::CheckBox& CheckBoxAtualizaNCM;   // "Atualizar NBM NCM?"
    vcl::CheckBox& CheckBoxInfoContabil;  // "Replica Infomação Contabil?"
    vcl::Label& LabelInfoCad;
    vcl::ProgressBar& ProgressBarRepCad;

    // When set, the rows each copied table gained in the contingency database are added here
    // (upper-case table name), over every pass and company run with this context.
    std::map<std::string, long long>* LinhasCopiadas = nullptr;
};

}  // namespace talvex::replication
