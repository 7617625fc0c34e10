#pragma once
// What the stock-entry copy reads besides the copies it calls: its settings (copied when the run
// starts), the period edits and the progress bar of the movement tab, and the memo its own lines
// go to. The supplier, product and supplier-product copies, the prefix filter and the progress of
// the tab "Cadastros" come with the supplier-product context.
#include <string>

#include "forms/replication/ForProd.h"
#include "platform/vcl/Controls.h"

namespace talvex::transfer {

struct AjustesEntrada {
    bool IgnorarEntradaESF = false;     // every open entry, whatever its nature of operation
    std::string CstPadraoEnt = "000";   // tax situation of an item that has none
    bool Automatico = false;            // on the schedule: no box waits for an operator
};

struct ContextoEntrada {
    replication::ContextoForProd forProd;
    AjustesEntrada ajustes;
    vcl::Edit& EditInicio;  // the period, "dd/mm/yyyy"
    vcl::Edit& EditFim;
    vcl::ProgressBar& ProgressBarUni;  // the movement tab's; entries kept open go there
    vcl::Memo& MemoLog;
};

}  // namespace talvex::transfer
