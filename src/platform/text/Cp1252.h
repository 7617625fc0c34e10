#pragma once
// Windows-1252, the code page of the files the system shares with the original platform.
// The program works in UTF-8; files on disk stay in Windows-1252.
#include <string>
#include <string_view>

namespace talvex::text {

// Every byte has a character: 0x80-0x9F follow the Windows table (0x80 is "€", 0x93 "“"), the five
// bytes the table leaves free (0x81, 0x8D, 0x8F, 0x90, 0x9D) become the control characters of the
// same number, so reading and writing back gives the same bytes.
std::string Cp1252ToUtf8(std::string_view bytes);
// Whether the byte is a character of Windows-1252: all but the five the table leaves free.
constexpr bool IsDefinedCp1252(unsigned char b) {
    return b != 0x81 && b != 0x8D && b != 0x8F && b != 0x90 && b != 0x9D;
}
// A character Windows-1252 cannot hold, or a byte that is not valid UTF-8, becomes "?".
std::string Utf8ToCp1252(std::string_view utf8);

}  // namespace talvex::text
