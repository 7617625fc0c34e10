#pragma once
// The date edits of the periods every tab and dialog asks for.
#include "platform/vcl/Controls.h"
#include "platform/vcl/Dialogs.h"

namespace talvex::tools {

// The date edits of the periods: entering leaves the digits, selected whole; leaving masks them as a date
// and refuses one that is not ("Data Inválida" with `icone`, the focus back on the edit). True: the
// edit holds a valid date.
void DataPeriodoEnter(vcl::Edit& e);
bool DataPeriodoExit(vcl::Edit& e, vcl::Dialogs& dialogos, vcl::MsgIcon icone = vcl::MsgIcon::Error);
// Leaving the start of a period: the rule above; a valid start with no end puts today's date there.
void DataInicioPeriodoExit(vcl::Edit& inicio, vcl::Edit& fim, vcl::Dialogs& dialogos);

}  // namespace talvex::tools
