/*
 * Converts doubles to and from text with the process DecimalSeparator, keeping at most 15
 * significant digits. decimalForm is the shared core: it takes the digits and decimal exponent of
 * a value from std::to_chars, falling back to a 15-digit rounding when the shortest form is
 * longer. ToDecimalDigits returns those as data and FloatToStr lays them out in fixed or E
 * notation. TryStrToFloat and TryStrToInt accept only a whole number with blanks trimmed, and
 * their Str forms turn a failure into EConvertError.
 */
#include "platform/rtl/FloatText.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "platform/rtl/ConvertError.h"

namespace talvex::rtl {

namespace {

// The 15-digit form of a finite, non-zero |value|: digits without trailing zeros into `digits`
// (at most 15), their count returned; value = 0.d1d2... * 10^exponent.
int decimalForm(double value, char* digits, int& exponent) {
    // Forty characters hold any scientific form of a double, at either precision used here.
    char buf[40];
    // The shortest text that reads back as the value is the 15-digit rounding whenever it has at
    // most 15 digits (it lies within half a unit in the last place, far less than half a unit in
    // the 15th digit) and the value is normal; others need the rounding itself, which costs more.
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    std::string_view s(buf, static_cast<std::size_t>(res.ptr - buf));  // d[.ddd]e[+-]xx
    auto e = s.find('e');
    // The 'e' at position 16 or below means at most 15 mantissa digits plus the point. Example:
    // 0.1 + 0.2 prints shortest as "3.0000000000000004e-01", 17 digits, so it is redone at 15
    // digits as "3.00000000000000e-01".
    if (e > 16 || !std::isnormal(value)) {
        res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14);
        s = std::string_view(buf, static_cast<std::size_t>(res.ptr - buf));
        e = s.find('e');
    }
    int exp10 = 0;
    // A '+' is skipped because from_chars does not accept it; a '-' is read as part of the number.
    std::from_chars(s.data() + e + (s[e + 1] == '+' ? 2 : 1), s.data() + s.size(), exp10);
    int n = 0;
    // Copies the mantissa digits without the point; trailing zeros are then dropped, so the 0.3
    // example keeps the single digit "3".
    for (std::size_t i = 0; i < e; ++i)
        if (s[i] != '.') digits[n++] = s[i];
    while (n > 0 && digits[n - 1] == '0') --n;
    // One more than the scientific exponent, because the digits are read as 0.d1d2...: 1234.5
    // gives digits "12345" and exponent 4.
    exponent = exp10 + 1;
    return n;
}

}  // namespace

DecimalDigits ToDecimalDigits(double value) {
    DecimalDigits r;
    // Zero, infinities and NaN return a default-constructed DecimalDigits.
    if (value == 0 || !std::isfinite(value)) return r;
    r.negative = value < 0;
    char digits[16];
    // The sign is kept apart and the digits are taken from the magnitude.
    const int n = decimalForm(std::fabs(value), digits, r.exponent);
    r.digits.assign(digits, static_cast<std::size_t>(n));
    return r;
}

std::string FloatToStr(double value) {
    // Zero, infinities and NaN all print as "0".
    if (value == 0 || !std::isfinite(value)) return "0";
    char d[16];
    int exponent = 0;
    const int n = decimalForm(std::fabs(value), d, exponent);
    char out[48];
    int k = 0;
    if (value < 0) out[k++] = '-';
    auto put = [&](const char* from, int count) {
        for (int i = 0; i < count; ++i) out[k++] = from[i];
    };
    auto zeros = [&](int count) {
        for (int i = 0; i < count; ++i) out[k++] = '0';
    };
    if (exponent > 15 || exponent < -4) {  // on the rounded form: what rounds to 0,00001 is fixed
        // E notation: first digit, the separator and the rest only when there is more than one
        // digit, then the power of ten. 1.5e-7 has digits "15" and exponent -6, giving 1,
        // separator, 5, "E-7".
        out[k++] = d[0];
        if (n > 1) {
            out[k++] = DecimalSeparator;
            put(d + 1, n - 1);
        }
        out[k++] = 'E';
        k = static_cast<int>(std::to_chars(out + k, out + sizeof out, exponent - 1).ptr - out);
    } else if (exponent <= 0) {
        // 0.0001 has exponent -3: "0", the separator, three zeros, then "1".
        out[k++] = '0';
        out[k++] = DecimalSeparator;
        zeros(-exponent);
        put(d, n);
    } else if (exponent >= n) {
        // 1200 has digits "12" and exponent 4: the digits, then two zeros, with no separator.
        put(d, n);
        zeros(exponent - n);
    } else {
        // 1234.5: the first four digits, the separator, then "5".
        put(d, exponent);
        out[k++] = DecimalSeparator;
        put(d + exponent, n - exponent);
    }
    return std::string(out, static_cast<std::size_t>(k));
}

// Only spaces are trimmed here, not tabs.
std::optional<double> TryStrToFloat(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    std::string c;
    std::size_t i = 0;
    // A single leading sign is kept, and a '+' is dropped later because from_chars does not accept
    // it.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) c += text[i++];
    bool digits = false, point = false;
    for (; i < text.size(); ++i) {
        const char ch = text[i];
        if (ch >= '0' && ch <= '9') {
            digits = true;
            c += ch;
        } else if (ch == DecimalSeparator && !point) {
            // The separator is accepted once and rewritten as '.' for from_chars; a second one
            // ends the digits, and the text then fails the whole-text check.
            point = true;
            c += '.';
        } else {
            break;
        }
    }
    // At least one mantissa digit is required, so "," alone or an empty text gives nothing, while
    // ",5" reads as 0.5.
    if (!digits) return std::nullopt;
    // An exponent marker must be followed by digits, after an optional sign; "1e" fails.
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        c += 'e';
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) c += text[i++];
        bool expDigits = false;
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
            expDigits = true;
            c += text[i];
        }
        if (!expDigits) return std::nullopt;
    }
    // Anything left over, such as a thousands separator or a letter, rejects the text.
    if (i != text.size()) return std::nullopt;
    double v = 0;
    const char* first = c.data() + (c[0] == '+' ? 1 : 0);
    auto res = std::from_chars(first, c.data() + c.size(), v);
    // Values beyond the double range make from_chars report an error, so "1e999" gives nothing.
    if (res.ec != std::errc() || res.ptr != c.data() + c.size()) return std::nullopt;
    return v;
}

double StrToFloat(std::string_view text) {
    if (auto v = TryStrToFloat(text)) return *v;
    throw EConvertError("'" + std::string(text) + "' não é um valor de ponto flutuante válido");
}

std::optional<long long> TryStrToInt(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    // One '+' is dropped because from_chars reads only an optional '-'.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    long long v = 0;
    auto res = std::from_chars(text.data(), text.data() + text.size(), v);
    // Empty text, a value outside the long long range or leftover characters give nothing.
    if (text.empty() || res.ec != std::errc() || res.ptr != text.data() + text.size()) return std::nullopt;
    return v;
}

long long StrToInt(std::string_view text) {
    if (auto v = TryStrToInt(text)) return *v;
    throw EConvertError("'" + std::string(text) + "' não é um valor inteiro válido");
}

}  // namespace talvex::rtl
