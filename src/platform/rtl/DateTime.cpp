/*
 * Converts between calendar dates, times of day and TDateTime day counts, and between those and
 * text. Encoding goes through daysFromCivil plus a fixed shift to the 1899-12-30 origin; decoding
 * first rounds to whole milliseconds, then splits the days from the time of day. Parsing reads
 * day/month/year and hh:mm[:ss[.zzz]] digit by digit with readNumber, each parser advancing a
 * shared position so that TryStrToDateTime can chain them. Now() and Date() go through a
 * replaceable clock held in a function-local static, which the two-digit-year window also reads.
 */
#include "platform/rtl/DateTime.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "platform/rtl/ConvertError.h"

namespace talvex::rtl {

namespace {
constexpr long long MsPerDay = 86'400'000;
// Days from 01/01/0001-style civil day 0 (1970-01-01) to the library's day 0 (1899-12-30).
constexpr long long EpochShift = 25'569;

// Days since 1970-01-01 with years counted from March, so the leap day falls at the end of a year;
// eras are 400-year blocks of 146097 days. Example (1970,1,1): y becomes 1969, era 4, yoe 369, doy
// 306, doe 135080; 4 * 146097 + 135080 = 719468, minus 719468 gives 0.
long long daysFromCivil(int y, int m, int d) {
    y -= m <= 2;
    // Floor division, so years before 0 land in the era below rather than rounding toward zero.
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * static_cast<unsigned>(m + (m > 2 ? -3 : 9)) + 2) / 5 + static_cast<unsigned>(d) - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

// The inverse of daysFromCivil: day 0 gives 1970-01-01, and month and year are turned back from
// the March-based count.
DateParts civilFromDays(long long z) {
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long y = static_cast<long long>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return {static_cast<int>(y + (m <= 2)), static_cast<int>(m), static_cast<int>(d)};
}

// Whole milliseconds since day 0, rounded as the library does.
long long totalMs(TDateTime v) { return std::llround(v * static_cast<double>(MsPerDay)); }

// A function-local static is built on first use, whatever order other statics are initialized in;
// empty means the system clock.
std::function<TDateTime()>& clockRef() {
    static std::function<TDateTime()> clock;
    return clock;
}

// As "%0*d".
std::string pad(int v, int width) {
    char b[16];
    // Negative values go through snprintf, which puts the sign before the zeros.
    if (v < 0) {
        std::snprintf(b, sizeof b, "%0*d", width, v);
        return b;
    }
    // Zeros are added only up to the width, and longer numbers are not cut: pad(7, 2) gives "07",
    // pad(123, 2) gives "123".
    const auto end = std::to_chars(b, b + sizeof b, v).ptr;
    const auto n = static_cast<int>(end - b);
    std::string out(static_cast<std::size_t>(n < width ? width - n : 0), '0');
    out.append(b, end);
    return out;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Strips only spaces and tabs.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Reads up to `max` digits; false when none.
bool readNumber(std::string_view s, std::size_t& pos, int& out, int& count, int max = 9) {
    // The digit limit stops reading in place: with max 2, "123/" reads 12 and leaves pos on the 3,
    // which then fails the caller's separator test. With at most 9 digits the int cannot overflow.
    out = 0;
    count = 0;
    while (pos < s.size() && isDigit(s[pos]) && count < max) {
        out = out * 10 + (s[pos] - '0');
        ++pos;
        ++count;
    }
    return count > 0;
}

std::optional<TDateTime> parseDate(std::string_view s, std::size_t& pos) {
    int d, m, y, nd, nm, ny;
    if (!readNumber(s, pos, d, nd, 2) || pos >= s.size() || s[pos] != '/') return std::nullopt;
    ++pos;
    if (!readNumber(s, pos, m, nm, 2) || pos >= s.size() || s[pos] != '/') return std::nullopt;
    ++pos;
    if (!readNumber(s, pos, y, ny, 4)) return std::nullopt;
    // Example with a current year of 2025: base is 1975, so "80" becomes 1980 and "30" becomes
    // 1930, which is below base and moves to 2030, giving the window 1975 to 2074. A four-digit
    // year is kept as written.
    if (ny <= 2) {
        // The century window starts fifty years before the current year, that year included.
        const int base = DecodeDate(Now()).year - 50;
        y += base / 100 * 100;
        if (y < base) y += 100;
    } else if (ny == 3) {
        return std::nullopt;
    }
    // Day and month ranges are checked only here, so "31/02/2024" parses as far as the digits and
    // then yields nothing.
    return TryEncodeDate(y, m, d);
}

std::optional<TDateTime> parseTime(std::string_view s, std::size_t& pos) {
    int h, n, sec = 0, ms = 0, c;
    // Hour and minute are required; seconds and a fraction of them are optional.
    if (!readNumber(s, pos, h, c, 2) || pos >= s.size() || s[pos] != ':') return std::nullopt;
    ++pos;
    if (!readNumber(s, pos, n, c, 2)) return std::nullopt;
    if (pos < s.size() && s[pos] == ':') {
        ++pos;
        if (!readNumber(s, pos, sec, c, 2)) return std::nullopt;
        // A point or a comma may introduce the milliseconds.
        if (pos < s.size() && (s[pos] == '.' || s[pos] == ',')) {
            ++pos;
            int frac, digits;
            // Fewer than three digits are scaled up: ",5" becomes 500 ms, ",05" becomes 50 ms.
            if (!readNumber(s, pos, frac, digits, 3)) return std::nullopt;
            while (digits++ < 3) frac *= 10;
            ms = frac;
        }
    }
    // Ranges are checked after reading, so "24:00" and a 60th second are rejected.
    if (h > 23 || n > 59 || sec > 59) return std::nullopt;
    return (h * 3'600'000.0 + n * 60'000.0 + sec * 1000.0 + ms) / static_cast<double>(MsPerDay);
}
}  // namespace

bool IsValidDate(int year, int month, int day) {
    // The && stops before DaysInMonth when the month is out of range, so that call always gets 1
    // to 12.
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= DaysInMonth(year, month);
}

int DaysInMonth(int year, int month) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Gregorian rule: 1900 is not a leap year, 2000 is.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

std::optional<TDateTime> TryEncodeDate(int year, int month, int day) {
    if (!IsValidDate(year, month, day)) return std::nullopt;
    // A whole number: midnight of that day.
    return static_cast<TDateTime>(daysFromCivil(year, month, day) + EpochShift);
}

TDateTime EncodeDate(int year, int month, int day) {
    if (auto v = TryEncodeDate(year, month, day)) return *v;
    throw EConvertError("Argumento inválido para codificar data");
}

// The time of day as a fraction of a day, in 0 to under 1; 12:00:00.000 gives 0.5.
TDateTime EncodeTime(int hour, int minute, int second, int millisecond) {
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || millisecond < 0 ||
        millisecond > 999)
        throw EConvertError("Argumento inválido para codificar hora");
    return (hour * 3'600'000.0 + minute * 60'000.0 + second * 1000.0 + millisecond) / static_cast<double>(MsPerDay);
}

DateParts DecodeDate(TDateTime value) {
    // Rounding to milliseconds first keeps a value a hair under midnight from decoding as the
    // previous day.
    long long ms = totalMs(value);
    // Floor division for negatives: -0.5 gives day -1, which is 29/12/1899.
    long long days = ms >= 0 ? ms / MsPerDay : -((-ms + MsPerDay - 1) / MsPerDay);
    return civilFromDays(days - EpochShift);
}

TimeParts DecodeTime(TDateTime value) {
    // For -0.5 the remainder is -43200000; negated it decodes as 12:00.
    long long ms = totalMs(value) % MsPerDay;
    if (ms < 0) ms = -ms;  // negative dates keep a positive time of day
    return {static_cast<int>(ms / 3'600'000), static_cast<int>(ms / 60'000 % 60), static_cast<int>(ms / 1000 % 60),
            static_cast<int>(ms % 1000)};
}

// Passing an empty function restores the system clock, since Now() tests the function before
// calling it.
void SetClock(std::function<TDateTime()> clock) { clockRef() = std::move(clock); }

TDateTime LocalDateTime(std::time_t t, int millisecond) {
    std::tm local{};
    // localtime_r is the reentrant POSIX form and fills the caller's struct.
    localtime_r(&t, &local);
    return EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) +
           EncodeTime(local.tm_hour, local.tm_min, local.tm_sec, millisecond);
}

TDateTime SystemNow() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    // The milliseconds are taken apart because time_t carries whole seconds only.
    const int ms = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    return LocalDateTime(system_clock::to_time_t(now), ms);
}

TDateTime FileDateTime(const std::filesystem::path& arquivo) {
    using namespace std::chrono;
    // file_clock is converted to the system clock first so that to_time_t can be used; the result
    // has no milliseconds.
    const auto quando = file_clock::to_sys(std::filesystem::last_write_time(arquivo));
    return LocalDateTime(system_clock::to_time_t(floor<seconds>(quando)));
}

TDateTime Now() { return clockRef() ? clockRef()() : SystemNow(); }

// Midnight of the current day, taken from the same replaceable clock as Now().
TDateTime Date() { return std::floor(Now()); }

std::string DateToStr(TDateTime value) { return FormatDateTime("dd/mm/yyyy", value); }

std::string TimeToStr(TDateTime value) { return FormatDateTime("hh:nn:ss", value); }

std::string DateTimeToStr(TDateTime value) {
    std::string s = DateToStr(value);
    // The time is added only when the rounded milliseconds of the day are not zero: 45000.5 prints
    // "dd/mm/yyyy 12:00:00", 45000.0 prints the date alone.
    if (totalMs(value) % MsPerDay != 0) s += " " + TimeToStr(value);
    return s;
}

std::string FormatDateTime(std::string_view format, TDateTime value) {
    const DateParts d = DecodeDate(value);
    const TimeParts t = DecodeTime(value);
    std::string out;
    std::size_t i = 0;
    char last = 0;  // the last letter token: "m" right after "h" is the minute
    auto run = [&](char c) {
        std::size_t n = 0;
        while (i + n < format.size() && (format[i + n] | 0x20) == c) ++n;
        return n;
    };
    while (i < format.size()) {
        // OR-ing 0x20 lowercases ASCII letters; characters that are not letters only meet the
        // default case.
        const char c = static_cast<char>(format[i] | 0x20);
        std::size_t n;
        // Quoted text is copied without its quotes; an unclosed quote copies up to the end of the
        // format.
        if (format[i] == '"' || format[i] == '\'') {
            const char q = format[i++];
            while (i < format.size() && format[i] != q) out += format[i++];
            if (i < format.size()) ++i;
            continue;
        }
        if (c >= 'a' && c <= 'z') {
            // Any other letter token in between, even one copied as is, ends the minute reading:
            // in "hh:mm" the colon keeps "mm" the minute, in "h d m" it is the month.
            const bool minute = c == 'm' && last == 'h';
            last = c;
            if (minute) {
                n = run('m');
                out += pad(t.minute, n >= 2 ? 2 : 1);
                i += n;
                continue;
            }
        }
        switch (c) {
            case 'd': n = run('d'); out += pad(d.day, n >= 2 ? 2 : 1); break;
            case 'm': n = run('m'); out += pad(d.month, n >= 2 ? 2 : 1); break;
            // Three or more y give the four-digit year; one or two give its last two digits, so
            // "y" also prints two.
            case 'y': n = run('y'); out += n >= 3 ? pad(d.year, 4) : pad(d.year % 100, 2); break;
            case 'h': n = run('h'); out += pad(t.hour, n >= 2 ? 2 : 1); break;
            case 'n': n = run('n'); out += pad(t.minute, n >= 2 ? 2 : 1); break;
            case 's': n = run('s'); out += pad(t.second, n >= 2 ? 2 : 1); break;
            // Only three or more z pad to three digits; "zz" prints 5 ms as "5".
            case 'z': n = run('z'); out += pad(t.millisecond, n >= 3 ? 3 : 1); break;
            // Any other character, letters included, is copied one at a time.
            default: out += format[i]; n = 1; break;
        }
        i += n;
    }
    return out;
}

namespace {
// The value a parser reads from the whole text (blanks around ignored), or nothing.
template <class Parser>
std::optional<TDateTime> whole(std::string_view text, Parser parse) {
    // Requires the parser to consume the whole trimmed text, so trailing characters make it fail.
    text = trim(text);
    std::size_t pos = 0;
    auto v = parse(text, pos);
    if (!v || pos != text.size()) return std::nullopt;
    return v;
}
}  // namespace

std::optional<TDateTime> TryStrToDate(std::string_view text) { return whole(text, parseDate); }

std::optional<TDateTime> TryStrToTime(std::string_view text) { return whole(text, parseTime); }

std::optional<TDateTime> TryStrToDateTime(std::string_view text) {
    text = trim(text);
    std::size_t pos = 0;
    auto d = parseDate(text, pos);
    // A text that is not a date is tried as a time alone from its start: "12:30" fails the first
    // '/' and then parses as a time.
    if (!d) return TryStrToTime(text);
    if (pos == text.size()) return d;
    // At least one blank must separate date and time; further blanks are skipped.
    if (text[pos] != ' ') return std::nullopt;
    while (pos < text.size() && text[pos] == ' ') ++pos;
    auto t = parseTime(text, pos);
    // Once the date has parsed, a bad time fails the whole text; it is not retried as a time
    // alone.
    if (!t || pos != text.size()) return std::nullopt;
    return *d + *t;
}

TDateTime StrToDate(std::string_view text) {
    if (auto v = TryStrToDate(text)) return *v;
    throw EConvertError("'" + std::string(text) + "' não é uma data válida");
}

TDateTime StrToDateTime(std::string_view text) {
    if (auto v = TryStrToDateTime(text)) return *v;
    throw EConvertError("'" + std::string(text) + "' não é uma data e hora válida");
}

}  // namespace talvex::rtl
