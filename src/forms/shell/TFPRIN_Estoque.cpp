// The period edits of the group "Mov Ent".
#include "forms/shell/TFPRIN.h"
#include "forms/tools/baixas/BaixaManual.h"

namespace talvex {

// The same date rule as the write-off periods.
void TFPRIN::EditDtEntEnter(vcl::Edit& edit) { tools::DataPeriodoEnter(edit); }

void TFPRIN::EditDtEntExit(vcl::Edit& edit) { tools::DataPeriodoExit(edit, Dialogos()); }

}  // namespace talvex
