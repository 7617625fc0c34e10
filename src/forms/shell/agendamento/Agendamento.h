#pragma once
// The schedule of the automatic run as a rule of the clock: whether a run is due at a moment.
#include <string>

#include "platform/rtl/DateTime.h"

namespace talvex {

// By the four schedule types of Config.ini: "M" every few minutes, "1" once a day at an hour and
// minute (not again on the day of `dataExecucao`, "dd/mm/yyyy"), "H" every few hours, any other
// continuous. A type "1" hour or minute that is no number throws the conversion error.
bool AgendamentoDevido(const std::string& tipo, const std::string& hora, const std::string& minuto,
                       const std::string& dataExecucao, rtl::TDateTime agora);

}  // namespace talvex
