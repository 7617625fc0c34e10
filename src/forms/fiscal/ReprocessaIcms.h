#pragma once
// ICMS reprocessing: the rate, base and value of every item of a period's sales and the ICMS totals
// of their orders recomputed in the contingency database by its procedure dba.REPROCESSAICMS,
// created there when missing and run once per company.
#include <functional>
#include <string>
#include <vector>

#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Dialogs.h"

namespace talvex::tools {

struct ContextoReprocessaIcms {
    db::Query& QueryTrabalho;  // official: the companies it holds
    db::Query& QueryContingencia;
    db::Database& DatabaseContingencia;
    vcl::Edit& XTEditEmpresa;
    vcl::CheckBox& CheckBoxTodasasEmpresas;
    vcl::Edit& EditInicio;
    vcl::Edit& EditFim;
    vcl::Label& LabelInfoEmpresa;
    vcl::ProgressBar& ProgressBarEmp;
    vcl::ProgressBar& ProgressBarUni;
    vcl::Dialogs& Dialogos;
    bool DesabilitarTrigger = true;
    std::string SisUsuarioBD;
    std::function<void()> reconecta = [] {};  // both databases closed and opened again
    std::function<void()> respira = [] {};
    // The company being processed (three digits): the window's and the process's codes; with every
    // company also the destination's.
    std::function<void(const std::string& codigo, bool todas)> poeEmpresa = [](const std::string&, bool) {};
};

// The run: one company (XTEditEmpresa) or, with "Todas as empresas?", every company of the official
// database in code order. A failure ends it with one box ("Ocorreu erro ao reprocessar ICMS: ...");
// the companies done before keep their results, the failing one is left as it was. True when every
// company ran.
bool ReprocessaICMS(ContextoReprocessaIcms& c);

// The creation statement of dba.REPROCESSAICMS, one line per element.
const std::vector<std::string>& ProcedimentoReprocessaIcms();

}  // namespace talvex::tools
