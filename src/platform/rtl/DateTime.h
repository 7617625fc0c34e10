#pragma once
// Dates as the original run-time library keeps them: days since 30/12/1899 in the whole part,
// the time of day as the fraction. 0 is the empty date.
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace talvex::rtl {

using TDateTime = double;

struct DateParts {
    int year = 0, month = 0, day = 0;
};
struct TimeParts {
    int hour = 0, minute = 0, second = 0, millisecond = 0;
};

bool IsValidDate(int year, int month, int day);
int DaysInMonth(int year, int month);
// Throw EConvertError for an impossible date or time.
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int minute, int second, int millisecond);
std::optional<TDateTime> TryEncodeDate(int year, int month, int day);
DateParts DecodeDate(TDateTime value);
TimeParts DecodeTime(TDateTime value);

// The clock behind Now() and Date(); tests and the manual event loop replace it.
void SetClock(std::function<TDateTime()> clock);
TDateTime SystemNow();
TDateTime Now();
// A moment of the system clock in the local time of the machine.
TDateTime LocalDateTime(std::time_t t, int millisecond = 0);
// A file's last modification, to the second, in local time (filesystem_error when it cannot be read).
TDateTime FileDateTime(const std::filesystem::path& arquivo);
TDateTime Date();  // today at midnight

// Process formats: "dd/mm/yyyy" and "hh:mm:ss".
std::string DateToStr(TDateTime value);
std::string TimeToStr(TDateTime value);
// Date, then a blank and the time only when the time of day is not zero.
std::string DateTimeToStr(TDateTime value);
// Tokens: d dd m mm yy yyyy h hh n nn s ss z zzz; m or mm right after h or hh is the minute;
// "/" and ":" are the process separators; text in quotes is copied.
std::string FormatDateTime(std::string_view format, TDateTime value);

// "dd/mm/yyyy" (day and month of one or two digits, a year of two or four); two-digit years
// fall in the hundred years from fifty years before the current year. Blanks around are ignored.
std::optional<TDateTime> TryStrToDate(std::string_view text);
// A date, optionally followed by a blank and "hh:mm[:ss]"; or a time alone.
std::optional<TDateTime> TryStrToDateTime(std::string_view text);
std::optional<TDateTime> TryStrToTime(std::string_view text);
TDateTime StrToDate(std::string_view text);      // EConvertError
TDateTime StrToDateTime(std::string_view text);  // EConvertError

}  // namespace talvex::rtl
