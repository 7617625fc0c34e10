#pragma once
// The next cash-book entry code of a company, cash and day.
#include <string>

#include "platform/db/Query.h"
#include "platform/rtl/DateTime.h"

namespace talvex::transfer {

// The business database's procedure gives the code; a code already booked for that company, day
// and cash is never given again. Five digits. A failure of the procedure reaches the caller with
// the database's text.
std::string NovoCodigoCxaLancto(db::Query& q, const std::string& Empresa, const std::string& Caixa, rtl::TDateTime Data);

}  // namespace talvex::transfer
