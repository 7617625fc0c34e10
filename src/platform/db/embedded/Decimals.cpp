// Decimal digits as a NUMERIC column keeps them: SQLite's double holds about 15 of them.
#include "platform/db/embedded/Decimals.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace talvex::db::embedded {

namespace {
// True for an empty view, which lets "5." and ".5" through decimalDigits.
bool allDigits(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}
}  // namespace

// Writes s with exactly scale fraction digits, rounding half away from zero on the first cut
// digit: " -1.005" at scale 2 gives d = 100, the cut 5 makes it 101, so -1.01. A negative scale,
// no digits or another character is refused.
bool decimalDigits(std::string_view s, int scale, std::string& out) {
    if (scale < 0) return false;
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    bool negative = false;
    if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    const std::size_t dot = s.find('.');
    const std::string_view whole = s.substr(0, dot);
    const std::string_view frac = dot == std::string_view::npos ? std::string_view() : s.substr(dot + 1);
    if ((whole.empty() && frac.empty()) || !allDigits(whole) || !allDigits(frac)) return false;
    const auto keep = static_cast<std::size_t>(scale);
    std::string d(whole);
    d += frac.substr(0, std::min(frac.size(), keep));
    d.append(keep - std::min(frac.size(), keep), '0');
    if (frac.size() > keep && frac[keep] >= '5') {
        // The carry runs through trailing nines: 9.96 at scale 1 gives d = 99, then 00, then 100,
        // which is 10.0.
        std::size_t i = d.size();
        while (i > 0 && d[i - 1] == '9') d[--i] = '0';
        if (i == 0) d.insert(0, 1, '1');
        else ++d[i - 1];
    }
    // Leading zeros go, but scale + 1 digits stay so a digit is left before the point: 007.5 at
    // scale 0 rounds to 008 and keeps 8.
    const std::size_t firstKept = std::min(d.find_first_not_of('0'), d.size() - std::min(d.size(), keep + 1));
    d.erase(0, firstKept);
    if (d.size() < keep + 1) d.insert(0, keep + 1 - d.size(), '0');
    // A value that rounds to zero loses its sign: -0.004 at scale 2 is 0.00.
    if (d.find_first_not_of('0') == std::string::npos) negative = false;
    out.clear();
    if (negative) out += '-';
    out.append(d, 0, d.size() - keep);
    if (keep > 0) {
        out += '.';
        out.append(d, d.size() - keep, keep);
    }
    return true;
}

int significantDigits(std::string_view digits) {
    int n = 0;
    bool started = false;
    for (char c : digits) {
        if (c < '0' || c > '9') continue;
        started = started || c != '0';
        if (started) ++n;
    }
    return n;
}

double roundedDecimal(double x, int scale) {
    char b[40];
    // Fifteen significant digits, so 1.005, stored just below it, reads as 1.00500000000000e+00
    // and that decimal is rounded.
    std::snprintf(b, sizeof b, "%.14e", x);  // [-]d.dddddddddddddde±x
    std::string_view t(b);
    auto exponent = [&] {
        const std::size_t e = t.find('e');
        int v = 0;
        std::from_chars(t.data() + e + (t[e + 1] == '+' ? 2 : 1), t.data() + t.size(), v);
        return v;
    };
    int exp10 = exponent();
    // When whole digits plus scale exceed 15, as 12345.678 at scale 12, the shortest round-trip
    // text is used instead.
    if (exp10 + 1 + scale > 15) {
        // the scale asks for more digits than 15: all the double has, its shortest text
        t = std::string_view(b, static_cast<std::size_t>(std::to_chars(b, b + sizeof b, x, std::chars_format::scientific).ptr - b));
        exp10 = exponent();
    }
    const std::size_t e = t.find('e');
    const bool negative = t[0] == '-';
    std::string digits;
    for (char c : t.substr(0, e))
        if (c >= '0' && c <= '9') digits += c;
    // the same digits written out plainly: 0.000ddd or ddd000.ddd
    std::string plain = negative ? "-" : "";
    // Digits 123 with exponent -3 give 0.00123; 12 with 4 give 12000; 12345 with 1 give 12.345.
    if (exp10 < 0) {
        plain += "0.";
        plain.append(static_cast<std::size_t>(-exp10 - 1), '0');
        plain += digits;
    } else if (static_cast<std::size_t>(exp10) + 1 >= digits.size()) {
        plain += digits;
        plain.append(static_cast<std::size_t>(exp10) + 1 - digits.size(), '0');
    } else {
        plain.append(digits, 0, static_cast<std::size_t>(exp10) + 1);
        plain += '.';
        plain.append(digits, static_cast<std::size_t>(exp10) + 1);
    }
    std::string rounded;
    if (!decimalDigits(plain, scale, rounded)) return x;
    double r = x;
    std::from_chars(rounded.data(), rounded.data() + rounded.size(), r);
    return r;
}

double roundTo(double x, int n) {
    static const double kExact[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    double p = n >= 0 && n <= 22 ? kExact[n] : std::pow(10.0, n);
    double y = x * p;
    const double slack = std::fabs(y) * 1e-13 + 1e-12;
    // Farther from a half than the slack, plain rounding holds: 2.344 to 2 places gives y = 234.4,
    // 0.1 from a half, so 2.34.
    if (std::fabs(std::fabs(y - std::trunc(y)) - 0.5) > slack) return std::round(y) / p;
    // Near a half, or too large for the slack to stay below one: the decimal the double stands for
    // decides (1.005 is 1.01, 9999999999999.99 stays).
    if (n >= 0 && n <= 22 && std::isfinite(x)) return roundedDecimal(x, n);
    // Outside 0 to 22 places or for a non-finite x, y is pushed by the slack away from zero, so a
    // near-half rounds outward.
    y += std::copysign(slack, y);
    return std::round(y) / p;
}

}  // namespace talvex::db::embedded
