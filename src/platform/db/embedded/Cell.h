#pragma once
// A value while the engine holds it, and its conversions: to the place it goes, from and to the
// database layer's values, SQLite's and the dialect's literals; date and time texts.
#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "platform/db/Value.h"
#include "platform/db/embedded/Lexer.h"
#include "platform/db/embedded/SqlType.h"

namespace talvex::db::embedded {

// SQLite's storage classes.
struct Cell {
    enum Kind : unsigned char { Null, Int, Real, Text, Blob };
    Kind k = Null;
    std::int64_t i = 0;
    double r = 0;
    std::string s;

    static Cell null() { return {}; }
    static Cell integer(std::int64_t v) { Cell c; c.k = Int; c.i = v; return c; }
    static Cell real(double v) { Cell c; c.k = Real; c.r = v; return c; }
    static Cell text(std::string v) { Cell c; c.k = Text; c.s = std::move(v); return c; }
    static Cell blob(std::string v) { Cell c; c.k = Blob; c.s = std::move(v); return c; }
};

// How a value is converted before it reaches a place of a known type.
// StoredText: a text written into a column of declared length; what does not fit is an error unless
// it is only blanks or the user's option STRING_RTRUNCATION is 'OFF'.
// DateOrTimestamp: a value compared with a DATE: its date when it falls at midnight, else its time
// stamp, which sorts after the date text of its day and before the next one.
enum class Conv : unsigned char { None, Text, Number, Integer, Date, Timestamp, Time, StoredText, DateOrTimestamp };

Conv convFor(const SqlType& t);
// Throws DbError when the value does not convert.
Cell convert(const Cell& v, Conv conv, int scale = -1, int size = 0, bool strictLength = true);
Cell convert(Cell&& v, Conv conv, int scale = -1, int size = 0, bool strictLength = true);
Cell cellFromValue(const Value& v);
Value valueFromCell(const Cell& c, const SqlType& t);
Value valueFromCell(Cell&& c, const SqlType& t);  // takes a text over instead of copying it
// A stored date, time or time stamp text read as the column's kind (the text itself when it is none).
Value valueFromDateText(std::string_view text, const SqlType& t);
Cell cellFromLiteral(const Literal& l);
Cell cellFromSqlite(sqlite3_value* v);
Cell columnCell(sqlite3_stmt* st, int i);
void bindCell(sqlite3_stmt* st, int index, const Cell& c);
std::string numberText(double v, int scale);
std::string sqlQuote(const std::string& s);
std::string cellSqlLiteral(const Cell& c);
// Parses 'yyyy/mm/dd', 'yyyy-mm-dd' with an optional time; false when it is not a date.
bool parseTimestamp(std::string_view s, Timestamp& ts, bool& hasDate, bool& hasTime);
std::string canonDate(const Date& d);
std::string canonTimestamp(const Timestamp& t);
std::string canonTime(const TimeOfDay& t);
int daysInMonth(int y, int m);

// Texts in UTF-8 counted in characters.
std::size_t utf8Length(std::string_view s);
// Byte offset of the character with index `chars` (0-based); s.size() when past the end.
std::size_t utf8Offset(std::string_view s, std::size_t chars);
std::string utf8Sub(std::string_view s, std::size_t from, std::size_t count);

}  // namespace talvex::db::embedded
