#include "platform/db/SqlText.h"

#include <cassert>
#include <cctype>
#include <charconv>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/db/FieldConvert.h"
#include "platform/rtl/FloatText.h"
#include "platform/rtl/FormatFloat.h"
#include "platform/text/Lines.h"
#include "platform/text/Ascii.h"

namespace talvex::db {

namespace {
bool isNameChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}
}  // namespace

bool SameName(std::string_view a, std::string_view b) { return NoCaseEqual{}(a, b); }

// ---- Param ----

void Param::Clear() {
    null_ = true;
    text_.clear();
    int_ = 0;
    num_ = 0;
    bool_ = false;
    value_ = Value{};
}

void Param::setText(ParamType t, std::string v) {
    Clear();
    type_ = t;
    null_ = false;
    text_ = std::move(v);
}
void Param::setNumber(ParamType t, double v) {
    Clear();
    type_ = t;
    null_ = false;
    num_ = v;
}

void Param::setAsString(std::string v) { setText(ParamType::String, std::move(v)); }
void Param::setAsWideString(std::string v) { setText(ParamType::WideString, std::move(v)); }
void Param::setAsMemo(std::string v) { setText(ParamType::Memo, std::move(v)); }
void Param::setAsSmallInt(int v) {
    setNumber(ParamType::Smallint, v);
    int_ = v;
}
void Param::setAsInteger(long long v) {
    setNumber(ParamType::Integer, static_cast<double>(v));
    int_ = v;
}
void Param::setAsLargeInt(long long v) {
    setNumber(ParamType::LargeInt, static_cast<double>(v));
    int_ = v;
}
void Param::setAsFloat(double v) { setNumber(ParamType::Float, v); }
void Param::setAsCurrency(double v) {
    std::string t = rtl::RoundedDecimalText(v, 4);
    if (v < 0) t.insert(0, 1, '-');
    double r = 0;
    std::from_chars(t.data(), t.data() + t.size(), r);
    setNumber(ParamType::Currency, r);
}
void Param::setAsBCD(double v) { setNumber(ParamType::BCD, v); }
void Param::setAsDate(rtl::TDateTime v) { setNumber(ParamType::Date, v); }
void Param::setAsTime(rtl::TDateTime v) { setNumber(ParamType::Time, v); }
void Param::setAsDateTime(rtl::TDateTime v) { setNumber(ParamType::DateTime, v); }
void Param::setAsBoolean(bool v) {
    setNumber(ParamType::Boolean, v ? 1 : 0);
    bool_ = v;
}

void Param::setValue(Value v) {
    Clear();
    type_ = ParamType::Variant;
    null_ = v.isNull();
    value_ = std::move(v);
}

std::string Param::AsString() const {
    if (null_) return "";
    switch (type_) {
    case ParamType::Variant: return FieldString(value_);
    case ParamType::String: case ParamType::WideString: case ParamType::Memo:
        return text_;
    case ParamType::Smallint: case ParamType::Integer: case ParamType::Word: case ParamType::LargeInt:
        return std::to_string(int_);
    case ParamType::Date: return rtl::DateToStr(num_);
    case ParamType::Time: return rtl::TimeToStr(num_);
    case ParamType::DateTime: return rtl::DateTimeToStr(num_);
    case ParamType::Boolean: return bool_ ? "True" : "False";
    default: return rtl::FloatToStr(num_);
    }
}

long long Param::AsInteger() const {
    if (null_) return 0;
    switch (type_) {
    case ParamType::Variant:
        return FieldInteger(value_);
    case ParamType::String: case ParamType::WideString: case ParamType::Memo:
        return rtl::StrToInt(text_);
    case ParamType::Smallint: case ParamType::Integer: case ParamType::Word: case ParamType::LargeInt:
        return int_;
    default:
        return static_cast<long long>(num_);
    }
}

double Param::AsFloat() const {
    if (null_) return 0;
    switch (type_) {
    case ParamType::Variant:
        return FieldFloat(value_);
    case ParamType::String: case ParamType::WideString: case ParamType::Memo:
        return rtl::StrToFloat(text_);
    case ParamType::Smallint: case ParamType::Integer: case ParamType::Word: case ParamType::LargeInt:
        return static_cast<double>(int_);
    default:
        return num_;
    }
}

rtl::TDateTime Param::AsDateTime() const {
    return type_ == ParamType::Variant && !null_ ? FieldDateTime(value_) : AsFloat();
}

bool Param::AsBoolean() const {
    if (null_) return false;
    if (type_ == ParamType::Variant) return FieldBoolean(value_);
    return type_ == ParamType::Boolean ? bool_ : AsFloat() != 0;
}

namespace {
Date dateOf(rtl::TDateTime v) {
    const auto p = rtl::DecodeDate(v);
    return {p.year, p.month, p.day};
}
TimeOfDay timeOf(rtl::TDateTime v) {
    const auto t = rtl::DecodeTime(v);
    return {t.hour, t.minute, t.second, t.millisecond * 1000};
}
}  // namespace

Value Param::AsValue() const {
    if (null_) return {};
    switch (type_) {
    case ParamType::Variant: return value_;
    case ParamType::Smallint: case ParamType::Integer: case ParamType::Word: case ParamType::LargeInt:
        return Value(static_cast<std::int64_t>(int_));
    case ParamType::Float: case ParamType::Currency: case ParamType::BCD: return Value(num_);
    case ParamType::Boolean: return Value(bool_);
    case ParamType::Date: return Value(dateOf(num_));
    case ParamType::Time: return Value(timeOf(num_));
    case ParamType::DateTime: return Value(Timestamp{dateOf(num_), timeOf(num_)});
    default: return Value(text_);
    }
}

// ---- SqlText ----

namespace {
// The first quote or ":" from `from` on, or `n`: most of a line is plain text, read sixteen bytes
// at a time where the processor allows.
std::size_t nextSpecial(const char* text, std::size_t from, std::size_t n) {
    std::size_t i = from;
#if defined(__SSE2__)
    const __m128i apostrophe = _mm_set1_epi8('\''), quote = _mm_set1_epi8('"'), colon = _mm_set1_epi8(':');
    for (; i + 16 <= n; i += 16) {
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
        const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(b, apostrophe), _mm_cmpeq_epi8(b, quote)),
                                         _mm_cmpeq_epi8(b, colon));
        if (const int mask = _mm_movemask_epi8(hit)) return i + static_cast<std::size_t>(__builtin_ctz(mask));
    }
#endif
    while (i < n && text[i] != '\'' && text[i] != '"' && text[i] != ':') ++i;
    return i;
}
}  // namespace

void SqlText::scanLine(std::string_view line, std::size_t index, char& quote, std::vector<Found>& out) {
    const std::size_t n = line.size();
    const char* const text = line.data();
    for (std::size_t i = 0; i < n; ++i) {
        if (quote) {
            // a doubled quote closes and reopens: same result
            const void* fim = std::memchr(text + i, quote, n - i);
            if (!fim) return;
            i = static_cast<std::size_t>(static_cast<const char*>(fim) - text);
            quote = 0;
            continue;
        }
        i = nextSpecial(text, i, n);
        if (i >= n) return;
        const char c = text[i];
        if (c == '\'' || c == '"') {
            quote = c;
        } else if (i + 1 < n && text[i + 1] == ':') {  // "::" is no parameter
            ++i;
        } else {
            std::size_t j = i + 1;
            while (j < n && isNameChar(text[j])) ++j;
            if (j > i + 1) {
                out.push_back({line.substr(i + 1, j - i - 1), {index, i, j - i}});
                i = j - 1;
            }
        }
    }
}

void SqlText::reparse() {
    std::vector<Found> found;
    char quote = 0;
    for (std::size_t i = 0; i < lines_.size(); ++i) scanLine(lines_[i], i, quote, found);
    std::vector<Param> next;
    next.reserve(found.size());
    positions_.clear();
    positions_.reserve(found.size());
    for (auto& f : found) {
        const Param* old = FindParam(f.name);  // still the old list
        Param p = old ? *old : Param();
        p.name_ = f.name;  // the name as written in the new text
        next.push_back(std::move(p));
        positions_.push_back(f.pos);
    }
    params_ = std::move(next);
    index(params_.size());
    endQuote_ = quote;
    stale_ = false;
}

void SqlText::appendParsed(std::size_t firstLine) {
    std::vector<Found> found;
    char quote = endQuote_;
    for (std::size_t i = firstLine; i < lines_.size(); ++i) scanLine(lines_[i], i, quote, found);
    endQuote_ = quote;
    stale_ = false;
    if (found.empty() && repeats_.empty()) return;
    // Same result as a full parse: every parameter takes the value of the first old one of its
    // name; only repeated names need it.
    for (std::size_t i : repeats_) {
        const std::uint32_t f = slots_[slotOf(params_[i].Name())];
        if (f == kFree || f == i) continue;  // a name changed through Params(i)
        std::string name = std::move(params_[i].name_);
        params_[i] = params_[f];
        params_[i].name_ = std::move(name);
    }
    const std::size_t total = params_.size() + found.size();
    if (total * 2 > slots_.size()) index(total);
    // a batch grows a line at a time: room to spare, or every line moves every parameter again
    if (total > params_.capacity()) params_.reserve(std::max(total, 2 * params_.capacity()));
    if (total > positions_.capacity()) positions_.reserve(std::max(total, 2 * positions_.capacity()));
    for (auto& f : found) {
        const std::size_t slot = slotOf(f.name);
        if (slots_[slot] != kFree) {
            Param p = params_[slots_[slot]];
            p.name_ = f.name;
            repeats_.push_back(params_.size());
            params_.push_back(std::move(p));
        } else {
            slots_[slot] = static_cast<std::uint32_t>(params_.size());
            params_.emplace_back(std::string(f.name));
        }
        positions_.push_back(f.pos);
    }
}

std::size_t SqlText::slotOf(std::string_view name) const {
    const std::size_t mask = slots_.size() - 1;
    std::size_t h = NoCaseHash{}(name) & mask;
    while (slots_[h] != kFree && !SameName(params_[slots_[h]].Name(), name)) h = (h + 1) & mask;
    return h;
}

void SqlText::index(std::size_t room) {
    slots_.clear();
    repeats_.clear();
    if (room == 0) return;
    std::size_t size = 16;
    while (size < room * 2) size *= 2;
    slots_.assign(size, kFree);
    for (std::size_t i = 0; i < params_.size(); ++i) {
        const std::size_t slot = slotOf(params_[i].Name());
        if (slots_[slot] == kFree)
            slots_[slot] = static_cast<std::uint32_t>(i);
        else
            repeats_.push_back(i);
    }
}

namespace {
std::uint64_t proximoCarimbo() {
    static std::uint64_t n = 0;
    return ++n;
}
}  // namespace

void SqlText::changed() {
    stamp_ = proximoCarimbo();
    if (!paramCheck_) {
        stale_ = true;
        addedFrom_ = kAll;
    } else {
        reparse();
    }
}

void SqlText::refresh() {
    if (stale_ && addedFrom_ != kAll)
        appendParsed(addedFrom_);
    else
        reparse();
}

void SqlText::Add(std::string line) {
    lines_.push_back(std::move(line));
    stamp_ = proximoCarimbo();
    if (!paramCheck_) {
        if (!stale_) addedFrom_ = lines_.size() - 1;
        stale_ = true;
    } else if (stale_) {
        refresh();
    } else {
        appendParsed(lines_.size() - 1);
    }
}

void SqlText::Insert(std::size_t index, std::string line) {
    if (index > lines_.size()) throw std::out_of_range("Índice da lista fora dos limites (" + std::to_string(index) + ")");
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(index), std::move(line));
    changed();
}

void SqlText::Delete(std::size_t index) {
    if (index >= lines_.size()) throw std::out_of_range("Índice da lista fora dos limites (" + std::to_string(index) + ")");
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(index));
    changed();
}

void SqlText::Clear() {
    lines_.clear();
    if (!paramCheck_) return changed();
    // The parse of no text, without its buffers: probes clear their text for every row.
    stamp_ = proximoCarimbo();
    params_.clear();
    positions_.clear();
    index(0);
    endQuote_ = 0;
    stale_ = false;
}

void SqlText::setLine(std::size_t index, std::string line) {
    lines_.at(index) = std::move(line);
    changed();
}

void SqlText::setLines(std::vector<std::string> lines) {
    lines_ = std::move(lines);
    changed();
}

void SqlText::replaceLines(std::vector<std::pair<std::size_t, std::string>> changes, bool withoutParams) {
    for (const auto& c : changes)
        if (c.first >= lines_.size()) throw std::out_of_range("Índice da lista fora dos limites (" + std::to_string(c.first) + ")");
    for (auto& c : changes) lines_[c.first] = std::move(c.second);
    if (!withoutParams || !paramCheck_) return changed();
    stamp_ = proximoCarimbo();
    params_.clear();
    positions_.clear();
    index(0);
    stale_ = false;
#ifndef NDEBUG
    const char quote = endQuote_;
    reparse();
    assert(params_.empty() && endQuote_ == quote);
#endif
}

void SqlText::setText(std::string_view text) {
    setLines(text::SplitLines(text));
}

std::string TextOfLines(const std::vector<std::string>& lines) {
    std::size_t size = 0;
    for (const auto& l : lines) size += l.size() + 2;
    std::string out;
    out.reserve(size);
    for (const auto& l : lines) {
        out += l;
        out += "\r\n";
    }
    return out;
}

std::string SqlText::Text() const { return TextOfLines(lines_); }

Param* SqlText::FindParam(std::string_view name) {
    // The index is kept with the list; a slot overwritten through Params(i) falls back to a scan.
    if (!slots_.empty())
        if (const std::uint32_t i = slots_[slotOf(name)]; i != kFree) return &params_[i];
    for (auto& p : params_)
        if (SameName(p.Name(), name)) return &p;
    return nullptr;
}

Param& SqlText::ParamByName(std::string_view name) {
    if (Param* p = FindParam(name)) return *p;
    throw EParamNotFound("Parâmetro '" + std::string(name) + "' não encontrado");
}

void SqlText::RefreshParams() { refresh(); }

}  // namespace talvex::db
