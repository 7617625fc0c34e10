// The period edits of the group "Mov Ent".
#include "forms/comum/CamposDePeriodo.h"
#include "forms/shell/principal/TFPRIN.h"

namespace talvex {

// The same date rule as the write-off periods.
void TFPRIN::EditDtEntEnter(vcl::Edit& edit) { tools::DataPeriodoEnter(edit); }

void TFPRIN::EditDtEntExit(vcl::Edit& edit) { tools::DataPeriodoExit(edit, Dialogos()); }

}  // namespace talvex
