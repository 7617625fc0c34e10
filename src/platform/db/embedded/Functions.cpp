// The SQL functions the translated statements call, and the collation of texts.
#include "platform/db/embedded/Functions.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/db/Connection.h"
#include "platform/db/embedded/Cell.h"
#include "platform/db/embedded/Decimals.h"
#include "platform/db/embedded/File.h"

namespace talvex::db::embedded {

namespace {

// Gives the days from 1970-01-01 in the proleptic Gregorian calendar, with each year taken to
// start on March 1 so that a leap day falls last. For 1970-01-01: y=1969, era=4, yoe=369, doy=306,
// doe=135080, and 584388+135080-719468=0.
std::int64_t daysFromCivil(int y, int m, int d) {
    // January and February count as months 11 and 12 of the year before.
    y -= m <= 2;
    // This is floor division, so negative years fall into the right 400-year era.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = static_cast<unsigned>((153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1);
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// The inverse of daysFromCivil. Adding 719468 makes day 0 fall on 0000-03-01, which is
// daysFromCivil(0,3,1) = -719468. Month and year are then rebuilt from the March-based day of the
// era.
Date civilFromDays(std::int64_t z) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    // mp counts months from March (0 is March, 10 is January), and this turns it back into 1 to
    // 12.
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    // January and February belong to the next calendar year in the March-based count.
    return Date{static_cast<int>(y + (m <= 2)), static_cast<int>(m), static_cast<int>(d)};
}

// The nudge of 1e-13 of the magnitude, away from zero, keeps a product that floats just under a
// whole number from losing a digit. For 0.29 at 2 places, 28.999999999999996 becomes
// 29.0000000000029, which truncates to 29, giving 0.29. A negative n truncates left of the point:
// 1234 at -2 gives 12.34, then 12, then 1200.
double truncTo(double x, int n) {
    double p = std::pow(10.0, n);
    double y = x * p;
    y += std::copysign(std::fabs(y) * 1e-13, y);
    return std::trunc(y) / p;
}

// Seconds and microseconds come from one clock reading, so the fraction matches the second.
// localtime_r turns that second into local calendar fields.
Timestamp nowLocal() {
    auto now = std::chrono::system_clock::now();
    auto us = std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count();
    std::time_t secs = static_cast<std::time_t>(us / 1000000);
    std::tm tm{};
    localtime_r(&secs, &tm);
    Timestamp t;
    t.date = Date{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
    t.time = TimeOfDay{tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(us % 1000000)};
    return t;
}

}  // namespace

// ---------------------------------------------------------------- SQL functions

namespace {

// The host pointer given as user data in registerFunctions.
FunctionHost* hostOf(sqlite3_context* ctx) { return static_cast<FunctionHost*>(sqlite3_user_data(ctx)); }

// SQLITE_TRANSIENT makes SQLite copy the bytes, because the Cell belongs to the caller and dies
// after the call.
void result(sqlite3_context* ctx, const Cell& c) {
    switch (c.k) {
        case Cell::Null: sqlite3_result_null(ctx); break;
        case Cell::Int: sqlite3_result_int64(ctx, c.i); break;
        case Cell::Real: sqlite3_result_double(ctx, c.r); break;
        case Cell::Text: sqlite3_result_text(ctx, c.s.data(), static_cast<int>(c.s.size()), SQLITE_TRANSIENT); break;
        case Cell::Blob: sqlite3_result_blob(ctx, c.s.data(), static_cast<int>(c.s.size()), SQLITE_TRANSIENT); break;
    }
}

void resultText(sqlite3_context* ctx, const std::string& s) {
    sqlite3_result_text(ctx, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
}

// A NULL value gives an empty string. The byte count is read after sqlite3_value_text, so it is
// the length of the UTF-8 text form.
std::string textArg(sqlite3_value* v) {
    const unsigned char* p = sqlite3_value_text(v);
    return p ? std::string(reinterpret_cast<const char*>(p), static_cast<std::size_t>(sqlite3_value_bytes(v))) : std::string();
}

// Every exception from f becomes the SQL error of this call, with its message, instead of crossing
// SQLite's C frames.
template <class F>
void guarded(sqlite3_context* ctx, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

// Only a text argument is a timestamp. NULL, numbers and blobs return false without throwing, and
// ts is then left as it was. A text that does not parse throws. Whether the text had a date is
// discarded, and only hasTime is reported.
bool tsArg(sqlite3_value* v, Timestamp& ts, bool& hasTime) {
    if (sqlite3_value_type(v) != SQLITE_TEXT) return false;
    bool hasDate = false;
    std::string s = textArg(v);
    if (!parseTimestamp(s, ts, hasDate, hasTime)) throw DbError("Cannot convert '" + s + "' to a timestamp");
    return true;
}

// A timestamp argument that must convert.
Timestamp needTs(sqlite3_value* v, bool& hasTime) {
    Timestamp ts;
    // A non-text argument also fails here. The message quotes its text form, which is '' for NULL.
    if (!tsArg(v, ts, hasTime)) throw DbError("Cannot convert '" + textArg(v) + "' to a timestamp");
    return ts;
}

// These read the clock on every call. They are registered as not deterministic, so SQLite does not
// treat their results as constant.
void fnNow(sqlite3_context* ctx, int, sqlite3_value**) { resultText(ctx, canonTimestamp(nowLocal())); }
void fnToday(sqlite3_context* ctx, int, sqlite3_value**) { resultText(ctx, canonDate(nowLocal().date)); }
void fnCurTime(sqlite3_context* ctx, int, sqlite3_value**) { resultText(ctx, canonTime(nowLocal().time)); }

// Called as (value, code) or as (value, code, size, scale). With two arguments, size is 0 and
// scale is -1. Only the first letter of the code picks the conversion, and an empty or unknown
// code gives Conv::None. The host decides whether length limits are strict.
void fnConv(sqlite3_context* ctx, int n, sqlite3_value** a) {
    guarded(ctx, [&] {
        std::string code = textArg(a[1]);
        int size = n > 2 ? sqlite3_value_int(a[2]) : 0;
        int scale = n > 3 ? sqlite3_value_int(a[3]) : -1;
        Conv c = Conv::None;
        switch (code.empty() ? '-' : code[0]) {
            case 'S': c = Conv::Text; break;
            case 'C': c = Conv::StoredText; break;
            case 'N': c = Conv::Number; break;
            case 'I': c = Conv::Integer; break;
            case 'D': c = Conv::Date; break;
            case 'T': c = Conv::Timestamp; break;
            case 'M': c = Conv::Time; break;
            case 'd': c = Conv::DateOrTimestamp; break;
            default: break;
        }
        result(ctx, convert(cellFromSqlite(a[0]), c, scale, size, hostOf(ctx)->strictLength()));
    });
}

void fnFormat(sqlite3_context* ctx, int, sqlite3_value** a) {
    guarded(ctx, [&] {
        Timestamp ts;
        bool hasTime = false;
        // A value that is not text, a number for instance, is only turned into text, and its style
        // is ignored.
        if (!tsArg(a[0], ts, hasTime)) {
            result(ctx, convert(cellFromSqlite(a[0]), Conv::Text));
            return;
        }
        // A NULL style counts as 0. That, like any style not listed, falls to the default: the
        // canonical form, with the time only when the text had one.
        int style = sqlite3_value_type(a[1]) == SQLITE_NULL ? 0 : sqlite3_value_int(a[1]);
        char b[64];
        const Date& d = ts.date;
        const TimeOfDay& t = ts.time;
        switch (style) {
            // A two-digit-year style prints year % 100. For 2024-03-07, style 1 gives "03/07/24"
            // and style 101 gives "03/07/2024".
            case 1: std::snprintf(b, sizeof b, "%02d/%02d/%02d", d.month, d.day, d.year % 100); break;
            case 101: std::snprintf(b, sizeof b, "%02d/%02d/%04d", d.month, d.day, d.year); break;
            case 2: std::snprintf(b, sizeof b, "%02d.%02d.%02d", d.year % 100, d.month, d.day); break;
            case 102: std::snprintf(b, sizeof b, "%04d.%02d.%02d", d.year, d.month, d.day); break;
            case 3: std::snprintf(b, sizeof b, "%02d/%02d/%02d", d.day, d.month, d.year % 100); break;
            case 103: std::snprintf(b, sizeof b, "%02d/%02d/%04d", d.day, d.month, d.year); break;
            case 4: std::snprintf(b, sizeof b, "%02d.%02d.%02d", d.day, d.month, d.year % 100); break;
            case 104: std::snprintf(b, sizeof b, "%02d.%02d.%04d", d.day, d.month, d.year); break;
            case 5: std::snprintf(b, sizeof b, "%02d-%02d-%02d", d.day, d.month, d.year % 100); break;
            case 105: std::snprintf(b, sizeof b, "%02d-%02d-%04d", d.day, d.month, d.year); break;
            case 10: std::snprintf(b, sizeof b, "%02d-%02d-%02d", d.month, d.day, d.year % 100); break;
            case 110: std::snprintf(b, sizeof b, "%02d-%02d-%04d", d.month, d.day, d.year); break;
            case 11: std::snprintf(b, sizeof b, "%02d/%02d/%02d", d.year % 100, d.month, d.day); break;
            case 111: std::snprintf(b, sizeof b, "%04d/%02d/%02d", d.year, d.month, d.day); break;
            case 12: std::snprintf(b, sizeof b, "%02d%02d%02d", d.year % 100, d.month, d.day); break;
            case 112: std::snprintf(b, sizeof b, "%04d%02d%02d", d.year, d.month, d.day); break;
            case 21:
            case 121:
                // Styles 21 and 121 keep milliseconds, the microseconds divided by 1000, so
                // .123456 prints as .123.
                std::snprintf(b, sizeof b, "%04d-%02d-%02d %02d:%02d:%02d.%03d", d.year, d.month, d.day, t.hour, t.minute, t.second,
                              t.microsecond / 1000);
                break;
            case 23: std::snprintf(b, sizeof b, "%04d-%02d-%02d", d.year, d.month, d.day); break;
            case 108: std::snprintf(b, sizeof b, "%02d:%02d:%02d", t.hour, t.minute, t.second); break;
            case 20:
            case 120: std::snprintf(b, sizeof b, "%04d-%02d-%02d %02d:%02d:%02d", d.year, d.month, d.day, t.hour, t.minute, t.second); break;
            default: {
                std::string s = hasTime ? canonTimestamp(ts) : canonDate(d);
                resultText(ctx, s);
                return;
            }
        }
        resultText(ctx, b);
    });
}

// A text written in a CONVERT style read back into the unambiguous yyyy-mm-dd[ time] form; texts the
// style does not describe go on unchanged, for the usual conversion to judge.
void fnUnformat(sqlite3_context* ctx, int, sqlite3_value** a) {
    guarded(ctx, [&] {
        if (sqlite3_value_type(a[0]) == SQLITE_NULL) {
            sqlite3_result_null(ctx);
            return;
        }
        std::string s = textArg(a[0]);
        // % 100 makes each four-digit-year style read like its two-digit one, so 103 acts as 3.
        // Only the day-first styles 3, 4 and 5 and the month-first styles 1 and 10 are rewritten.
        int style = sqlite3_value_type(a[1]) == SQLITE_NULL ? 0 : sqlite3_value_int(a[1]) % 100;
        bool dayFirst = style == 3 || style == 4 || style == 5;
        bool monthFirst = style == 1 || style == 10;
        // The date is the first word after leading spaces. The rest, with its leading space, is
        // added back unchanged after the rewritten date.
        std::size_t b = s.find_first_not_of(' ');
        std::size_t e = b == std::string::npos ? b : s.find(' ', b);
        std::string date = b == std::string::npos ? std::string() : s.substr(b, e == std::string::npos ? e : e - b);
        std::string rest = e == std::string::npos ? std::string() : s.substr(e);
        // At most three digit groups of up to four digits each, separated by single non-digit
        // characters of any kind.
        int part[3] = {0, 0, 0};
        int digits[3] = {0, 0, 0};
        int n = 0;
        bool ok = !date.empty();
        for (std::size_t i = 0; ok && i < date.size(); ++i) {
            char c = date[i];
            if (c >= '0' && c <= '9') {
                // A fifth digit in one group stops the parse, and the text goes on unchanged.
                if (digits[n] == 4) ok = false;
                else {
                    part[n] = part[n] * 10 + (c - '0');
                    ++digits[n];
                }
            } else if (digits[n] == 0 || ++n > 2) {
                ok = false;
            }
        }
        // yyyy/mm/dd is read as such whatever the style
        if (!ok || n != 2 || digits[2] == 0 || digits[0] > 2 || (!dayFirst && !monthFirst)) {
            resultText(ctx, s);
            return;
        }
        // Example: "07/03/24 10:00" in style 103 gives groups 7, 3 and 24. Day-first makes day 7
        // and month 3, the year becomes 2024, and the result is "2024-03-07 10:00".
        int day = dayFirst ? part[0] : part[1];
        int month = dayFirst ? part[1] : part[0];
        int year = part[2];
        if (digits[2] <= 2) year += year < 50 ? 2000 : 1900;  // the default nearest century
        char out[32];
        std::snprintf(out, sizeof out, "%04d-%02d-%02d", year, month, day);
        resultText(ctx, out + rest);
    });
}

// Part names match in any case, and an unknown part throws. WEEK is not among them here.
int partValue(const std::string& part, const Timestamp& ts) {
    const Date& d = ts.date;
    std::string p = upper(part);
    if (p == "YEAR" || p == "YY" || p == "YYYY") return d.year;
    if (p == "MONTH" || p == "MM" || p == "M") return d.month;
    if (p == "DAY" || p == "DD" || p == "D") return d.day;
    if (p == "QUARTER" || p == "QQ" || p == "Q") return (d.month - 1) / 3 + 1;
    if (p == "HOUR" || p == "HH") return ts.time.hour;
    if (p == "MINUTE" || p == "MI" || p == "N") return ts.time.minute;
    if (p == "SECOND" || p == "SS" || p == "S") return ts.time.second;
    if (p == "MILLISECOND" || p == "MS") return ts.time.microsecond / 1000;
    if (p == "MICROSECOND" || p == "MCS" || p == "US") return ts.time.microsecond;
    std::int64_t days = daysFromCivil(d.year, d.month, d.day);
    // C++ % can be negative before 1970, and adding 11 keeps the sum non-negative before the final
    // % 7. Day 0, 1970-01-01, a Thursday, gives (0+11)%7+1 = 5.
    if (p == "WEEKDAY" || p == "DW") return static_cast<int>(((days % 7) + 11) % 7) + 1;  // Sunday = 1
    // The day of the year counts from 1 for January 1.
    if (p == "DAYOFYEAR" || p == "DY") return static_cast<int>(days - daysFromCivil(d.year, 1, 1)) + 1;
    throw DbError("Date part '" + part + "' is not supported");
}

const char* const kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};
const char* const kDayNames[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// Called as (part, date). A NULL date gives NULL. A date that is not convertible text, a number
// for instance, is an error.
void fnDatePart(sqlite3_context* ctx, int, sqlite3_value** a) {
    guarded(ctx, [&] {
        if (sqlite3_value_type(a[1]) == SQLITE_NULL) return sqlite3_result_null(ctx);
        bool hasTime = false;
        sqlite3_result_int(ctx, partValue(textArg(a[0]), needTs(a[1], hasTime)));
    });
}

// The month and the day of the week by name, every other part as its number.
void fnDateName(sqlite3_context* ctx, int, sqlite3_value** a) {
    guarded(ctx, [&] {
        if (sqlite3_value_type(a[1]) == SQLITE_NULL) return sqlite3_result_null(ctx);
        bool hasTime = false;
        const std::string p = upper(textArg(a[0]));
        // v is 1 to 12 for a month and 1 to 7 for a weekday, so v - 1 indexes the name tables.
        const int v = partValue(p, needTs(a[1], hasTime));
        if (p == "MONTH" || p == "MM" || p == "M") resultText(ctx, kMonthNames[v - 1]);
        else if (p == "WEEKDAY" || p == "DW") resultText(ctx, kDayNames[v - 1]);
        else resultText(ctx, std::to_string(v));
    });
}

// Years and quarters become months, and weeks become days, before anything is added. Parts below a
// second are not supported.
Timestamp addTo(Timestamp ts, const std::string& part, std::int64_t n) {
    std::string p = upper(part);
    if (p == "YEAR" || p == "YY" || p == "YYYY") {
        p = "MONTH";
        n *= 12;
    } else if (p == "QUARTER" || p == "QQ" || p == "Q") {
        p = "MONTH";
        n *= 3;
    } else if (p == "WEEK" || p == "WK") {
        p = "DAY";
        n *= 7;
    }
    // Month arithmetic keeps the time of day and clamps the day to the new month's length.
    // 2024-01-31 plus 1 month is 2024-02-29.
    if (p == "MONTH" || p == "MM" || p == "M") {
        std::int64_t m = ts.date.year * 12LL + (ts.date.month - 1) + n;
        ts.date.year = static_cast<int>(m / 12);
        ts.date.month = static_cast<int>(m % 12) + 1;
        ts.date.day = std::min(ts.date.day, daysInMonth(ts.date.year, ts.date.month));
        return ts;
    }
    std::int64_t secs = 0;
    // Every day-like part adds whole days.
    if (p == "DAY" || p == "DD" || p == "D" || p == "DAYOFYEAR" || p == "DY" || p == "DW" || p == "WEEKDAY") secs = n * 86400;
    else if (p == "HOUR" || p == "HH") secs = n * 3600;
    else if (p == "MINUTE" || p == "MI" || p == "N") secs = n * 60;
    else if (p == "SECOND" || p == "SS" || p == "S") secs = n;
    else throw DbError("Date part '" + part + "' is not supported");
    // The other parts add seconds to an absolute second count, which is then split again.
    // Microseconds are left untouched. 2024-03-10 23:00 plus 2 HOUR is 2024-03-11 01:00.
    std::int64_t total = daysFromCivil(ts.date.year, ts.date.month, ts.date.day) * 86400 + ts.time.hour * 3600 +
                         ts.time.minute * 60 + ts.time.second + secs;
    // This is floor division, so a total before 1970 still leaves a rest between 0 and 86399.
    std::int64_t days = total >= 0 ? total / 86400 : (total - 86399) / 86400;
    std::int64_t rest = total - days * 86400;
    ts.date = civilFromDays(days);
    ts.time.hour = static_cast<int>(rest / 3600);
    ts.time.minute = static_cast<int>(rest % 3600 / 60);
    ts.time.second = static_cast<int>(rest % 60);
    return ts;
}

// Called as (part, count, date), and a NULL count or date gives NULL.
void fnDateAdd(sqlite3_context* ctx, int, sqlite3_value** a) {
    guarded(ctx, [&] {
        if (sqlite3_value_type(a[1]) == SQLITE_NULL || sqlite3_value_type(a[2]) == SQLITE_NULL) {
            sqlite3_result_null(ctx);
            return;
        }
        bool hasTime = false;
        const Timestamp r = addTo(needTs(a[2], hasTime), textArg(a[0]), sqlite3_value_int64(a[1]));
        // A plain date stays a plain date unless the sum moved it off midnight. '2024-03-07' plus
        // 24 HOUR is '2024-03-08', but plus 1 HOUR it is a timestamp.
        bool datePart = r.time == TimeOfDay{} && !hasTime;
        resultText(ctx, datePart ? canonDate(r.date) : canonTimestamp(r));
    });
}

// Called as (part, from, to), giving to - from. YEAR, MONTH and QUARTER count the boundaries
// crossed: 2023-12-31 to 2024-01-01 is 1 YEAR.
void fnDateDiff(sqlite3_context* ctx, int, sqlite3_value** a) {
    guarded(ctx, [&] {
        if (sqlite3_value_type(a[1]) == SQLITE_NULL || sqlite3_value_type(a[2]) == SQLITE_NULL) {
            sqlite3_result_null(ctx);
            return;
        }
        Timestamp x, y;
        bool h = false;
        tsArg(a[1], x, h);
        tsArg(a[2], y, h);
        std::string p = upper(textArg(a[0]));
        std::int64_t r = 0;
        if (p == "YEAR" || p == "YY" || p == "YYYY") r = y.date.year - x.date.year;
        else if (p == "MONTH" || p == "MM" || p == "M") r = (y.date.year - x.date.year) * 12LL + (y.date.month - x.date.month);
        else if (p == "QUARTER" || p == "QQ") r = ((y.date.year * 12LL + y.date.month - 1) / 3) - ((x.date.year * 12LL + x.date.month - 1) / 3);
        else {
            std::int64_t dx = daysFromCivil(x.date.year, x.date.month, x.date.day);
            std::int64_t dy = daysFromCivil(y.date.year, y.date.month, y.date.day);
            std::int64_t sx = dx * 86400 + x.time.hour * 3600 + x.time.minute * 60 + x.time.second;
            std::int64_t sy = dy * 86400 + y.time.hour * 3600 + y.time.minute * 60 + y.time.second;
            // DAY compares the dates only, and the time of day plays no part.
            if (p == "DAY" || p == "DD" || p == "D") r = dy - dx;
            else if (p == "WEEK" || p == "WK") {
                // the Sundays after the first date up to the second; day 3 counted from 1970-01-01 is a Sunday
                auto weeks = [](std::int64_t d) { return d - 3 >= 0 ? (d - 3) / 7 : -((3 - d + 6) / 7); };
                // Saturday 1970-01-03 (day 2) to Sunday 1970-01-04 (day 3) is weeks(3)-weeks(2) =
                // 0-(-1) = 1.
                r = weeks(dy) - weeks(dx);
            }
            // the smaller units count whole ones elapsed, not boundaries crossed
            else if (p == "HOUR" || p == "HH") r = (sy - sx) / 3600;
            else if (p == "MINUTE" || p == "MI" || p == "N") r = (sy - sx) / 60;
            else if (p == "SECOND" || p == "SS" || p == "S") r = sy - sx;
            else throw DbError("Date part '" + p + "' is not supported");
        }
        sqlite3_result_int64(ctx, r);
    });
}

// Called as (date, format). Symbols match in any case and are tried in this order, longest first.
// The same letters mean different things depending on the character just written. With 2024-03-07
// 09:05:02.123456, "yyyy-mm-dd hh:mm:ss.sss" gives "2024-03-07 09:05:02.123".
void fnDateFormat(sqlite3_context* ctx, int, sqlite3_value** a) {
    guarded(ctx, [&] {
        Timestamp ts;
        bool h = false;
        if (sqlite3_value_type(a[0]) == SQLITE_NULL) {
            sqlite3_result_null(ctx);
            return;
        }
        if (!tsArg(a[0], ts, h)) throw DbError("Cannot convert '" + textArg(a[0]) + "' to a date");
        std::string f = textArg(a[1]);
        std::string out;
        char b[16];
        // a number symbol written in one case is zero padded, in mixed case (Mm, Dd) it is not
        auto number = [&](std::size_t at, std::size_t n, int v) {
            bool upperCase = std::isupper(static_cast<unsigned char>(f[at]));
            bool sameCase = true;
            for (std::size_t k = 1; k < n; ++k) sameCase = sameCase && (std::isupper(static_cast<unsigned char>(f[at + k])) != 0) == upperCase;
            std::snprintf(b, sizeof b, "%0*d", sameCase ? static_cast<int>(n) : 1, v);
            out += b;
        };
        for (std::size_t i = 0; i < f.size();) {
            auto starts = [&](const char* tok) { return iequals(std::string_view(f).substr(i, std::strlen(tok)), tok); };
            if (starts("yyyy")) {
                number(i, 4, ts.date.year);
                i += 4;
            } else if (starts("yy")) {
                number(i, 2, ts.date.year % 100);
                i += 2;
            } else if (starts("mmm") || starts("ddd")) {
                // names as long as the run of letters, cased like the symbol
                char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(f[i])));
                std::size_t n = 0;
                while (i + n < f.size() && std::tolower(static_cast<unsigned char>(f[i + n])) == letter) ++n;
                std::string name;
                if (letter == 'm') {
                    name = kMonthNames[(ts.date.month + 11) % 12];
                } else {
                    std::int64_t days = daysFromCivil(ts.date.year, ts.date.month, ts.date.day);
                    // Same weekday arithmetic as partValue, without its +1, so Sunday is index 0.
                    name = kDayNames[((days % 7) + 11) % 7];
                }
                name = name.substr(0, n);
                bool allUpper = true, allLower = true;
                for (std::size_t k = 0; k < n; ++k) {
                    allUpper = allUpper && std::isupper(static_cast<unsigned char>(f[i + k]));
                    allLower = allLower && std::islower(static_cast<unsigned char>(f[i + k]));
                }
                for (char& c : name) {
                    if (allUpper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                    else if (allLower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                }
                out += name;
                i += n;
            } else if (starts("s") && !out.empty() && out.back() == '.') {
                // after the seconds' point: that many digits of the fraction
                std::size_t n = 0;
                while (i + n < f.size() && (f[i + n] == 's' || f[i + n] == 'S')) ++n;
                std::snprintf(b, sizeof b, "%06d", ts.time.microsecond);
                out.append(b, std::min<std::size_t>(n, 6));
                i += n;
            } else if (starts("mm")) {
                // mm right after ':' is minutes, and anywhere else it is the month.
                bool minutes = !out.empty() && out.back() == ':';
                number(i, 2, minutes ? ts.time.minute : ts.date.month);
                i += 2;
            } else if (starts("dd")) {
                number(i, 2, ts.date.day);
                i += 2;
            } else if (starts("hh")) {
                number(i, 2, ts.time.hour);
                i += 2;
            } else if (starts("nn")) {
                number(i, 2, ts.time.minute);
                i += 2;
            } else if (starts("ss")) {
                number(i, 2, ts.time.second);
                i += 2;
            } else {
                // Any character that starts no symbol, a single d or m for instance, is copied as
                // it is.
                out += f[i++];
            }
        }
        resultText(ctx, out);
    });
}

void fnSubstr(sqlite3_context* ctx, int n, sqlite3_value** a) {
    if (sqlite3_value_type(a[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    if (sqlite3_value_type(a[1]) == SQLITE_NULL || (n > 2 && sqlite3_value_type(a[2]) == SQLITE_NULL)) {
        sqlite3_result_null(ctx);
        return;
    }
    // the server's default (option ANSI_SUBSTRING on): a start before the first character counts
    // positions that are not there, and a negative length is an error
    std::string s = textArg(a[0]);
    // Positions and lengths count UTF-8 characters, not bytes.
    std::int64_t len = static_cast<std::int64_t>(utf8Length(s));
    std::int64_t start = sqlite3_value_int64(a[1]);
    std::int64_t end = len + 1;
    if (n > 2) {
        std::int64_t count = sqlite3_value_int64(a[2]);
        if (count < 0) {
            sqlite3_result_error(ctx, ("Value " + std::to_string(count) + " out of range for destination").c_str(), -1);
            return;
        }
        // end is one past the last character taken. SUBSTR('abcdef', 0, 3) gives end 3 and start
        // 1, so the result is "ab".
        end = std::min(end, start + count);
    }
    start = std::max<std::int64_t>(start, 1);
    // A start beyond the text, or a count that ends before position 1, gives an empty text.
    if (start >= end) {
        resultText(ctx, "");
        return;
    }
    resultText(ctx, utf8Sub(s, static_cast<std::size_t>(start - 1), static_cast<std::size_t>(end - start)));
}

void fnLeft(sqlite3_context* ctx, int, sqlite3_value** a) {
    if (sqlite3_value_type(a[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    std::string s = textArg(a[0]);
    // A negative count gives an empty text.
    std::int64_t n = std::max<std::int64_t>(0, sqlite3_value_int64(a[1]));
    resultText(ctx, utf8Sub(s, 0, static_cast<std::size_t>(n)));
}

void fnRight(sqlite3_context* ctx, int, sqlite3_value** a) {
    if (sqlite3_value_type(a[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    std::string s = textArg(a[0]);
    std::size_t len = utf8Length(s);
    std::size_t n = static_cast<std::size_t>(std::max<std::int64_t>(0, sqlite3_value_int64(a[1])));
    // A count of at least the text's length returns the whole text. Otherwise the last n
    // characters are returned.
    resultText(ctx, n >= len ? s : utf8Sub(s, len - n, n));
}

// Letters of Latin-1 written in UTF-8 fold like ASCII ones (ç/Ç, ã/Ã, é/É ...).
std::string foldCase(const std::string& s, bool toUpper) {
    std::string r = s;
    // Bytes of other multibyte characters are all 0x80 or above and are left as they are.
    for (std::size_t i = 0; i < r.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(r[i]);
        if (c < 0x80) {
            r[i] = static_cast<char>(toUpper ? std::toupper(c) : std::tolower(c));
        } else if (c == 0xC3 && i + 1 < r.size()) {
            unsigned char d = static_cast<unsigned char>(r[i + 1]);
            // After the lead byte 0xC3, second bytes 0xA0 to 0xBE are the lower-case letters and
            // 0x80 to 0x9E their upper-case pairs, 0x20 apart. 0xB7 and 0x97 are the division and
            // multiplication signs and are skipped.
            if (toUpper && d >= 0xA0 && d <= 0xBE && d != 0xB7) r[i + 1] = static_cast<char>(d - 0x20);
            if (!toUpper && d >= 0x80 && d <= 0x9E && d != 0x97) r[i + 1] = static_cast<char>(d + 0x20);
            ++i;
        }
    }
    return r;
}

void fnUpper(sqlite3_context* ctx, int, sqlite3_value** a) {
    if (sqlite3_value_type(a[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    resultText(ctx, foldCase(textArg(a[0]), true));
}
void fnLower(sqlite3_context* ctx, int, sqlite3_value** a) {
    if (sqlite3_value_type(a[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    resultText(ctx, foldCase(textArg(a[0]), false));
}

// Byte-wise order in which ASCII letters and the 0xC3 Latin-1 letters fold to upper case. Folded
// 'a' (0x41) therefore sorts before '_' (0x5F). When the compared prefix is equal, the shorter key
// sorts first: "ab" equals "AB", and "ab" sorts before "abc".
int noCase(void*, int la, const void* pa, int lb, const void* pb) {
    const unsigned char* a = static_cast<const unsigned char*>(pa);
    const unsigned char* b = static_cast<const unsigned char*>(pb);
    int i = 0, j = 0;
    while (i < la && j < lb) {
        unsigned x = a[i], y = b[j];
        // most bytes of keys compared are the same; a lead byte of a Latin-1 letter pairs with the next
        if (x == y && x != 0xC3) {
            ++i;
            ++j;
            continue;
        }
        if (x < 0x80 && y < 0x80) {
            if (x >= 'a' && x <= 'z') x -= 32;
            if (y >= 'a' && y <= 'z') y -= 32;
            if (x != y) return x < y ? -1 : 1;
            ++i;
            ++j;
            continue;
        }
        // When only one side has a 0xC3 pair, or a 0xC3 ends a key, the raw bytes decide.
        if (x == 0xC3 && y == 0xC3 && i + 1 < la && j + 1 < lb) {
            unsigned p = a[i + 1], q = b[j + 1];
            if (p >= 0xA0 && p <= 0xBE && p != 0xB7) p -= 0x20;
            if (q >= 0xA0 && q <= 0xBE && q != 0xB7) q -= 0x20;
            if (p != q) return p < q ? -1 : 1;
            i += 2;
            j += 2;
            continue;
        }
        if (x != y) return x < y ? -1 : 1;
        ++i;
        ++j;
    }
    if (la - i == lb - j) return 0;
    return (la - i) < (lb - j) ? -1 : 1;
}

// LIKE of the dialect: % and _ over characters, letters compared without regard to case.
bool likeMatch(std::string_view text, std::string_view pat, int esc) {
    // Greedy matching that remembers only the last '%'. On a mismatch, that '%' takes one more
    // character of the text and matching resumes after it. For "abc" against "%c", the '%' absorbs
    // "a" and then "b" before 'c' matches.
    std::size_t t = 0, p = 0, starP = std::string_view::npos, starT = 0;
    auto charLen = [](std::string_view s, std::size_t i) {
        std::size_t k = i + 1;
        while (k < s.size() && (static_cast<unsigned char>(s[k]) & 0xC0) == 0x80) ++k;
        return k - i;
    };
    while (t < text.size()) {
        if (p < pat.size()) {
            char pc = pat[p];
            // The character after the escape is matched as itself, even '%' or '_'. An escape as
            // the last pattern character is an ordinary one.
            if (esc >= 0 && static_cast<unsigned char>(pc) == esc && p + 1 < pat.size()) {
                std::size_t lp = charLen(pat, p + 1), lt = charLen(text, t);
                if (noCase(nullptr, static_cast<int>(lt), text.data() + t, static_cast<int>(lp), pat.data() + p + 1) == 0) {
                    t += lt;
                    p += 1 + lp;
                    continue;
                }
            } else if (pc == '%') {
                starP = ++p;
                starT = t;
                continue;
            } else if (pc == '_') {
                // '_' takes one whole UTF-8 character.
                t += charLen(text, t);
                p += 1;
                continue;
            } else {
                // Characters are compared whole through the collation, so 'é' matches 'É'.
                std::size_t lp = charLen(pat, p), lt = charLen(text, t);
                if (noCase(nullptr, static_cast<int>(lt), text.data() + t, static_cast<int>(lp), pat.data() + p) == 0) {
                    t += lt;
                    p += lp;
                    continue;
                }
            }
        }
        // A mismatch, or a pattern used up while text remains, fails unless an earlier '%' can
        // take more.
        if (starP == std::string_view::npos) return false;
        starT += charLen(text, starT);
        t = starT;
        p = starP;
    }
    while (p < pat.size() && pat[p] == '%') ++p;
    return p == pat.size();
}

void fnLike(sqlite3_context* ctx, int n, sqlite3_value** a) {
    if (sqlite3_value_type(a[0]) == SQLITE_NULL || sqlite3_value_type(a[1]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    int esc = -1;
    if (n > 2 && sqlite3_value_type(a[2]) != SQLITE_NULL) {
        std::string e = textArg(a[2]);
        // Only the first byte of the escape text counts, and an empty escape means none.
        if (!e.empty()) esc = static_cast<unsigned char>(e[0]);
    }
    // like(pattern, text[, escape]) is how SQLite calls it
    sqlite3_result_int(ctx, likeMatch(textArg(a[1]), textArg(a[0]), esc) ? 1 : 0);
}

void fnPlus(sqlite3_context* ctx, int, sqlite3_value** a) {
    int ta = sqlite3_value_type(a[0]), tb = sqlite3_value_type(a[1]);
    if (ta == SQLITE_NULL || tb == SQLITE_NULL) return sqlite3_result_null(ctx);
    // Two texts are joined. Any other pair is added as numbers, and the conversion's errors become
    // SQL errors.
    if (ta == SQLITE_TEXT && tb == SQLITE_TEXT) return resultText(ctx, textArg(a[0]) + textArg(a[1]));
    guarded(ctx, [&] {
        Cell x = convert(cellFromSqlite(a[0]), Conv::Number), y = convert(cellFromSqlite(a[1]), Conv::Number);
        // Two integers stay an integer sum, and any real operand makes the sum a double.
        if (x.k == Cell::Int && y.k == Cell::Int) return sqlite3_result_int64(ctx, x.i + y.i);
        double dx = x.k == Cell::Int ? static_cast<double>(x.i) : x.r, dy = y.k == Cell::Int ? static_cast<double>(y.i) : y.r;
        sqlite3_result_double(ctx, dx + dy);
    });
}

// Always real division: 7/2 is 3.5. A zero divisor is an error, not NULL.
void fnDiv(sqlite3_context* ctx, int, sqlite3_value** a) {
    if (sqlite3_value_type(a[0]) == SQLITE_NULL || sqlite3_value_type(a[1]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    double y = sqlite3_value_double(a[1]);
    if (y == 0) return sqlite3_result_error(ctx, "Division by zero", -1);
    sqlite3_result_double(ctx, sqlite3_value_double(a[0]) / y);
}

void fnIDiv(sqlite3_context* ctx, int, sqlite3_value** a) {
    if (sqlite3_value_type(a[0]) == SQLITE_NULL || sqlite3_value_type(a[1]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    // Any non-integer operand divides as doubles and truncates toward zero: 7.5/2 gives 3, and
    // -7/2 gives -3.
    if (sqlite3_value_type(a[0]) != SQLITE_INTEGER || sqlite3_value_type(a[1]) != SQLITE_INTEGER) {
        double y = sqlite3_value_double(a[1]);
        if (y == 0) return sqlite3_result_error(ctx, "Division by zero", -1);
        return sqlite3_result_int64(ctx, static_cast<std::int64_t>(std::trunc(sqlite3_value_double(a[0]) / y)));
    }
    std::int64_t x = sqlite3_value_int64(a[0]), y = sqlite3_value_int64(a[1]);
    if (y == 0) return sqlite3_result_error(ctx, "Division by zero", -1);
    // Dividing by -1 is an unsigned negation, so the lowest int64 wraps to itself instead of
    // overflowing.
    if (y == -1) return sqlite3_result_int64(ctx, static_cast<std::int64_t>(0ULL - static_cast<std::uint64_t>(x)));
    sqlite3_result_int64(ctx, x / y);
}

void fnRound(sqlite3_context* ctx, int, sqlite3_value** a) {
    if (sqlite3_value_type(a[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    int n = sqlite3_value_int(a[1]);
    // An integer rounded to zero or more places is already exact. A negative place count sends it
    // through roundTo as a double.
    if (sqlite3_value_type(a[0]) == SQLITE_INTEGER && n >= 0) return sqlite3_result_int64(ctx, sqlite3_value_int64(a[0]));
    sqlite3_result_double(ctx, roundTo(sqlite3_value_double(a[0]), n));
}

void fnTruncnum(sqlite3_context* ctx, int, sqlite3_value** a) {
    if (sqlite3_value_type(a[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    int n = sqlite3_value_int(a[1]);
    // Integers at zero or more places are returned as they are. Otherwise truncTo works on the
    // double: 1234 at -2 gives 1200.
    if (sqlite3_value_type(a[0]) == SQLITE_INTEGER && n >= 0) return sqlite3_result_int64(ctx, sqlite3_value_int64(a[0]));
    sqlite3_result_double(ctx, truncTo(sqlite3_value_double(a[0]), n));
}

// Called as (text, search[, offset]), and any NULL argument gives NULL. The result is the 1-based
// character position of the match, or 0 when there is none. An offset of 0 or 1 searches from the
// start.
void fnLocate(sqlite3_context* ctx, int n, sqlite3_value** a) {
    for (int i = 0; i < n; ++i)
        if (sqlite3_value_type(a[i]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    std::string s = textArg(a[0]), sub = textArg(a[1]);
    std::int64_t offset = n > 2 ? sqlite3_value_int64(a[2]) : 1;
    std::size_t p = std::string::npos;
    if (offset < 0) {
        // from the end: the last match, leaving out -offset - 1 characters of the end
        std::int64_t len = static_cast<std::int64_t>(utf8Length(s));
        // LOCATE('abcabc', 'b', -3) keeps 6-3+1 = 4 characters, "abca", and its last 'b' is at
        // position 2. With -1 the whole text is kept, giving 5.
        std::int64_t kept = std::max<std::int64_t>(0, len + offset + 1);
        std::string_view head = std::string_view(s).substr(0, utf8Offset(s, static_cast<std::size_t>(kept)));
        p = head.rfind(sub);
    } else {
        p = s.find(sub, utf8Offset(s, static_cast<std::size_t>(std::max<std::int64_t>(1, offset) - 1)));
    }
    sqlite3_result_int64(ctx, p == std::string::npos ? 0 : static_cast<std::int64_t>(utf8Length(std::string_view(s).substr(0, p))) + 1);
}

// STR(number[, length[, decimals]]): right aligned in `length` characters (10), rounded to `decimals`
// (0); decimals give way when the number does not fit, and a whole part that does not fit is asterisks.
void fnStr(sqlite3_context* ctx, int n, sqlite3_value** a) {
    for (int i = 0; i < n; ++i)
        if (sqlite3_value_type(a[i]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    std::int64_t length = n > 1 ? sqlite3_value_int64(a[1]) : 10;
    std::int64_t decimals = n > 2 ? sqlite3_value_int64(a[2]) : 0;
    // A length outside 1 to 128 gives NULL, and decimals are clamped to 0 through 30.
    if (length < 1 || length > 128) return sqlite3_result_null(ctx);
    decimals = std::clamp<std::int64_t>(decimals, 0, 30);
    double x = sqlite3_value_double(a[0]);
    std::string text;
    // Each pass drops one decimal until the text fits. A 6-character text at 2 decimals that must
    // fit in 5 is redone at 1 decimal.
    for (;;) {
        text = numberText(roundTo(x, static_cast<int>(decimals)), static_cast<int>(decimals));
        if (static_cast<std::int64_t>(text.size()) <= length || decimals == 0) break;
        --decimals;
    }
    // A text that is still too long at 0 decimals is replaced by `length` asterisks.
    if (static_cast<std::int64_t>(text.size()) > length) text.assign(static_cast<std::size_t>(length), '*');
    resultText(ctx, std::string(static_cast<std::size_t>(length) - text.size(), ' ') + text);
}

// STRING(a, ...): the texts one after another, NULL ones as empty; NULL when all are NULL.
void fnString(sqlite3_context* ctx, int n, sqlite3_value** a) {
    std::string r;
    bool any = false;
    for (int i = 0; i < n; ++i) {
        if (sqlite3_value_type(a[i]) == SQLITE_NULL) continue;
        any = true;
        r += textArg(a[i]);
    }
    // A call with no arguments also gives NULL.
    if (!any) return sqlite3_result_null(ctx);
    resultText(ctx, r);
}

void fnRepeat(sqlite3_context* ctx, int, sqlite3_value** a) {
    if (sqlite3_value_type(a[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    std::string s = textArg(a[0]), r;
    // A count of zero or less gives an empty text. So does a NULL count, since sqlite3_value_int
    // reads NULL as 0.
    int n = sqlite3_value_int(a[1]);
    for (int i = 0; i < n; ++i) r += s;
    resultText(ctx, r);
}

// The first argument names the function and the rest are its arguments. The host runs it, and its
// exceptions become the SQL error.
void fnUdf(sqlite3_context* ctx, int n, sqlite3_value** a) {
    guarded(ctx, [&] {
        std::vector<Cell> args;
        for (int i = 1; i < n; ++i) args.push_back(cellFromSqlite(a[i]));
        result(ctx, hostOf(ctx)->callFunction(textArg(a[0]), std::move(args)));
    });
}

// Gives 1 or 0, as the host says.
void fnFireTriggers(sqlite3_context* ctx, int, sqlite3_value**) { sqlite3_result_int(ctx, hostOf(ctx)->fireTriggers() ? 1 : 0); }

// A code for a type: first by its name before any '(', so DECIMAL(10,2) matches DECIMAL, then by
// its field type. Anything else gives 0.
int domainOf(const SqlType& t) {
    const std::string& n = t.name;
    auto base = n.substr(0, n.find('('));
    if (base == "SMALLINT") return 1;
    if (base == "TINYINT") return 19;
    if (base == "BIGINT" || base == "UNSIGNED BIGINT") return 20;
    if (base == "BIT") return 24;
    if (base == "DECIMAL" || base == "DEC") return 27;
    if (base == "FLOAT" || base == "REAL") return 4;
    if (base == "DOUBLE" || base == "DOUBLE PRECISION") return 5;
    if (base == "VARCHAR" || base == "NVARCHAR") return 9;
    if (base == "LONG VARCHAR" || base == "TEXT") return 8;
    if (base == "LONG BINARY" || base == "IMAGE") return 11;
    if (base == "VARBINARY") return 12;
    switch (t.type) {
        case FieldType::Text: return 7;
        case FieldType::Memo: return 8;
        case FieldType::Integer: return 2;
        case FieldType::Decimal: return 3;
        case FieldType::Date: return 6;
        case FieldType::DateTime: return 13;
        case FieldType::Time: return 14;
        case FieldType::Boolean: return 24;
        case FieldType::Binary: return 10;
        default: return 0;
    }
}

void fnDomain(sqlite3_context* ctx, int, sqlite3_value** a) { sqlite3_result_int(ctx, domainOf(typeFromName(textArg(a[0])))); }
void fnWidth(sqlite3_context* ctx, int, sqlite3_value** a) {
    SqlType t = typeFromName(textArg(a[0]));
    int w = t.size;
    // Integer widths follow the name-based code: BIGINT gives 8, SMALLINT 2, TINYINT 1, and any
    // other integer 4. Other types use their declared size unless listed here.
    if (t.type == FieldType::Integer) w = domainOf(t) == 20 ? 8 : domainOf(t) == 1 ? 2 : domainOf(t) == 19 ? 1 : 4;
    else if (t.type == FieldType::Date) w = 4;
    else if (t.type == FieldType::DateTime) w = 8;
    else if (t.type == FieldType::Decimal && t.scale < 0) w = 8;
    else if (t.type == FieldType::Memo) w = 32767;
    sqlite3_result_int(ctx, w);
}
void fnScale(sqlite3_context* ctx, int, sqlite3_value** a) {
    SqlType t = typeFromName(textArg(a[0]));
    // Only a decimal with a positive scale reports it, and everything else gives 0.
    sqlite3_result_int(ctx, t.type == FieldType::Decimal && t.scale > 0 ? t.scale : 0);
}

}  // namespace

void registerFunctions(sqlite3* db, FunctionHost* host) {
    struct F {
        const char* name;
        int n;
        void (*fn)(sqlite3_context*, int, sqlite3_value**);
        bool deterministic;
    };
    // A name with several argument counts is registered once per count, and -1 accepts any count.
    // The entries named like replace SQLite's own like for both two and three arguments.
    static const F fns[] = {
        {"sa_now", 0, fnNow, false},          {"sa_today", 0, fnToday, false},     {"sa_curtime", 0, fnCurTime, false},
        {"sa_conv", 4, fnConv, true},         {"sa_conv", 2, fnConv, true},        {"sa_format", 2, fnFormat, true},
        {"sa_unformat", 2, fnUnformat, true},
        {"sa_datepart", 2, fnDatePart, true}, {"sa_dateadd", 3, fnDateAdd, true},  {"sa_datediff", 3, fnDateDiff, true},
        {"sa_datename", 2, fnDateName, true}, {"sa_dateformat", 2, fnDateFormat, true},
        {"sa_substr", 2, fnSubstr, true},     {"sa_substr", 3, fnSubstr, true},    {"sa_left", 2, fnLeft, true},
        {"sa_right", 2, fnRight, true},       {"sa_upper", 1, fnUpper, true},      {"sa_lower", 1, fnLower, true},
        {"sa_plus", 2, fnPlus, true},         {"sa_div", 2, fnDiv, true},          {"sa_round", 2, fnRound, true},
        {"sa_idiv", 2, fnIDiv, true},
        {"sa_truncnum", 2, fnTruncnum, true}, {"sa_str", 1, fnStr, true},          {"sa_str", 2, fnStr, true},
        {"sa_str", 3, fnStr, true},           {"sa_string", -1, fnString, true},
        {"sa_locate", 2, fnLocate, true},     {"sa_locate", 3, fnLocate, true},    {"sa_repeat", 2, fnRepeat, true},
        {"sa_udf", -1, fnUdf, false},         {"sa_fire_triggers", 0, fnFireTriggers, false},
        {"like", 2, fnLike, true},            {"like", 3, fnLike, true},
        {"sa_domain", 1, fnDomain, true},     {"sa_width", 1, fnWidth, true},      {"sa_scale", 1, fnScale, true},
    };
    // host is shared by every function as user data and is never freed by SQLite, so it must
    // outlive the connection. The deterministic flag lets SQLite use those functions where
    // constant results are required, for instance in indexes.
    for (const auto& f : fns)
        sqlite3_create_function_v2(db, f.name, f.n, SQLITE_UTF8 | (f.deterministic ? SQLITE_DETERMINISTIC : 0), host, f.fn,
                                   nullptr, nullptr, nullptr);
    // The collation named kNoCase orders texts with noCase.
    sqlite3_create_collation_v2(db, kNoCase, SQLITE_UTF8, nullptr, noCase, nullptr);
}

}  // namespace talvex::db::embedded
