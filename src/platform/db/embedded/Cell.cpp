// Values of the dialect while the engine holds them: conversions, date and time texts.
#include "platform/db/embedded/Cell.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/db/Connection.h"
#include "platform/db/embedded/Decimals.h"

namespace talvex::db::embedded {

namespace {

// Reads at most maxDigits digits from position i, moves i past them, and fails only when no digit
// was read. For example, "123456" with 4 gives 1234 and leaves i at 4, so the fifth digit is left
// for the caller.
bool readInt(std::string_view s, std::size_t& i, int maxDigits, int& out) {
    std::size_t start = i;
    int v = 0;
    while (i < s.size() && i - start < static_cast<std::size_t>(maxDigits) && s[i] >= '0' && s[i] <= '9') v = v * 10 + (s[i++] - '0');
    out = v;
    return i > start;
}

// Tries three routes in order on the text trimmed of spaces and tabs: an exact integer, then a
// short decimal, then from_chars as a double. An empty text fails. An integer too long for int64,
// such as twenty nines, fails the first route and ends as a real.
bool parseNumber(std::string_view text, Cell& out) {
    std::string_view s = text;
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    if (s.empty()) return false;
    // Any dot or exponent sends the text straight to the real routes, so "5.0" and "1e2" never
    // become integers.
    bool plain = s.find_first_of(".eE") == std::string_view::npos;
    if (plain) {
        std::int64_t v = 0;
        const char* b = s.data();
        // from_chars does not accept a leading '+', so it is stepped over here and again below.
        if (*b == '+') ++b;
        auto r = std::from_chars(b, s.data() + s.size(), v);
        // The whole text must be consumed, so "12abc" is not a number.
        if (r.ec == std::errc() && r.ptr == s.data() + s.size()) {
            out = Cell::integer(v);
            return true;
        }
    }
    // digits.digits with at most 15 digits: the quotient of two exact doubles is the correctly rounded
    // value, the one from_chars gives
    {
        // For example, "12.345" gives m = 12345 and frac = 3, so the result is 12345 / 1e3. "12."
        // gives 12.0 and ".5" gives 0.5. A sign, exponent, second dot or sixteenth digit stops the
        // loop short of the end and falls through to from_chars.
        const char* p = s.data();
        const char* e = p + s.size();
        bool neg = *p == '-';
        if (neg || *p == '+') ++p;
        std::int64_t m = 0;
        int digits = 0, frac = -1;
        const char* q = p;
        for (; q != e; ++q) {
            if (*q >= '0' && *q <= '9') {
                m = m * 10 + (*q - '0');
                // Leading zeros count as digits too, so "0.0000000000000001" overruns the limit
                // and falls through.
                if (++digits > 15) break;
                if (frac >= 0) ++frac;
            } else if (*q == '.' && frac < 0) {
                frac = 0;
            } else {
                break;
            }
        }
        if (q == e && digits > 0 && frac >= 0) {
            static const double kPow10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
            // m is below 10^15 and every power up to 1e15 is an exact double, so this single
            // division rounds correctly.
            double d = static_cast<double>(m) / kPow10[frac];
            out = Cell::real(neg ? -d : d);
            return true;
        }
    }
    // The route for exponents, longer fractions and integers that overflow. For example, "1e5"
    // gives the real 100000.0.
    double d = 0;
    const char* b = s.data();
    if (*b == '+') ++b;
    auto r = std::from_chars(b, s.data() + s.size(), d);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return false;
    out = Cell::real(d);
    return true;
}

}  // namespace

// Gregorian leap years: 2024 and 2000 give 29, while 1900 gives 28. parseTimestamp checks that the
// month is within 1 to 12 before asking.
int daysInMonth(int y, int m) {
    static const int dm[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (m == 2 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0)) return 29;
    return dm[(m - 1) % 12];
}

// Counts every byte that is not a continuation byte (10xxxxxx), so a two-byte "é" counts as one
// character.
std::size_t utf8Length(std::string_view s) {
    std::size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// The byte offset just past `chars` characters, or the size when the text is shorter. For example,
// "aéb" with 2 gives 3.
std::size_t utf8Offset(std::string_view s, std::size_t chars) {
    std::size_t i = 0;
    while (i < s.size() && chars > 0) {
        ++i;
        while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
        --chars;
    }
    return i;
}

// Both positions are in characters. A range running past the end gives only what exists, possibly
// an empty string.
std::string utf8Sub(std::string_view s, std::size_t from, std::size_t count) {
    std::size_t a = utf8Offset(s, from);
    std::size_t b = a + utf8Offset(s.substr(a), count);
    return std::string(s.substr(a, b - a));
}

namespace {
// Zero-padded decimal of a value known to be within 0 .. 10^width - 1.
inline char* putDigits(char* p, int v, int width) {
    // Writes from the right, so the field always has exactly `width` digits, with zeros on the
    // left.
    for (int k = width - 1; k >= 0; --k) {
        p[k] = static_cast<char>('0' + v % 10);
        v /= 10;
    }
    return p + width;
}
}  // namespace

std::string canonDate(const Date& d) {
    // The remainders keep each field within its width, so the ten bytes below are enough. For
    // example, year 2024, month 3, day 5 gives "2024-03-05".
    int y = d.year % 10000, m = d.month % 100, dd = d.day % 100;
    if (y < 0 || m < 0 || dd < 0) {  // rare: keep the sign as printf writes it
        char b[16];
        std::snprintf(b, sizeof b, "%04d-%02d-%02d", y, m, dd);
        return b;
    }
    char b[10];
    char* p = putDigits(b, y, 4);
    *p++ = '-';
    p = putDigits(p, m, 2);
    *p++ = '-';
    putDigits(p, dd, 2);
    // The buffer holds no terminator, so the length is given explicitly.
    return std::string(b, sizeof b);
}

// The fraction is written only when microseconds are not zero. For example, 9:05:00 gives
// "09:05:00", and with 1500 microseconds it gives "09:05:00.001500"; the fifteen bytes hold the
// longest form.
std::string canonTime(const TimeOfDay& t) {
    int h = t.hour % 100, mi = t.minute % 100, s = t.second % 100, us = t.microsecond % 1000000;
    if (h < 0 || mi < 0 || s < 0 || us < 0) {
        char b[24];
        if (t.microsecond)
            std::snprintf(b, sizeof b, "%02d:%02d:%02d.%06d", h, mi, s, us);
        else
            std::snprintf(b, sizeof b, "%02d:%02d:%02d", h, mi, s);
        return b;
    }
    char b[15];
    char* p = putDigits(b, h, 2);
    *p++ = ':';
    p = putDigits(p, mi, 2);
    *p++ = ':';
    p = putDigits(p, s, 2);
    if (t.microsecond) {
        *p++ = '.';
        p = putDigits(p, us, 6);
    }
    return std::string(b, static_cast<std::size_t>(p - b));
}

// The time is always written, even at midnight, as "00:00:00".
std::string canonTimestamp(const Timestamp& t) { return canonDate(t.date) + " " + canonTime(t.time); }

// Accepts yyyy-mm-dd, yyyy/mm/dd and yyyy.mm.dd, yyyymmdd, or a time alone; a date may be followed
// by a time after spaces or 'T'. For example, "2024/02/29 7:30 PM" gives 2024-02-29 19:30 with
// both flags set, and "7:30" sets only hasTime.
bool parseTimestamp(std::string_view text, Timestamp& ts, bool& hasDate, bool& hasTime) {
    std::string_view s = text;
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    std::size_t i = 0;
    ts = Timestamp{};
    hasDate = hasTime = false;
    int a = 0;
    std::size_t save = i;
    if (!readInt(s, i, 4, a)) return false;
    // The same separator must appear twice, so "2024-02/29" fails. The day is checked against the
    // length of its month, so "2023-02-29" fails too.
    if (i - save == 4 && i < s.size() && (s[i] == '-' || s[i] == '/' || s[i] == '.')) {
        char sep = s[i++];
        int m = 0, d = 0;
        if (!readInt(s, i, 2, m)) return false;
        if (i >= s.size() || s[i] != sep) return false;
        ++i;
        if (!readInt(s, i, 2, d)) return false;
        if (m < 1 || m > 12 || d < 1 || d > daysInMonth(a, m)) return false;
        ts.date = Date{a, m, d};
        hasDate = true;
    } else if (i - save == 4 && s.size() >= 8 && i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
        // yyyymmdd
        i = save;
        int y = 0, m = 0, d = 0;
        readInt(s, i, 4, y);
        readInt(s, i, 2, m);
        if (!readInt(s, i, 2, d)) return false;
        if (m < 1 || m > 12 || d < 1 || d > daysInMonth(y, m)) return false;
        ts.date = Date{y, m, d};
        hasDate = true;
    } else if (i < s.size() && s[i] == ':') {
        i = save;  // a time alone
    } else {
        return false;
    }
    // After a date comes a run of spaces and 'T's, then a time or the end. "2024-02-29T" is
    // accepted as a date alone, and any other following character fails.
    if (hasDate) {
        if (i < s.size() && (s[i] == ' ' || s[i] == 'T')) {
            while (i < s.size() && (s[i] == ' ' || s[i] == 'T')) ++i;
        } else if (i == s.size()) {
            return true;
        } else {
            return false;
        }
        if (i == s.size()) return true;
    }
    int h = 0, mi = 0, se = 0, us = 0;
    if (!readInt(s, i, 2, h)) return false;
    if (i >= s.size() || s[i] != ':') return false;
    ++i;
    if (!readInt(s, i, 2, mi)) return false;
    if (i < s.size() && s[i] == ':') {
        ++i;
        if (!readInt(s, i, 2, se)) return false;
        // Fraction digits beyond six are read but dropped, and fewer are scaled up. For example,
        // ".5" gives 500000 microseconds and ".1234567" gives 123456.
        if (i < s.size() && s[i] == '.') {
            ++i;
            int digits = 0;
            while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
                if (digits < 6) {
                    us = us * 10 + (s[i] - '0');
                    ++digits;
                }
                ++i;
            }
            while (digits++ < 6) us *= 10;
        }
    }
    while (i < s.size() && s[i] == ' ') ++i;
    // Only AM or PM, in any case, may follow. "1 PM" gives 13, "12 PM" stays 12 and "12 AM" gives
    // 0; an hour of 12 or more is left unchanged by PM.
    if (i < s.size()) {
        std::string rest = upper(s.substr(i));
        if (rest == "PM" && h < 12) h += 12;
        else if (rest == "AM" && h == 12) h = 0;
        else if (rest != "AM" && rest != "PM") return false;
    }
    // The range check comes after the suffix, so "11 PM" passes as 23, while 24 or minute 60
    // fails.
    if (h > 23 || mi > 59 || se > 59) return false;
    ts.time = TimeOfDay{h, mi, se, us};
    hasTime = true;
    return true;
}

// This switch returns neither StoredText nor DateOrTimestamp. Types that are not listed get None,
// which convert returns unchanged.
Conv convFor(const SqlType& t) {
    switch (t.type) {
        case FieldType::Text:
        case FieldType::Memo: return Conv::Text;
        case FieldType::Integer:
        case FieldType::Boolean: return Conv::Integer;
        case FieldType::Decimal: return Conv::Number;
        case FieldType::Date: return Conv::Date;
        case FieldType::DateTime: return Conv::Timestamp;
        case FieldType::Time: return Conv::Time;
        default: return Conv::None;
    }
}

namespace {
// An integer with `scale` zero decimals, as "%.*f" writes it for a double holding that integer exactly.
std::string integerText(std::int64_t i, int scale) {
    char b[64];
    // Twenty-four bytes hold any int64 with its sign. Callers pass a scale of at most 30, which
    // keeps the zeros within the 64-byte buffer. For example, 42 with scale 2 gives "42.00".
    auto r = std::to_chars(b, b + 24, i);
    char* p = r.ptr;
    if (scale > 0) {
        *p++ = '.';
        std::memset(p, '0', static_cast<std::size_t>(scale));
        p += scale;
    }
    return std::string(b, static_cast<std::size_t>(p - b));
}
}  // namespace

std::string numberText(double v, int scale) {
    char b[64];
    // Integral doubles below 2^53 convert to int64 exactly, so printf is skipped.
    if (scale >= 0 && scale <= 30 && v == std::trunc(v) && std::fabs(v) < 9007199254740992.0)
        return integerText(static_cast<std::int64_t>(v), scale);  // -0.0 becomes "0", as below
    if (scale >= 0) {
        std::snprintf(b, sizeof b, "%.*f", scale, v);
        std::string s = b;
        // A negative value that rounds to zero loses its sign: -0.004 at scale 2 prints "-0.00"
        // and is returned as "0.00".
        if (s.starts_with("-") && s.find_first_not_of("0.", 1) == std::string::npos) s.erase(0, 1);
        return s;
    }
    // Without a scale, integral values below 1e15 are written with no decimals, such as 3.0 giving
    // "3"; anything else gets 15 significant digits, so 0.1 + 0.2 gives "0.3".
    if (v == std::trunc(v) && std::fabs(v) < 1e15) {
        std::snprintf(b, sizeof b, "%.0f", v);
        return b;
    }
    std::snprintf(b, sizeof b, "%.15g", v);
    return b;
}

namespace {
// Digits a double would not give back at the column's scale stay digits, in a blob: SQLite makes a
// double of a text stored in a NUMERIC column.
bool keptAsDigits(std::string_view text, const Cell& number, int scale, Cell& out) {
    // Only a real parsed from a text of more than 15 significant digits qualifies. The digits are
    // kept, as a blob, only when the double rounded to the scale does not write them back.
    if (number.k != Cell::Real || significantDigits(text) <= 15) return false;
    std::string digits;
    if (!decimalDigits(text, scale, digits) || significantDigits(digits) <= 15) return false;
    if (numberText(roundTo(number.r, scale), scale) == digits) return false;
    out = Cell::blob(std::move(digits));
    return true;
}

std::string cellText(const Cell& v, int scale) {
    switch (v.k) {
        case Cell::Int:
            // An integer takes decimals only for a positive scale: 5 at scale 2 gives "5.00". Text
            // and blob cells give their bytes as they are.
            if (scale > 0) return numberText(static_cast<double>(v.i), scale);
            return std::to_string(v.i);
        case Cell::Real: return numberText(v.r, scale);
        default: return v.s;
    }
}
[[noreturn]] void cannot(const Cell& v, const char* what) {
    // The value is shown without a scale, so a real appears with up to 15 significant digits.
    throw DbError("Cannot convert '" + cellText(v, -1) + "' to " + what);
}
}  // namespace

Cell convert(const Cell& v, Conv conv, int scale, int size, bool strictLength) {
    // NULL passes through every conversion unchanged.
    if (v.k == Cell::Null || conv == Conv::None) return v;
    switch (conv) {
        case Conv::StoredText: {
            std::string s = cellText(v, scale);
            if (size > 0 && utf8Length(s) > static_cast<std::size_t>(size)) {
                std::string kept = utf8Sub(s, 0, static_cast<std::size_t>(size));
                // Bytes line up with characters here because kept is a prefix of s. With size 3,
                // "abc  " is cut to "abc" without complaint, while "abcd" throws when strictLength
                // is set.
                if (strictLength && s.find_first_not_of(' ', kept.size()) != std::string::npos)
                    throw DbError("Right truncation of string data");
                s = std::move(kept);
            }
            return Cell::text(std::move(s));
        }
        case Conv::Text: {
            std::string s = cellText(v, scale);
            // Plain text is cut to size silently.
            if (size > 0 && utf8Length(s) > static_cast<std::size_t>(size)) s = utf8Sub(s, 0, static_cast<std::size_t>(size));
            return Cell::text(std::move(s));
        }
        case Conv::Number:
        case Conv::Integer: {
            Cell n = v;
            if (v.k == Cell::Text || v.k == Cell::Blob) {
                if (!parseNumber(v.s, n)) cannot(v, conv == Conv::Integer ? "an integer" : "a numeric");
                // Here n is both the input and the output: the parsed real is replaced by the blob
                // of digits when they are kept.
                if (conv == Conv::Number && keptAsDigits(v.s, n, scale, n)) return n;
            }
            if (conv == Conv::Integer) {
                if (n.k != Cell::Real) return n;
                // The negated less-than also rejects NaN. A value in range is truncated toward
                // zero, so "3.9" gives 3 and -3.9 gives -3.
                if (!(std::fabs(n.r) < 9223372036854775808.0)) cannot(v, "an integer");
                return Cell::integer(static_cast<std::int64_t>(std::trunc(n.r)));
            }
            // Only reals are rounded to the scale; integers are returned as they are.
            if (n.k == Cell::Real && scale >= 0) return Cell::real(roundTo(n.r, scale));
            return n;
        }
        case Conv::Date:
        case Conv::Timestamp:
        case Conv::Time:
        case Conv::DateOrTimestamp: {
            const char* what = conv == Conv::Date ? "a date" : conv == Conv::Time ? "a time" : "a timestamp";
            // Only text can become a date or time; any number fails.
            if (v.k != Cell::Text) cannot(v, what);
            Timestamp ts;
            bool hasDate = false, hasTime = false;
            if (!parseTimestamp(v.s, ts, hasDate, hasTime)) cannot(v, what);
            // A time taken from a date alone is midnight, so "2024-01-02" converts to the time
            // "00:00:00".
            if (conv == Conv::Time) return Cell::text(canonTime(ts.time));
            if (!hasDate) cannot(v, what);
            // DateOrTimestamp drops a midnight time: "2024-01-02 00:00" gives "2024-01-02", while
            // "2024-01-02 08:00" gives the full timestamp.
            if (conv == Conv::Date || (conv == Conv::DateOrTimestamp && ts.time == TimeOfDay{})) return Cell::text(canonDate(ts.date));
            return Cell::text(canonTimestamp(ts));
        }
        default: return v;
    }
}

Cell convert(Cell&& v, Conv conv, int scale, int size, bool strictLength) {
    if (v.k == Cell::Null || conv == Conv::None) return std::move(v);
    // a text that stays as it is is handed on, not copied (counted in bytes, never fewer than characters)
    if ((conv == Conv::Text || conv == Conv::StoredText) && v.k == Cell::Text &&
        (size <= 0 || v.s.size() <= static_cast<std::size_t>(size) || utf8Length(v.s) <= static_cast<std::size_t>(size)))
        return std::move(v);
    // Everything else goes through the copying overload.
    return convert(static_cast<const Cell&>(v), conv, scale, size, strictLength);
}

Cell cellFromValue(const Value& v) {
    struct V {
        Cell operator()(std::monostate) const { return Cell::null(); }
        Cell operator()(std::int64_t x) const { return Cell::integer(x); }
        // A Decimal is held as a double, and dates and times are held as their canonical texts.
        Cell operator()(const Decimal& x) const { return Cell::real(x.toDouble()); }
        Cell operator()(double x) const { return Cell::real(x); }
        Cell operator()(const std::string& x) const { return Cell::text(x); }
        Cell operator()(const Date& x) const { return Cell::text(canonDate(x)); }
        Cell operator()(const Timestamp& x) const { return Cell::text(canonTimestamp(x)); }
        Cell operator()(const TimeOfDay& x) const { return Cell::text(canonTime(x)); }
        Cell operator()(bool x) const { return Cell::integer(x ? 1 : 0); }
        Cell operator()(const Blob& x) const {
            Cell c;
            c.k = Cell::Blob;
            c.s.assign(x.begin(), x.end());
            return c;
        }
    };
    return std::visit(V{}, v.storage());
}

Value valueFromDateText(std::string_view text, const SqlType& t) {
    Timestamp ts;
    bool hd = false, ht = false;
    // A text that does not parse stays a string. Any type other than Date or Time gets the full
    // timestamp, with midnight when the text had no time.
    if (!parseTimestamp(text, ts, hd, ht)) return Value(std::string(text));
    if (t.type == FieldType::Date) return Value(ts.date);
    if (t.type == FieldType::Time) return Value(ts.time);
    return Value(ts);
}

Value valueFromCell(Cell&& c, const SqlType& t) {
    if ((t.type == FieldType::Text || t.type == FieldType::Memo) && (c.k == Cell::Text || c.k == Cell::Blob))
        return Value(std::move(c.s));
    return valueFromCell(static_cast<const Cell&>(c), t);
}

// Integer rounds to nearest, so 2.5 gives 3, unlike convert, which truncates. Text that does not
// parse is returned as text. Boolean is true only for a nonzero number, "1" or "true" in any case.
Value valueFromCell(const Cell& c, const SqlType& t) {
    if (c.k == Cell::Null) return Value();
    switch (t.type) {
        case FieldType::Text:
        case FieldType::Memo:
            return Value(cellText(c, -1));
        case FieldType::Integer:
            if (c.k == Cell::Int) return Value(c.i);
            if (c.k == Cell::Real) return Value(static_cast<std::int64_t>(std::llround(c.r)));
            {
                Cell n;
                if (parseNumber(c.s, n)) return n.k == Cell::Int ? Value(n.i) : Value(static_cast<std::int64_t>(std::llround(n.r)));
            }
            return Value(c.s);
        case FieldType::Boolean:
            if (c.k == Cell::Int) return Value(c.i != 0);
            if (c.k == Cell::Real) return Value(c.r != 0);
            return Value(c.s == "1" || iequals(c.s, "true"));
        case FieldType::Decimal: {
            Cell n = c;
            // A blob of digits, as keptAsDigits stores them, is read back as an exact Decimal at
            // the column's scale.
            if (c.k == Cell::Blob && t.scale >= 0) {
                std::string digits;
                if (decimalDigits(c.s, t.scale, digits)) return Value(Decimal{std::move(digits), t.scale});
            }
            if (c.k == Cell::Text || c.k == Cell::Blob) {
                if (!parseNumber(c.s, n)) return Value(c.s);
            }
            if (t.scale < 0) return Value(n.k == Cell::Int ? static_cast<double>(n.i) : n.r);
            // An integer with a scale of at most 30 becomes exact digits, such as 42 at scale 2
            // giving "42.00"; larger scales go through a double.
            if (n.k == Cell::Int && t.scale <= 30) return Value(Decimal{integerText(n.i, t.scale), t.scale});
            if (n.k == Cell::Int) return Value(Decimal{numberText(static_cast<double>(n.i), t.scale), t.scale});
            return Value(Decimal::fromDouble(n.r, t.scale));
        }
        case FieldType::Date:
        case FieldType::DateTime:
        case FieldType::Time:
            // A date column holding a number gives that number's text.
            if (c.k != Cell::Text) return Value(cellText(c, -1));
            return valueFromDateText(c.s, t);
        case FieldType::Binary:
            return Value(Blob(c.s.begin(), c.s.end()));
        default:
            switch (c.k) {
                case Cell::Int: return Value(c.i);
                case Cell::Real: return Value(c.r);
                case Cell::Blob: return Value(Blob(c.s.begin(), c.s.end()));
                default: return Value(c.s);
            }
    }
}

Cell cellFromLiteral(const Literal& l) {
    if (l.isNull) return Cell::null();
    if (l.isString) return Cell::text(std::string(l.text));
    Cell n;
    // For example, "-12" parses "12" and negates it, giving -12. A text that is not a number
    // becomes a text cell.
    if (l.text.starts_with('-')) {
        // a value slot's negative number: the number negated, as the minus before a literal does
        n = cellFromLiteral(Literal{false, false, false, l.text.substr(1)});
        if (n.k == Cell::Int) n.i = -n.i;
        else if (n.k == Cell::Real) n.r = -n.r;
        return n;
    }
    if (parseNumber(l.text, n)) return n;
    return Cell::text(std::string(l.text));
}

Cell cellFromSqlite(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER: return Cell::integer(sqlite3_value_int64(v));
        case SQLITE_FLOAT: return Cell::real(sqlite3_value_double(v));
        case SQLITE_TEXT:
            // The text is copied by its byte count, so embedded zero bytes are kept.
            return Cell::text(std::string(reinterpret_cast<const char*>(sqlite3_value_text(v)),
                                          static_cast<std::size_t>(sqlite3_value_bytes(v))));
        case SQLITE_BLOB: {
            Cell c;
            c.k = Cell::Blob;
            const char* p = static_cast<const char*>(sqlite3_value_blob(v));
            // An empty blob can come back as a null pointer, which leaves an empty blob.
            if (p) c.s.assign(p, static_cast<std::size_t>(sqlite3_value_bytes(v)));
            return c;
        }
        default: return Cell::null();
    }
}

Cell columnCell(sqlite3_stmt* st, int i) {
    switch (sqlite3_column_type(st, i)) {
        case SQLITE_INTEGER: return Cell::integer(sqlite3_column_int64(st, i));
        case SQLITE_FLOAT: return Cell::real(sqlite3_column_double(st, i));
        case SQLITE_TEXT:
            return Cell::text(std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, i)),
                                          static_cast<std::size_t>(sqlite3_column_bytes(st, i))));
        case SQLITE_BLOB: {
            Cell c;
            c.k = Cell::Blob;
            const char* p = static_cast<const char*>(sqlite3_column_blob(st, i));
            if (p) c.s.assign(p, static_cast<std::size_t>(sqlite3_column_bytes(st, i)));
            return c;
        }
        default: return Cell::null();
    }
}

void bindCell(sqlite3_stmt* st, int index, const Cell& c) {
    switch (c.k) {
        case Cell::Null: sqlite3_bind_null(st, index); break;
        case Cell::Int: sqlite3_bind_int64(st, index, c.i); break;
        case Cell::Real: sqlite3_bind_double(st, index, c.r); break;
        // SQLITE_TRANSIENT makes SQLite copy the bytes, so the cell may be destroyed after
        // binding.
        case Cell::Text: sqlite3_bind_text(st, index, c.s.data(), static_cast<int>(c.s.size()), SQLITE_TRANSIENT); break;
        case Cell::Blob: sqlite3_bind_blob(st, index, c.s.data(), static_cast<int>(c.s.size()), SQLITE_TRANSIENT); break;
    }
}

// Doubles each single quote, so O'Brien becomes 'O''Brien'.
std::string sqlQuote(const std::string& s) {
    std::string r = "'";
    for (char c : s) {
        if (c == '\'') r += '\'';
        r += c;
    }
    return r + "'";
}

std::string cellSqlLiteral(const Cell& c) {
    char b[40];
    switch (c.k) {
        case Cell::Null: return "NULL";
        case Cell::Int: return std::to_string(c.i);
        // Seventeen significant digits give the same double back when the literal is read.
        case Cell::Real: std::snprintf(b, sizeof b, "%.17g", c.r); return b;
        case Cell::Text: return sqlQuote(c.s);
        case Cell::Blob: {
            // Each byte is written as two upper-case hex digits, so the bytes 0x01 and 0xFF give
            // X'01FF'.
            std::string r = "X'";
            for (unsigned char ch : c.s) {
                std::snprintf(b, sizeof b, "%02X", ch);
                r += b;
            }
            return r + "'";
        }
    }
    return "NULL";
}

}  // namespace talvex::db::embedded
