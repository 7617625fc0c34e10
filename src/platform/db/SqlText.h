#pragma once
// The SQL text of a query component with the parameters parsed from it, as the original platform
// keeps them: the text is a list of lines; every change of the text (with ParamCheck on) parses
// it again, and the new parameter list takes over the values of the old one by name.
//
// Parsing: one parameter per ":NAME" in text order, NAME of ASCII letters, digits and "_" taken
// whole (":CODIGO_CIDADE" is one name, never ":CODIGO"); not inside '...' or "..." literals
// (a literal may span lines; a doubled quote stays inside); "::" is no parameter; a ":" followed
// by any other character is none either. Comments are not special. Names compare without regard
// to ASCII case. A name appearing twice gives two parameters; ParamByName finds the first.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/db/Value.h"
#include "platform/rtl/DateTime.h"
#include "platform/text/Ascii.h"

namespace talvex::db {

// The data types a parameter can carry; Unknown is the type of a parameter never given a value.
// Variant holds a database value as it is, of whatever type.
enum class ParamType {
    Unknown, String, WideString, Smallint, Integer, Word, LargeInt, Float, Currency, BCD,
    Date, Time, DateTime, Boolean, Memo, Variant
};

// Names (of parameters, of fields) hashed and compared without regard to ASCII case and without an
// upper-case copy: a batch's text has hundreds of them, a product row as many fields.
struct NoCaseHash {
    using is_transparent = void;
    // Eight bytes at a time, bit 5 of each cleared: a name and its other case hash alike.
    std::size_t operator()(std::string_view s) const noexcept {
        constexpr std::uint64_t fold = 0xDFDFDFDFDFDFDFDFull;
        std::uint64_t h = s.size() * 0x9E3779B97F4A7C15ull;
        std::size_t i = 0;
        for (; i + 8 <= s.size(); i += 8) {
            std::uint64_t w;
            std::memcpy(&w, s.data() + i, 8);
            h = (h ^ (w & fold)) * 0xFF51AFD7ED558CCDull;
            h ^= h >> 32;
        }
        std::uint64_t w = 0;
        if (i < s.size()) std::memcpy(&w, s.data() + i, s.size() - i);
        h = (h ^ (w & fold)) * 0xC4CEB9FE1A85EC53ull;
        return static_cast<std::size_t>(h ^ (h >> 29));
    }
};
// Names are mostly written in one case: the bytes compared whole first.
struct NoCaseEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const noexcept {
        return a.size() == b.size() && (a == b || text::sameAscii(a, b));
    }
};

class EParamNotFound : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Param {
public:
    Param() = default;
    explicit Param(std::string name) : name_(std::move(name)) {}

    const std::string& Name() const { return name_; }
    ParamType DataType() const { return type_; }
    void setDataType(ParamType t) { type_ = t; }
    bool IsNull() const { return null_; }
    // The value goes away, the data type stays (as the original's Clear).
    void Clear();

    void setAsString(std::string v);
    void setAsWideString(std::string v);
    void setAsMemo(std::string v);
    void setAsSmallInt(int v);
    void setAsInteger(long long v);
    void setAsLargeInt(long long v);
    void setAsFloat(double v);
    void setAsCurrency(double v);  // kept to 4 decimals, half away from zero
    void setAsBCD(double v);
    void setAsDate(rtl::TDateTime v);
    void setAsTime(rtl::TDateTime v);
    void setAsDateTime(rtl::TDateTime v);
    void setAsBoolean(bool v);
    // Holds the value exactly (type Variant); a null value is an SQL NULL.
    void setValue(Value v);
    // An explicit SQL NULL, unlike a parameter never set.
    void setNull() { setValue(Value{}); }

    // Reading converts as the original does for the common cases: texts of numbers and dates in
    // the process formats ("12,5", "05/03/2024 14:07:09"); a null value reads as "" or 0.
    std::string AsString() const;
    long long AsInteger() const;
    double AsFloat() const;  // also currency, BCD, dates
    rtl::TDateTime AsDateTime() const;
    bool AsBoolean() const;
    // The value as a database value: a Variant's own; dates, times and time stamps to the
    // millisecond; null (also for Unknown) when there is none.
    Value AsValue() const;
    // The value a Variant holds, without a copy (null for the other types).
    const Value& Variant() const { return value_; }

private:
    friend class SqlText;
    void setText(ParamType t, std::string v);
    void setNumber(ParamType t, double v);
    std::string name_;
    ParamType type_ = ParamType::Unknown;
    bool null_ = true;
    std::string text_;
    long long int_ = 0;
    double num_ = 0;
    bool bool_ = false;
    Value value_;  // Variant only
};

// Where a parameter stands in the text: line, offset of its ":" in the line, length of ":NAME".
struct ParamPos {
    std::size_t line = 0, offset = 0, length = 0;
};

class SqlText {
public:
    // Lines.
    void Add(std::string line);
    void Insert(std::size_t index, std::string line);
    void Delete(std::size_t index);
    void Clear();
    void setLine(std::size_t index, std::string line);
    // Replaces all lines at once (one change, one parse).
    void setLines(std::vector<std::string> lines);
    // Replaces the lines named (index, new text), the others kept, as one change. `withoutParams`:
    // the caller knows the new text holds no parameter and leaves the same literal open (or none)
    // at its end as the current one, such as the text with every parameter written as a literal;
    // the list then becomes empty without a parse (with ParamCheck on).
    void replaceLines(std::vector<std::pair<std::size_t, std::string>> changes, bool withoutParams);
    // Splits at CR LF, CR or LF; a last line break adds no empty line.
    void setText(std::string_view text);
    std::size_t Count() const { return lines_.size(); }
    const std::string& operator[](std::size_t index) const { return lines_.at(index); }
    const std::vector<std::string>& Lines() const { return lines_; }
    // Every line followed by CR LF, as the original's text.
    std::string Text() const;
    // Changes whenever the lines change; a copy keeps it, as it keeps the lines.
    std::uint64_t stamp() const { return stamp_; }

    // Parameters.
    bool ParamCheck() const { return paramCheck_; }
    // Off: changes of the text leave the parameter list as it is (for appending literal text).
    void setParamCheck(bool on) { paramCheck_ = on; }
    std::size_t ParamCount() const { return params_.size(); }
    Param& Params(std::size_t index) { return params_.at(index); }
    const Param& Params(std::size_t index) const { return params_.at(index); }
    // Throws EParamNotFound "Parâmetro 'X' não encontrado".
    Param& ParamByName(std::string_view name);
    Param* FindParam(std::string_view name);
    // Positions of the parameters in the current text, parallel to Params; nullptr when the text
    // changed while ParamCheck was off (the list no longer matches the text).
    const std::vector<ParamPos>* Positions() const { return stale_ ? nullptr : &positions_; }
    // Parses the current text now (values taken over by name), whatever ParamCheck says.
    void RefreshParams();

private:
    struct Found {
        std::string_view name;  // in the line scanned
        ParamPos pos;
    };
    // Scans `line` (number `index`) from the literal state `quote` (0 outside, else the quote).
    static void scanLine(std::string_view line, std::size_t index, char& quote, std::vector<Found>& out);
    void changed();
    // Parses what changed since the last parse: only the lines added after it when nothing else
    // changed (a literal block appended with ParamCheck off), else the whole text.
    void refresh();
    void reparse();
    void appendParsed(std::size_t firstLine);
    // Rebuilds the index of names with room for `room` parameters (none: no index).
    void index(std::size_t room);
    // The slot of the index holding the first parameter named `name`, or the free slot where it would go.
    std::size_t slotOf(std::string_view name) const;

    std::vector<std::string> lines_;
    std::vector<Param> params_;
    std::vector<ParamPos> positions_;
    // The first parameter of each name, found without an allocation per name: open addressing
    // over positions in params_, at most half full; empty when there are no parameters.
    static constexpr std::uint32_t kFree = static_cast<std::uint32_t>(-1);
    std::vector<std::uint32_t> slots_;
    std::vector<std::size_t> repeats_;  // parameters whose name came before
    char endQuote_ = 0;  // literal state after the last parsed line
    std::uint64_t stamp_ = 0;
    bool stale_ = false;
    // While stale: the first line added since the last parse, or kAll when anything else changed.
    static constexpr std::size_t kAll = static_cast<std::size_t>(-1);
    std::size_t addedFrom_ = kAll;
    bool paramCheck_ = true;
};

bool SameName(std::string_view a, std::string_view b);

// Every line followed by CR LF: the text of a list of lines, as SqlText::Text writes it.
std::string TextOfLines(const std::vector<std::string>& lines);

}  // namespace talvex::db
