/*
 * Connects to a data source through the ODBC driver manager, runs text statements with bound
 * values, and hands rows back through a result set that reads each column by its driver type.
 * OdbcHandles holds the connection handle and is shared by the connection and every result set it
 * returns, so the handle outlives whichever owner goes last. Each result set registers itself
 * there, which lets a disconnect free the open statements before the connection closes. Named
 * bindings are rewritten into positional markers, and a parameterised text that answered no rows
 * is kept prepared so the same text sent again reuses it. Transactions switch autocommit off and
 * back on, and closing rolls back an open transaction.
 */
#include "platform/db/odbc/OdbcConnection.h"

#include <charconv>
#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <set>
#include <utility>
#include <variant>
#include <vector>

namespace talvex::db::odbc {

// Declared ahead so OdbcHandles can keep pointers to the open result sets.
class OdbcResultSet;

// Owned through shared_ptr by the connection and by each result set, so the destructor, which
// disconnects and frees the connection handle, runs only when the last owner is gone.
struct OdbcHandles {
    SQLHDBC dbc = SQL_NULL_HDBC;
    bool connected = false;
    // Raw pointers: the result set constructor inserts itself and its destructor removes it, so
    // the set never holds a destroyed result.
    std::set<OdbcResultSet*> results;  // open results, released before a disconnect
    // The last text with bound values that answered no rows, prepared: a row loop sends it again.
    SQLHSTMT prepared = SQL_NULL_HSTMT;
    // Compared with the rewritten text in execute; an exact match reuses the prepared handle
    // instead of preparing again.
    std::string preparedSql;

    OdbcHandles() = default;
    // Copying is deleted because two copies would free the same handles twice.
    OdbcHandles(const OdbcHandles&) = delete;
    OdbcHandles& operator=(const OdbcHandles&) = delete;
    ~OdbcHandles();
    void disconnect();
};

namespace {

// The driver's diagnostic records of a handle, one per line.
std::string diagnostics(SQLSMALLINT type, SQLHANDLE handle) {
    std::string out;
    // Record numbers start at 1, and the loop stops at the first number the driver cannot return,
    // which is the one past the last record.
    for (SQLSMALLINT rec = 1;; ++rec) {
        SQLCHAR state[8] = {};
        SQLINTEGER native = 0;
        std::vector<SQLCHAR> msg(1024);
        SQLSMALLINT len = 0;
        SQLRETURN rc = SQLGetDiagRec(type, handle, rec, state, &native, msg.data(),
                                     static_cast<SQLSMALLINT>(msg.size()), &len);
        if (!SQL_SUCCEEDED(rc)) break;
        // A reported length at or above the buffer size means the message was cut; for example, a
        // 1500-character message is fetched again into a 1501-byte buffer.
        if (len >= static_cast<SQLSMALLINT>(msg.size())) {
            msg.resize(static_cast<std::size_t>(len) + 1);
            rc = SQLGetDiagRec(type, handle, rec, state, &native, msg.data(), static_cast<SQLSMALLINT>(msg.size()),
                               &len);
            if (!SQL_SUCCEEDED(rc)) break;
        }
        if (!out.empty()) out += '\n';
        // The length is clamped to the buffer less its terminator, so a length that is still too
        // long cannot read past the end.
        out.append(reinterpret_cast<const char*>(msg.data()),
                   std::min<std::size_t>(static_cast<std::size_t>(len), msg.size() - 1));
    }
    return out;
}

// Prefers the driver's own messages; a null handle or a handle with no records throws the fixed
// fallback text instead.
[[noreturn]] void fail(SQLSMALLINT type, SQLHANDLE handle, const char* fallback) {
    std::string text = handle ? diagnostics(type, handle) : std::string();
    throw DbError(text.empty() ? std::string(fallback) : text);
}

// SQL_SUCCEEDED also accepts SQL_SUCCESS_WITH_INFO, so driver warnings never throw.
void check(SQLRETURN rc, SQLSMALLINT type, SQLHANDLE handle, const char* fallback) {
    if (!SQL_SUCCEEDED(rc)) fail(type, handle, fallback);
}

// Quotes a connection string value: a value holding ; { } = or a leading or trailing space is
// wrapped in braces and each } is doubled, so "a}b;c" becomes "{a}}b;c}". An empty value stays as
// it is.
std::string braced(std::string_view v) {
    const bool plain = v.find_first_of(";{}=") == std::string_view::npos &&
                       (v.empty() || (v.front() != ' ' && v.back() != ' '));
    if (plain) return std::string(v);
    std::string s = "{";
    for (char c : v) {
        s += c;
        if (c == '}') s += '}';
    }
    return s + "}";
}

bool sameName(std::string_view a, std::string_view b) {
    // Case-insensitive comparison; the cast to unsigned char keeps tolower defined for bytes above
    // 127.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

bool isIdent(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Each params entry points into the caller's bindings, so it is valid only while those bindings
// live.
struct MarkedText {
    std::string sql;
    std::vector<const Value*> params;
};

// Named bindings become positional: each `:NAME` of the text outside quotes and comments that
// names a binding turns into `?`. Without named markers the bindings go in their order.
MarkedText markers(std::string_view sql, std::span<const Binding> bindings) {
    MarkedText out;
    // Resets the output to the unchanged text with every binding in its given order.
    auto inOrder = [&] {
        out.sql.assign(sql);
        out.params.clear();
        for (const auto& b : bindings) out.params.push_back(&b.value);
        return out;
    };
    if (std::none_of(bindings.begin(), bindings.end(), [](const Binding& b) { return !b.name.empty(); }))
        return inOrder();

    std::string& s = out.sql;
    for (std::size_t i = 0; i < sql.size();) {
        const char c = sql[i];
        // A quoted run is copied unchanged up to the next quote of the same kind, or to the end
        // when it is unclosed. A doubled quote closes the run and opens a new one, which gives the
        // same output.
        if (c == '\'' || c == '"') {
            const auto close = sql.find(c, i + 1);
            const auto end = close == std::string_view::npos ? sql.size() : close + 1;
            s.append(sql.substr(i, end - i));
            i = end;
        } else if ((c == '-' || c == '/') && i + 1 < sql.size() && sql[i + 1] == c) {
            const auto nl = sql.find('\n', i);
            const auto end = nl == std::string_view::npos ? sql.size() : nl;
            s.append(sql.substr(i, end - i));
            i = end;
        } else if (c == '/' && i + 1 < sql.size() && sql[i + 1] == '*') {
            const auto close = sql.find("*/", i + 2);
            const auto end = close == std::string_view::npos ? sql.size() : close + 2;
            s.append(sql.substr(i, end - i));
            i = end;
        } else if (c == ':' && i + 1 < sql.size() && isIdent(sql[i + 1]) &&
                   !std::isdigit(static_cast<unsigned char>(sql[i + 1])) && (i == 0 || (sql[i - 1] != ':' && !isIdent(sql[i - 1])))) {
            std::size_t end = i + 1;
            while (end < sql.size() && isIdent(sql[end])) ++end;
            const auto name = sql.substr(i + 1, end - i - 1);
            // The first binding whose name matches is used; a name that appears twice yields two
            // markers bound to the same value.
            const auto b = std::find_if(bindings.begin(), bindings.end(),
                                        [&](const Binding& x) { return sameName(x.name, name); });
            // Names with no matching binding stay in the text as they were written.
            if (b == bindings.end()) {
                s.append(sql.substr(i, end - i));
            } else {
                s += '?';
                out.params.push_back(&b->value);
            }
            i = end;
        } else {
            s += c;
            ++i;
        }
    }
    // Named bindings exist but no marker in the text used them, so they are bound by position
    // instead.
    if (out.params.empty()) return inOrder();
    return out;
}

// One bound parameter's buffer; it lives until the statement is released.
struct ParamBuffer {
    std::vector<unsigned char> data;
    SQLLEN indicator = 0;
};

// Copies the raw bytes of a fixed-size value or ODBC struct, and the indicator gives its byte
// size.
template <class T> void put(ParamBuffer& p, const T& v) {
    p.data.resize(sizeof(T));
    std::memcpy(p.data.data(), &v, sizeof(T));
    p.indicator = static_cast<SQLLEN>(sizeof(T));
}

// Starts from char/varchar with column size 1; the visitor then sets the C type, SQL type, column
// size and decimal digits for the variant alternative held, and fills the buffer.
void bindParameter(SQLHSTMT stmt, SQLUSMALLINT number, const Value& value, ParamBuffer& p) {
    SQLSMALLINT cType = SQL_C_CHAR, sqlType = SQL_VARCHAR, digits = 0;
    SQLULEN size = 1;
    struct Visitor {
        ParamBuffer& p;
        SQLSMALLINT& cType;
        SQLSMALLINT& sqlType;
        SQLULEN& size;
        SQLSMALLINT& digits;
        // The copy ends in a zero byte that the indicator excludes; the column size is at least 1,
        // so an empty string declares size 1.
        void text(std::string_view s) {
            p.data.assign(s.begin(), s.end());
            p.data.push_back(0);
            p.indicator = static_cast<SQLLEN>(s.size());
            size = std::max<SQLULEN>(s.size(), 1);
        }
        // A null keeps the default types and sends a one-byte buffer marked SQL_NULL_DATA.
        void operator()(std::monostate) {
            p.data.assign(1, 0);
            p.indicator = SQL_NULL_DATA;
        }
        void operator()(std::int64_t v) {
            put(p, static_cast<SQLBIGINT>(v));
            cType = SQL_C_SBIGINT;
            sqlType = SQL_BIGINT;
            // 19 is the number of decimal digits in the largest signed 64-bit value.
            size = 19;
        }
        // Decimals go to the driver as text. Precision counts only the digit characters, so
        // "-123.45" with scale 2 declares size 5 and 2 digits.
        void operator()(const Decimal& v) {
            text(v.digits);
            sqlType = SQL_DECIMAL;
            const auto count = std::count_if(v.digits.begin(), v.digits.end(),
                                             [](char c) { return c >= '0' && c <= '9'; });
            size = static_cast<SQLULEN>(std::max<std::ptrdiff_t>(count, 1));
            digits = static_cast<SQLSMALLINT>(v.scale);
        }
        void operator()(double v) {
            put(p, v);
            cType = SQL_C_DOUBLE;
            sqlType = SQL_DOUBLE;
            size = 15;
        }
        void operator()(const std::string& v) {
            text(v);
            // Strings over 8000 characters are declared as long varchar.
            if (v.size() > 8000) sqlType = SQL_LONGVARCHAR;
        }
        void operator()(const Date& v) {
            SQL_DATE_STRUCT d{static_cast<SQLSMALLINT>(v.year), static_cast<SQLUSMALLINT>(v.month),
                              static_cast<SQLUSMALLINT>(v.day)};
            put(p, d);
            cType = SQL_C_TYPE_DATE;
            sqlType = SQL_TYPE_DATE;
            size = 10;
        }
        void operator()(const Timestamp& v) {
            SQL_TIMESTAMP_STRUCT t{static_cast<SQLSMALLINT>(v.date.year),  static_cast<SQLUSMALLINT>(v.date.month),
                                   static_cast<SQLUSMALLINT>(v.date.day),  static_cast<SQLUSMALLINT>(v.time.hour),
                                   static_cast<SQLUSMALLINT>(v.time.minute), static_cast<SQLUSMALLINT>(v.time.second),
                                   static_cast<SQLUINTEGER>(v.time.microsecond) * 1000u};
            put(p, t);
            cType = SQL_C_TYPE_TIMESTAMP;
            sqlType = SQL_TYPE_TIMESTAMP;
            // 26 is the length of "YYYY-MM-DD hh:mm:ss.ffffff", with 6 fractional digits.
            size = 26;
            digits = 6;
        }
        void operator()(const TimeOfDay& v) {
            SQL_TIME_STRUCT t{static_cast<SQLUSMALLINT>(v.hour), static_cast<SQLUSMALLINT>(v.minute),
                              static_cast<SQLUSMALLINT>(v.second)};
            put(p, t);
            cType = SQL_C_TYPE_TIME;
            sqlType = SQL_TYPE_TIME;
            // 8 is the length of "hh:mm:ss"; the time struct has no fraction, so microseconds are
            // dropped.
            size = 8;
        }
        void operator()(bool v) {
            put(p, static_cast<unsigned char>(v ? 1 : 0));
            cType = SQL_C_BIT;
            sqlType = SQL_BIT;
        }
        void operator()(const Blob& v) {
            p.data = v;
            // An empty blob still gets one byte, so the data pointer is valid, while the indicator
            // says 0 bytes.
            if (p.data.empty()) p.data.push_back(0);
            p.indicator = static_cast<SQLLEN>(v.size());
            cType = SQL_C_BINARY;
            sqlType = SQL_LONGVARBINARY;
            size = std::max<SQLULEN>(v.size(), 1);
        }
    };
    std::visit(Visitor{p, cType, sqlType, size, digits}, value.storage());
    // The buffer length includes the text terminator; the indicator carries the true data length.
    const SQLRETURN rc = SQLBindParameter(stmt, number, SQL_PARAM_INPUT, cType, sqlType, size, digits, p.data.data(),
                                          static_cast<SQLLEN>(p.data.size()), &p.indicator);
    check(rc, SQL_HANDLE_STMT, stmt, "Falha ao associar parâmetro");
}

// Maps a driver SQL type to a field class; any type not listed is read as text.
FieldType fieldType(SQLSMALLINT sqlType) {
    switch (sqlType) {
        case SQL_CHAR:
        case SQL_VARCHAR:
        case SQL_WCHAR:
        case SQL_WVARCHAR:
        case SQL_GUID:
            return FieldType::Text;
        case SQL_LONGVARCHAR:
        case SQL_WLONGVARCHAR:
            return FieldType::Memo;
        case SQL_TINYINT:
        case SQL_SMALLINT:
        case SQL_INTEGER:
        case SQL_BIGINT:
            return FieldType::Integer;
        // Floats have no class of their own: they are numbers, read as double.
        case SQL_NUMERIC:
        case SQL_DECIMAL:
        case SQL_REAL:
        case SQL_FLOAT:
        case SQL_DOUBLE:
            return FieldType::Decimal;
        case SQL_TYPE_DATE:
        case SQL_DATE:
            return FieldType::Date;
        case SQL_TYPE_TIMESTAMP:
        case SQL_TIMESTAMP:
            return FieldType::DateTime;
        case SQL_TYPE_TIME:
        case SQL_TIME:
            return FieldType::Time;
        case SQL_BIT:
            return FieldType::Boolean;
        case SQL_BINARY:
        case SQL_VARBINARY:
        case SQL_LONGVARBINARY:
            return FieldType::Binary;
        default:
            return FieldType::Text;
    }
}

// Approximate numeric types are read as double and are given scale 0.
bool isFloat(SQLSMALLINT sqlType) { return sqlType == SQL_REAL || sqlType == SQL_FLOAT || sqlType == SQL_DOUBLE; }

}  // namespace

// The driver's text of a number brought to the column's scale, rounding half away from zero.
Decimal decimalFromText(std::string_view text, int scale) {
    scale = std::max(scale, 0);
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    const auto point = text.find('.');
    std::string whole(text.substr(0, point));
    std::string frac(point == std::string_view::npos ? std::string_view{} : text.substr(point + 1));
    const auto digitsOnly = [](const std::string& s) {
        return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    // Any other character, or no digits at all, goes through from_chars on the unsigned text. If
    // parsing fails, v stays 0.
    if (!digitsOnly(whole) || !digitsOnly(frac) || (whole.empty() && frac.empty())) {
        // Exponent forms and the like: the driver gave a float, keep what it holds.
        double v = 0;  // from_chars: the driver writes a point whatever the process locale
        std::from_chars(text.data(), text.data() + text.size(), v);
        return Decimal::fromDouble(negative ? -v : v, scale);
    }
    // A text like ".5" gets the whole part "0".
    if (whole.empty()) whole = "0";
    const auto s = static_cast<std::size_t>(scale);
    if (frac.size() > s) {
        // The first dropped digit decides the rounding; at scale 0, "2.5" drops "5" and rounds to
        // "3".
        const bool up = frac[s] >= '5';
        frac.resize(s);
        if (up) {
            // Carry runs through the joined digits: "9.995" at scale 2 gives "999", then "000",
            // and a leading 1 is inserted to make "1000", which splits into "10" and "00".
            std::string all = whole + frac;
            std::size_t i = all.size();
            while (i > 0) {
                --i;
                if (all[i] == '9') {
                    all[i] = '0';
                } else {
                    ++all[i];
                    break;
                }
                if (i == 0) all.insert(all.begin(), '1');
            }
            whole = all.substr(0, all.size() - s);
            frac = all.substr(all.size() - s);
        }
    }
    frac.resize(s, '0');
    const auto nz = whole.find_first_not_of('0');
    // Leading zeros are removed, and a whole part of only zeros becomes "0".
    whole = nz == std::string::npos ? "0" : whole.substr(nz);
    // A value that rounds to zero loses its sign, so "-0.001" at scale 2 gives "0.00".
    const bool zero = whole == "0" && frac.find_first_not_of('0') == std::string::npos;
    std::string digits = (negative && !zero ? "-" : "") + whole;
    if (s > 0) digits += "." + frac;
    return Decimal{digits, scale};
}

// Owns one statement handle and the parameter buffers bound to it. It describes the columns once
// at construction, and next fetches a row and reads every column into values_.
class OdbcResultSet : public ResultSet {
public:
    OdbcResultSet(std::shared_ptr<OdbcHandles> handles, SQLHSTMT stmt, std::vector<ParamBuffer> params)
        : handles_(std::move(handles)), stmt_(stmt), params_(std::move(params)) {
        // Registered so a disconnect on the shared handles can free this statement before the
        // connection closes.
        handles_->results.insert(this);
        SQLSMALLINT count = 0;
        check(SQLNumResultCols(stmt_, &count), SQL_HANDLE_STMT, stmt_, "Falha ao ler as colunas");
        for (SQLUSMALLINT i = 1; i <= static_cast<SQLUSMALLINT>(count); ++i) {
            std::vector<SQLCHAR> name(256);
            SQLSMALLINT nameLen = 0, type = 0, digits = 0, nullable = 0;
            SQLULEN size = 0;
            check(SQLDescribeCol(stmt_, i, name.data(), static_cast<SQLSMALLINT>(name.size()), &nameLen, &type, &size,
                                 &digits, &nullable),
                  SQL_HANDLE_STMT, stmt_, "Falha ao ler as colunas");
            Column c;
            // Names longer than 255 bytes are cut to fit the buffer.
            c.name.assign(reinterpret_cast<const char*>(name.data()),
                          std::min<std::size_t>(static_cast<std::size_t>(nameLen), name.size() - 1));
            c.type = fieldType(type);
            // Column sizes above the int range are capped.
            c.size = static_cast<int>(std::min<SQLULEN>(size, 0x7fffffff));
            // Only exact numerics keep the driver's scale; floats are read as double.
            c.scale = c.type == FieldType::Decimal && !isFloat(type) ? digits : 0;
            columns_.push_back(std::move(c));
            sqlTypes_.push_back(type);
        }
        values_.resize(columns_.size());
    }

    // Frees the statement and then unregisters, so a later disconnect no longer reaches this
    // object.
    ~OdbcResultSet() override {
        release();
        handles_->results.erase(this);
    }

    const std::vector<Column>& columns() const override { return columns_; }

    // A null statement means either the end was reached, which returns false, or the connection
    // released it, which throws.
    bool next() override {
        if (!stmt_) {
            if (done_) return false;
            throw DbError("A conexão desta consulta foi fechada");
        }
        const SQLRETURN rc = SQLFetch(stmt_);
        if (rc == SQL_NO_DATA) {
            done_ = true;
            // After the last row, value() returns nulls.
            std::fill(values_.begin(), values_.end(), Value{});
            release();  // frees the server's cursor as soon as the last row is read
            return false;
        }
        check(rc, SQL_HANDLE_STMT, stmt_, "Falha ao ler a linha");
        // Every column is read in ascending order right after the fetch, which is the order in
        // which SQLGetData may be called by default.
        for (std::size_t i = 0; i < columns_.size(); ++i) values_[i] = read(i);
        return true;
    }

    // at() throws for a column index out of range.
    const Value& value(std::size_t column) const override { return values_.at(column); }

    // The connection is going away: the statement goes with it.
    void release() {
        if (stmt_) SQLFreeHandle(SQL_HANDLE_STMT, stmt_);
        stmt_ = SQL_NULL_HSTMT;
        params_.clear();
    }

private:
    // Reads a fixed-size value into out; false means the column is null.
    template <class T> bool fixed(SQLUSMALLINT col, SQLSMALLINT cType, T& out) {
        SQLLEN ind = 0;
        const SQLRETURN rc = SQLGetData(stmt_, col, cType, &out, sizeof(T), &ind);
        check(rc, SQL_HANDLE_STMT, stmt_, "Falha ao ler o valor");
        return ind != SQL_NULL_DATA;
    }

    // Long texts and binaries come in pieces.
    std::optional<std::string> chunked(SQLUSMALLINT col, SQLSMALLINT cType) {
        std::string out;
        char buf[8192];
        // Character data gets a terminator in each piece, so only 8191 of the 8192 bytes hold
        // text.
        const std::size_t terminator = cType == SQL_C_CHAR ? 1 : 0;
        for (;;) {
            SQLLEN ind = 0;
            const SQLRETURN rc = SQLGetData(stmt_, col, cType, buf, sizeof buf, &ind);
            if (rc == SQL_NO_DATA) break;
            check(rc, SQL_HANDLE_STMT, stmt_, "Falha ao ler o valor");
            // A null is reported on the first call, so nothing has been appended when this
            // returns.
            if (ind == SQL_NULL_DATA) return std::nullopt;
            const std::size_t room = sizeof buf - terminator;
            // A warning with an unknown or larger total means the buffer was filled and more data
            // remains. A 20000-character text arrives as 8191, then 8191, then a final piece of
            // 3618.
            if (rc == SQL_SUCCESS_WITH_INFO && (ind == SQL_NO_TOTAL || static_cast<std::size_t>(ind) > room)) {
                out.append(buf, room);
                continue;
            }
            out.append(buf, std::min<std::size_t>(static_cast<std::size_t>(ind), room));
            break;
        }
        return out;
    }

    Value read(std::size_t index) {
        // ODBC column numbers start at 1.
        const auto col = static_cast<SQLUSMALLINT>(index + 1);
        const SQLSMALLINT type = sqlTypes_[index];
        switch (columns_[index].type) {
            case FieldType::Integer: {
                SQLBIGINT v = 0;
                return fixed(col, SQL_C_SBIGINT, v) ? Value(static_cast<std::int64_t>(v)) : Value();
            }
            case FieldType::Decimal: {
                if (isFloat(type)) {
                    double v = 0;
                    return fixed(col, SQL_C_DOUBLE, v) ? Value(v) : Value();
                }
                // Exact decimals are read as text so no digit goes through a double; the text is
                // then rounded to the column's scale.
                auto text = chunked(col, SQL_C_CHAR);
                return text ? Value(decimalFromText(*text, columns_[index].scale)) : Value();
            }
            case FieldType::Date: {
                SQL_DATE_STRUCT d{};
                if (!fixed(col, SQL_C_TYPE_DATE, d)) return {};
                return Value(Date{d.year, d.month, d.day});
            }
            case FieldType::DateTime: {
                SQL_TIMESTAMP_STRUCT t{};
                if (!fixed(col, SQL_C_TYPE_TIMESTAMP, t)) return {};
                return Value(Timestamp{Date{t.year, t.month, t.day},
                                       TimeOfDay{t.hour, t.minute, t.second, static_cast<int>(t.fraction / 1000)}});
            }
            case FieldType::Time: {
                SQL_TIME_STRUCT t{};
                if (!fixed(col, SQL_C_TYPE_TIME, t)) return {};
                return Value(TimeOfDay{t.hour, t.minute, t.second, 0});
            }
            case FieldType::Boolean: {
                unsigned char v = 0;
                return fixed(col, SQL_C_BIT, v) ? Value(v != 0) : Value();
            }
            case FieldType::Binary: {
                auto bytes = chunked(col, SQL_C_BINARY);
                return bytes ? Value(Blob(bytes->begin(), bytes->end())) : Value();
            }
            // Text, Memo and any unmapped type are read as character data.
            default: {
                auto text = chunked(col, SQL_C_CHAR);
                return text ? Value(std::move(*text)) : Value();
            }
        }
    }

    // Keeps the connection handle alive while this result exists, even after the connection object
    // is destroyed.
    std::shared_ptr<OdbcHandles> handles_;
    SQLHSTMT stmt_;
    // Must outlive every use of stmt_, because the driver reads these buffers through the bound
    // pointers.
    std::vector<ParamBuffer> params_;
    std::vector<Column> columns_;
    // The raw driver type of each column, index for index with columns_, used to tell floats from
    // exact decimals.
    std::vector<SQLSMALLINT> sqlTypes_;
    std::vector<Value> values_;
    // Set only when the fetch reports no more data, which separates a normal end from a released
    // statement.
    bool done_ = false;
};

// Frees the result statements first, then the kept prepared statement, then disconnects. The flags
// are cleared, so a second call does nothing further. Results stay registered with null
// statements, and their next() throws.
void OdbcHandles::disconnect() {
    for (auto* r : results) r->release();
    if (prepared) SQLFreeHandle(SQL_HANDLE_STMT, prepared);
    prepared = SQL_NULL_HSTMT;
    preparedSql.clear();
    if (connected) SQLDisconnect(dbc);
    connected = false;
}

// Runs when the last shared owner, the connection or a result set, lets go.
OdbcHandles::~OdbcHandles() {
    disconnect();
    if (dbc) SQLFreeHandle(SQL_HANDLE_DBC, dbc);
}

namespace {

// One environment for the process, as ODBC intends; it lives until the process ends.
SQLHENV environment() {
    static const SQLHENV env = [] {
        SQLHENV e = SQL_NULL_HENV;
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &e))) return SQLHENV{SQL_NULL_HENV};
        if (!SQL_SUCCEEDED(SQLSetEnvAttr(e, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0))) {
            SQLFreeHandle(SQL_HANDLE_ENV, e);
            return SQLHENV{SQL_NULL_HENV};
        }
        return e;
    }();
    if (!env) throw DbError("Não foi possível iniciar o ODBC");
    return env;
}

}  // namespace

// Builds the text for SQLDriverConnect; empty database, user or password values are left out, so a
// DSN "S" with user "u1" gives "DSN=S;UID=u1;".
std::string odbcConnectionString(std::string_view dsn, std::string_view database, std::string_view user,
                                 std::string_view password) {
    std::string s = "DSN=" + braced(dsn) + ";";
    // SQL Anywhere's own name for it (DATABASE is none of its connection parameters).
    if (!database.empty()) s += "DatabaseName=" + braced(database) + ";";
    if (!user.empty()) s += "UID=" + braced(user) + ";";
    if (!password.empty()) s += "PWD=" + braced(password) + ";";
    return s;
}

// Connects with SQL_DRIVER_NOPROMPT so the driver never opens a dialog. If the constructor throws,
// handles_ is destroyed and frees the allocated connection handle, and because connected is still
// false no disconnect is attempted.
OdbcConnection::OdbcConnection(std::string dsn, std::string database, std::string user, std::string password)
    : handles_(std::make_shared<OdbcHandles>()), dsn_(std::move(dsn)), user_(std::move(user)) {
    auto& h = *handles_;
    const SQLHENV env = environment();
    check(SQLAllocHandle(SQL_HANDLE_DBC, env, &h.dbc), SQL_HANDLE_ENV, env, "Não foi possível iniciar o ODBC");

    std::string text = odbcConnectionString(dsn_, database, user_, password);
    SQLCHAR out[1024];
    SQLSMALLINT outLen = 0;
    const SQLRETURN rc = SQLDriverConnect(h.dbc, nullptr, reinterpret_cast<SQLCHAR*>(text.data()),
                                          static_cast<SQLSMALLINT>(text.size()), out, sizeof out, &outLen,
                                          SQL_DRIVER_NOPROMPT);
    std::fill(text.begin(), text.end(), '\0');  // the password does not linger in memory
    // The check runs after the text is wiped; the diagnostics come from the handle, not from the
    // text.
    check(rc, SQL_HANDLE_DBC, h.dbc, ("Não foi possível conectar à fonte de dados " + dsn_).c_str());
    // The driver's completed connection string may repeat the password, so it is wiped as well.
    std::memset(out, 0, sizeof out);
    h.connected = true;

    // With no user given, the session's user name is asked from the driver; if it cannot answer,
    // user_ stays empty.
    if (user_.empty()) {
        char name[256] = {};
        SQLSMALLINT len = 0;
        if (SQL_SUCCEEDED(SQLGetInfo(h.dbc, SQL_USER_NAME, name, sizeof name, &len)))
            user_.assign(name, std::min<std::size_t>(static_cast<std::size_t>(std::max<SQLSMALLINT>(len, 0)),
                                                     sizeof name - 1));
    }
}

// Exceptions from close are swallowed because a destructor must not throw.
OdbcConnection::~OdbcConnection() {
    try {
        close();
    } catch (...) {
    }
}

bool OdbcConnection::isOpen() const { return handles_ && handles_->connected; }

// Only a definite dead report from the driver gives false; a driver that cannot answer the
// attribute counts as alive.
bool OdbcConnection::isAlive() const {
    if (!isOpen()) return false;
    SQLUINTEGER dead = SQL_CD_FALSE;
    const SQLRETURN rc = SQLGetConnectAttr(handles_->dbc, SQL_ATTR_CONNECTION_DEAD, &dead, SQL_IS_UINTEGER, nullptr);
    return !SQL_SUCCEEDED(rc) || dead != SQL_CD_TRUE;
}

// Open results are freed before the rollback, and the rollback's result is ignored. Autocommit is
// not switched back on because the connection ends right after.
void OdbcConnection::close() {
    if (!isOpen()) return;
    if (inTransaction_) {
        for (auto* r : handles_->results) r->release();
        SQLEndTran(SQL_HANDLE_DBC, handles_->dbc, SQL_ROLLBACK);
        inTransaction_ = false;
    }
    handles_->disconnect();
}

// Rewrites named markers. With parameters, the text is prepared, or the kept handle is reused;
// without them it is executed directly. Returns the first result that has columns, or nullptr.
std::unique_ptr<ResultSet> OdbcConnection::execute(std::string_view sql, std::span<const Binding> bindings) {
    if (!isOpen()) throw DbError("A conexão com " + dsn_ + " está fechada");
    auto& h = *handles_;
    MarkedText marked = markers(sql, bindings);
    const bool prepara = !marked.params.empty();
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    // Frees the statement on any exit unless it was handed to a result set or kept, both of which
    // null the handle first.
    struct Guard {
        SQLHSTMT& s;
        ~Guard() {
            if (s) SQLFreeHandle(SQL_HANDLE_STMT, s);
        }
    } guard{stmt};

    // The swap takes the kept handle and leaves h.prepared null, so a throw after this frees it
    // through the guard. SQL_CLOSE ends any open cursor and SQL_RESET_PARAMS drops the old
    // bindings before the new buffers are bound.
    if (prepara && h.prepared && h.preparedSql == marked.sql) {
        std::swap(stmt, h.prepared);
        SQLFreeStmt(stmt, SQL_CLOSE);
        SQLFreeStmt(stmt, SQL_RESET_PARAMS);
    } else {
        check(SQLAllocHandle(SQL_HANDLE_STMT, h.dbc, &stmt), SQL_HANDLE_DBC, h.dbc, "Falha ao preparar o comando");
        if (prepara)
            check(SQLPrepare(stmt, reinterpret_cast<SQLCHAR*>(marked.sql.data()), static_cast<SQLINTEGER>(marked.sql.size())),
                  SQL_HANDLE_STMT, stmt, "Falha ao preparar o comando");
    }
    // All buffers are created before binding, so their addresses do not change while they are
    // bound.
    std::vector<ParamBuffer> params(marked.params.size());
    for (std::size_t i = 0; i < marked.params.size(); ++i)
        bindParameter(stmt, static_cast<SQLUSMALLINT>(i + 1), *marked.params[i], params[i]);

    SQLRETURN rc = prepara ? SQLExecute(stmt)
                           : SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(marked.sql.data()),
                                           static_cast<SQLINTEGER>(marked.sql.size()));
    // SQL_NO_DATA, for example an UPDATE that matched no rows, is not an error.
    if (rc != SQL_NO_DATA) check(rc, SQL_HANDLE_STMT, stmt, "Falha ao executar o comando");

    // A batch may answer with row counts before its result; the first result with columns is it.
    for (;;) {
        SQLSMALLINT count = 0;
        // After SQL_NO_DATA the count stays 0 and the loop goes straight to the next result.
        if (rc != SQL_NO_DATA) check(SQLNumResultCols(stmt, &count), SQL_HANDLE_STMT, stmt, "Falha ao executar o comando");
        if (count > 0) {
            // The statement and its buffers move into the result; nulling stmt stops the guard
            // from freeing it.
            auto result = std::make_unique<OdbcResultSet>(handles_, stmt, std::move(params));
            stmt = SQL_NULL_HSTMT;
            return result;
        }
        rc = SQLMoreResults(stmt);
        if (rc == SQL_NO_DATA) break;
        check(rc, SQL_HANDLE_STMT, stmt, "Falha ao executar o comando");
    }
    // Only parameterised texts are kept, and only one at a time: the previously kept handle is
    // freed. Texts without parameters are freed by the guard.
    if (prepara) {
        // Kept for the next row; its parameters are bound again then.
        SQLFreeStmt(stmt, SQL_RESET_PARAMS);
        if (h.prepared) SQLFreeHandle(SQL_HANDLE_STMT, h.prepared);
        h.prepared = std::exchange(stmt, SQLHSTMT{});
        h.preparedSql = std::move(marked.sql);
    }
    return nullptr;
}

// With autocommit off, the next statement opens the transaction; the flag prevents a second begin.
void OdbcConnection::begin() {
    if (!isOpen()) throw DbError("A conexão com " + dsn_ + " está fechada");
    if (inTransaction_) throw DbError("Já existe uma transação em andamento");
    check(SQLSetConnectAttr(handles_->dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF),
                            SQL_IS_UINTEGER),
          SQL_HANDLE_DBC, handles_->dbc, "Falha ao iniciar a transação");
    inTransaction_ = true;
}

// The flag is cleared once the commit succeeds, even if switching autocommit back on then throws.
void OdbcConnection::commit() {
    if (!inTransaction_) throw DbError("Não há transação em andamento");
    check(SQLEndTran(SQL_HANDLE_DBC, handles_->dbc, SQL_COMMIT), SQL_HANDLE_DBC, handles_->dbc,
          "Falha ao confirmar a transação");
    inTransaction_ = false;
    check(SQLSetConnectAttr(handles_->dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON),
                            SQL_IS_UINTEGER),
          SQL_HANDLE_DBC, handles_->dbc, "Falha ao confirmar a transação");
}

// Without a transaction this does nothing. Otherwise the flag is cleared and autocommit restored
// before the rollback's result is checked, so the connection is back in autocommit even when the
// rollback fails.
void OdbcConnection::rollback() {
    if (!inTransaction_) return;
    inTransaction_ = false;
    const SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, handles_->dbc, SQL_ROLLBACK);
    SQLSetConnectAttr(handles_->dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON),
                      SQL_IS_UINTEGER);
    check(rc, SQL_HANDLE_DBC, handles_->dbc, "Falha ao desfazer a transação");
}

// Opens the connection; a failed connect throws from the constructor.
std::unique_ptr<OdbcConnection> openOdbc(const std::string& dsn, const std::string& database, const std::string& user,
                                         const std::string& password) {
    return std::make_unique<OdbcConnection>(dsn, database, user, password);
}

}  // namespace talvex::db::odbc
