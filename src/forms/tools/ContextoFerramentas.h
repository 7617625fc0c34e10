#pragma once
// What the tool dialogs of the main menu work on: the window's databases and query components, the
// dialog service and the company codes of the moment they open.
#include <functional>
#include <string>

#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/vcl/Dialogs.h"

namespace talvex::tools {

struct ContextoFerramentas {
    db::Database& DatabaseContingencia;
    db::Query& QueryPesquisa;      // official database
    db::Query& QueryTrabalho;      // official database
    db::Query& QueryContingencia;  // contingency database
    vcl::Dialogs& Dialogos;
    std::string SisCodEmpresa;         // the official side's company
    std::string SisCodEmpresaDestino;  // the contingency side's company
    std::function<void()> repinta = [] {};  // lets the window paint during a long pass
};

}  // namespace talvex::tools
