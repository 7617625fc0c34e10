#pragma once
// UTF-8 as the program's own text, and the other Unicode forms files may come in.
#include <optional>
#include <string>
#include <string_view>

namespace talvex::text {

// Every byte sequence is well formed (no overlong forms, no surrogates, nothing past U+10FFFF).
bool IsValidUtf8(std::string_view bytes);

// Valid UTF-8 holding a character beyond ASCII: a text saved in UTF-8 without its byte-order mark.
// A Windows-1252 text with any byte beyond ASCII is practically never valid UTF-8.
bool IsUtf8BeyondAscii(std::string_view bytes);

// UTF-16 without its byte-order mark; nothing when the byte count is odd or a surrogate is unpaired.
std::optional<std::string> Utf16ToUtf8(std::string_view bytes, bool bigEndian);
// UTF-16 without a byte-order mark; a byte that is not valid UTF-8 becomes U+FFFD.
std::string Utf8ToUtf16(std::string_view utf8, bool bigEndian);

// One code point per character; a byte that is not valid UTF-8 becomes U+FFFD.
std::u32string Utf8ToUtf32(std::string_view utf8);
std::string Utf32ToUtf8(std::u32string_view text);

// The UTF-8 form of one code point, appended.
void AppendUtf8(std::string& out, char32_t cp);

// Decodes one UTF-8 sequence at s[i]; its length, or 0 when it is not valid.
std::size_t DecodeUtf8(std::string_view s, std::size_t i, char32_t& cp);

}  // namespace talvex::text
