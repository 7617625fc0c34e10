#pragma once
// A text file as the original saved its string lists: Windows-1252 on disk. It replaces an earlier
// file of the same name only when written whole (a file beside it, renamed over it); a failure
// leaves the earlier file as it was and nothing beside it.
#include <filesystem>
#include <string_view>

namespace talvex::text {

// `utf8`: the whole text, line ends included. std::runtime_error naming the file when it cannot be
// written.
void GravaTextoAnsi(const std::filesystem::path& arquivo, std::string_view utf8);

}  // namespace talvex::text
