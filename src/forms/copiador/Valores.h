#pragma once
// A source field written as a literal by the rules the copiers' own statements use.
#include <string>
#include <string_view>

#include "platform/db/Query.h"

namespace talvex::copiador {

// The field's text in apostrophes; an empty (or null) text is NULL.
std::string TextoOuNulo(const db::Field& f);
// The field's text in apostrophes; an empty text stays empty, a null one NULL.
std::string Citado(const db::Field& f);
// A number with a point; a null one is 0. Digits a double would not keep stay digits.
std::string NumeroOuZero(const db::Field& f);
// A date or time stamp; a null one is NULL.
std::string DataOuNulo(const db::Field& f);


}  // namespace talvex::copiador
