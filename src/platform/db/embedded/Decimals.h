#pragma once
// Decimal digits as a NUMERIC column keeps them: SQLite's double holds about 15 of them.
#include <string>
#include <string_view>

namespace talvex::db::embedded {

// A plain decimal text ("-12.5", "+007", ".5") rounded half away from zero to `scale` decimals
// ("-12.50"); false for anything else, exponents included.
bool decimalDigits(std::string_view text, int scale, std::string& out);
int significantDigits(std::string_view digits);
// x as the decimal it stands for (its first 15 significant digits, or its shortest text when the
// scale reaches beyond them) rounded half away from zero to `scale` decimals.
double roundedDecimal(double x, int scale);
// x rounded half away from zero to n decimals (ROUND): a double that lies near a half is rounded as
// the decimal it stands for.
double roundTo(double x, int n);

}  // namespace talvex::db::embedded
