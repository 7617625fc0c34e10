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

// A hash and an equality of names without regard to ASCII case, for maps looked up by any
// string_view (no folded copy of the name).
struct FoldedHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept {
        std::size_t h = 1469598103934665603ULL;
        for (char c : s) h = (h ^ static_cast<unsigned char>(upperAscii(c))) * 1099511628211ULL;
        return h;
    }
};
struct FoldedEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const noexcept { return sameAscii(a, b); }
};

}  // namespace talvex::text
