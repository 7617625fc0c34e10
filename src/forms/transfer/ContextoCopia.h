#pragma once
// What a copier works with: the two databases, the main window's query components and controls,
// and the settings it reads, copied when the run starts. A copier reads company codes and
// settings only from here, never from process globals, so a run sees one company from start to
// end. The main window builds one for each run; tests build one from real components.
#include <functional>
#include <string>

#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Dialogs.h"

namespace talvex::transfer {

// The settings of one run.
struct AjustesCopia {
    bool DesabilitarTrigger = true;
    std::string SisUsuarioBD;          // database user named in the trigger switch (an identifier)
    std::string DirSql;                // the folder Sqls
    std::string SisCodEmpresa;         // source company (3 digits)
    std::string SisCodEmpresaDestino;  // company written into the destination rows
    bool CopiarObservacaoPedido = true;
};

struct ContextoCopia {
    db::Database& DatabaseBDQuorvel;     // official
    db::Database& DatabaseContingencia;  // contingency

    db::Query& QueryPesquisa;       // official: catalogue, users source
    db::Query& QueryTrabalho;       // official: counts and source rows
    db::Query& QueryContingencia;   // contingency: probes, watermark, batches
    db::Query& QueryContingencia2;  // contingency: update statements

    vcl::ProgressBar& ProgressBarSec;
    vcl::CheckBox& CheckBoxAtualizaCadGerais;  // "Atualiza Cadastros Gerais?"
    vcl::Memo& MemoLogExecucao;                // run log
    vcl::Dialogs& Dialogos;

    AjustesCopia ajustes;

    // The connection probe: true for the contingency database, false for the official one.
    std::function<void(bool BdContigencia)> MudaRegistro;
    // Lets the window breathe between rows.
    std::function<void()> ProcessMessages;

    void probe(bool contingencia) const {
        if (MudaRegistro) MudaRegistro(contingencia);
    }
    void pump() const {
        if (ProcessMessages) ProcessMessages();
    }
};

}  // namespace talvex::transfer
