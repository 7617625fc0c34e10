#pragma once
// Case folding of names (SQL parameters, identifiers, keys) on ASCII letters only, whatever the
// process locale says: Qt sets the user's locale at start-up, and a byte-wise toupper under a
// single-byte locale would change the bytes of UTF-8 text.
#include <string>
#include <string_view>

namespace talvex::text {

constexpr char upperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
constexpr char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

inline std::string upperAscii(std::string_view s) {
    std::string r(s);
    for (char& c : r) c = upperAscii(c);
    return r;
}

constexpr bool sameAscii(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (upperAscii(a[i]) != upperAscii(b[i])) return false;
    return true;
}

}  // namespace talvex::text
