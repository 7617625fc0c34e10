#pragma once
// Texts as lists of lines, as the original's string lists split them.
#include <string>
#include <string_view>
#include <vector>

namespace talvex::text {

// Splits at CR LF, CR or LF; a last line break adds no empty line.
std::vector<std::string> SplitLines(std::string_view text);

// The text fit for one line of a log: its control characters written out (a line feed as \n, a
// carriage return as \r, a tab as \t, any other as \x and two hex digits), so that a file name
// holding a line break never splits its line in two.
std::string VisibleControls(std::string_view text);

}  // namespace talvex::text
