/*
 * Turns a database Value into the text, float, integer, date-time and boolean forms the field
 * accessors give, through the rtl routines. FieldString and FieldFloat visit every alternative of
 * the value's storage; the other three take their direct case (an integer, a text, a bool) and
 * otherwise go through FieldFloat, so its conversion errors reach them too. Null reads as empty
 * text, as zero and as false.
 */
#include "platform/db/FieldConvert.h"

#include "platform/rtl/ConvertError.h"
#include "platform/rtl/FloatText.h"

namespace talvex::db {

namespace {
std::string decimalText(const Decimal& d) {
    std::string s = d.digits;
    // Only after a point: "12.500" gives "12.5", "3.000" gives "3", "-0.00" gives "-0" and then
    // "0"; "100" stays.
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0') s.pop_back();
        if (s.back() == '.') s.pop_back();
    }
    for (char& c : s)
        if (c == '.') c = rtl::DecimalSeparator;
    return s == "-0" ? "0" : s;
}

rtl::TDateTime toDateTime(const Date& d) { return rtl::EncodeDate(d.year, d.month, d.day); }
// Microseconds cut to milliseconds: 123456 becomes 123.
rtl::TDateTime toDateTime(const TimeOfDay& t) { return rtl::EncodeTime(t.hour, t.minute, t.second, t.microsecond / 1000); }
}  // namespace

std::string FieldString(const Value& value) {
    struct Visitor {
        std::string operator()(std::monostate) const { return {}; }
        std::string operator()(std::int64_t v) const { return std::to_string(v); }
        std::string operator()(const Decimal& v) const { return decimalText(v); }
        std::string operator()(double v) const { return rtl::FloatToStr(v); }
        std::string operator()(const std::string& v) const { return v; }
        std::string operator()(const Date& v) const { return rtl::DateToStr(toDateTime(v)); }
        std::string operator()(const Timestamp& v) const {
            // Day number plus the fraction of the day.
            return rtl::DateTimeToStr(toDateTime(v.date) + toDateTime(v.time));
        }
        std::string operator()(const TimeOfDay& v) const { return rtl::TimeToStr(toDateTime(v)); }
        std::string operator()(bool v) const { return v ? "True" : "False"; }
        std::string operator()(const Blob& v) const { return std::string(v.begin(), v.end()); }
    };
    return std::visit(Visitor{}, value.storage());
}

double FieldFloat(const Value& value) {
    struct Visitor {
        double operator()(std::monostate) const { return 0; }
        double operator()(std::int64_t v) const { return static_cast<double>(v); }
        double operator()(const Decimal& v) const { return v.toDouble(); }
        double operator()(double v) const { return v; }
        double operator()(const std::string& v) const { return rtl::StrToFloat(v); }
        double operator()(const Date& v) const { return toDateTime(v); }
        double operator()(const Timestamp& v) const { return toDateTime(v.date) + toDateTime(v.time); }
        double operator()(const TimeOfDay& v) const { return toDateTime(v); }
        double operator()(bool v) const { return v ? 1 : 0; }
        double operator()(const Blob&) const { throw rtl::EConvertError("Conversão inválida de um campo binário"); }
    };
    try {
        return std::visit(Visitor{}, value.storage());
    } catch (const rtl::EConvertError&) {
        // Any conversion error, from a text or a blob, is replaced by one naming the value as
        // text.
        throw rtl::EConvertError("'" + FieldString(value) + "' não é um valor de ponto flutuante válido");
    }
}

long long FieldInteger(const Value& value) {
    if (const auto* i = std::get_if<std::int64_t>(&value.storage())) return *i;
    if (const auto* s = std::get_if<std::string>(&value.storage())) return rtl::StrToInt(*s);
    // Truncates toward zero: 7.9 gives 7, -2.5 gives -2.
    return static_cast<long long>(FieldFloat(value));
}

rtl::TDateTime FieldDateTime(const Value& value) {
    // Text is read as a date and time, not a number.
    if (const auto* s = std::get_if<std::string>(&value.storage())) return rtl::StrToDateTime(*s);
    return FieldFloat(value);
}

bool FieldBoolean(const Value& value) {
    if (const auto* b = std::get_if<bool>(&value.storage())) return *b;
    // Text "2" is true, "0" false; a decimal 0.5 truncates to 0 and reads false.
    return FieldInteger(value) != 0;
}

}  // namespace talvex::db
