#include "platform/db/Value.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace talvex::db {

double Decimal::toDouble() const {
    double v = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), v);
    return v;
}

Decimal Decimal::fromDouble(double v, int scale) {
    if (scale < 0) scale = 0;
    // At most 15 digits away from a half: the scaled and rounded whole number gives the digits the
    // exact expansion would, without its cost (every decimal read from a NUMERIC column).
    static constexpr double kPotencias[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    if (scale <= 15) {
        const double r = v * kPotencias[scale];
        // Near a half the exact expansion decides, as printf rounds it.
        if (std::fabs(r) < 1e15 && std::fabs(std::fabs(r - std::trunc(r)) - 0.5) > 1e-6) {
            const long long n = std::llround(r);
            const bool negativo = n < 0;
            char d[24];
            int k = 0;
            for (unsigned long long u = negativo ? 0ULL - static_cast<unsigned long long>(n) : static_cast<unsigned long long>(n);
                 u > 0 || k <= scale; u /= 10)
                d[k++] = static_cast<char>('0' + u % 10);
            std::string s;
            s.reserve(static_cast<std::size_t>(k) + 2);
            if (negativo) s += '-';
            for (int i = k - 1; i >= 0; --i) {
                s += d[i];
                if (i == scale && scale > 0) s += '.';
            }
            return Decimal{std::move(s), scale};
        }
    }
    char buf[64];
    // to_chars with a precision prints as printf's "%.*f"; printf only for what does not fit.
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, scale);
    std::string s = r.ec == std::errc() ? std::string(buf, r.ptr) : std::string();
    if (r.ec != std::errc()) {
        std::snprintf(buf, sizeof buf, "%.*f", scale, v);
        s = buf;
    }
    if (s.starts_with("-") && s.find_first_not_of("0.", 1) == std::string::npos) s.erase(0, 1);  // no "-0.00"
    return Decimal{std::move(s), scale};
}

namespace {
std::string two(int v) {
    char b[8];
    std::snprintf(b, sizeof b, "%02d", v);
    return b;
}
std::string dateText(const Date& d) {
    char b[16];
    std::snprintf(b, sizeof b, "%04d-%02d-%02d", d.year, d.month, d.day);
    return b;
}
std::string timeText(const TimeOfDay& t) {
    std::string s = two(t.hour) + ":" + two(t.minute) + ":" + two(t.second);
    if (t.microsecond) {
        char b[16];
        std::snprintf(b, sizeof b, ".%06d", t.microsecond);
        s += b;
    }
    return s;
}
}  // namespace

std::string Value::toText() const {
    struct Visitor {
        std::string operator()(std::monostate) const { return {}; }
        std::string operator()(std::int64_t v) const { return std::to_string(v); }
        std::string operator()(const Decimal& v) const { return v.digits; }
        std::string operator()(double v) const {
            char b[32];
            std::snprintf(b, sizeof b, "%.15g", v);
            return b;
        }
        std::string operator()(const std::string& v) const { return v; }
        std::string operator()(const Date& v) const { return dateText(v); }
        std::string operator()(const Timestamp& v) const { return dateText(v.date) + " " + timeText(v.time); }
        std::string operator()(const TimeOfDay& v) const { return timeText(v); }
        std::string operator()(bool v) const { return v ? "1" : "0"; }
        std::string operator()(const Blob& v) const { return std::string(v.begin(), v.end()); }
    };
    return std::visit(Visitor{}, v_);
}

}  // namespace talvex::db
