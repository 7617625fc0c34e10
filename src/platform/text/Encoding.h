#pragma once
// How a text file an operator may edit by hand is stored: Windows-1252 as the original's files, or
// what other editors save (UTF-8 with or without its byte-order mark, UTF-16 after its mark). Such a
// file is read in its own encoding and written back in the same one.
#include <stdexcept>
#include <string>
#include <string_view>

namespace talvex::text {

enum class Encoding { Cp1252, Utf8, Utf8Bom, Utf16LeBom, Utf16BeBom };

struct DecodedText {
    std::string text;  // UTF-8, without the mark
    Encoding encoding = Encoding::Cp1252;
};

// The bytes are no text in any of the encodings; the message says why, in the operator's words.
class EncodingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A mark decides; without one, valid UTF-8 holding a character beyond ASCII is UTF-8 (no
// Windows-1252 text with such a character practically is), anything else Windows-1252. A mark whose
// text is not valid in its form, or a null character (a binary file, UTF-16 without its mark), is an
// EncodingError.
DecodedText DecodeText(std::string_view bytes);
// The text (UTF-8) as `encoding` stores it, with its mark. Windows-1252 writes "?" for a character it
// cannot hold.
std::string EncodeText(std::string_view utf8, Encoding encoding);

}  // namespace talvex::text
