// The translator: a plain statement of the dialect as SQLite SQL and the places its values come
// from; a trigger's body with its literals inlined.
#include "platform/db/embedded/Translator.h"

#include <algorithm>
#include <deque>
#include <functional>

#include "platform/db/embedded/Catalog.h"
#include "platform/db/embedded/Cell.h"
#include "platform/db/embedded/Compiled.h"
#include "platform/db/embedded/Frame.h"
#include "platform/db/embedded/Lexer.h"
#include "platform/db/embedded/Routines.h"
#include "platform/db/embedded/Syntax.h"

namespace talvex::db::embedded {

namespace {

// Builds a SqlType of type TEXT with every other field at its default, so no size is implied. The
// helpers below do the same for INTEGER, for DECIMAL with a scale, and for any plain type.
SqlType textType() {
    SqlType t;
    t.type = FieldType::Text;
    return t;
}
SqlType intType() {
    SqlType t;
    t.type = FieldType::Integer;
    return t;
}
// The scale is the count of digits after the point. A scale below zero marks a number with no
// fixed scale: emitBinary treats it as a float, and digitsPlace refuses it.
SqlType decType(int scale) {
    SqlType t;
    t.type = FieldType::Decimal;
    t.scale = scale;
    return t;
}
SqlType simpleType(FieldType f) {
    SqlType t;
    t.type = f;
    return t;
}

// True for expressions that become one bound value or a bare NULL rather than computed SQL: a
// literal, a variable, a host parameter, NULL, or a minus right before a literal. fit leaves these
// as they are, because their ParamSrc already converts them. emitBinary emits the other operand
// first so that these can take its type.
bool paramLike(const Expr& e) {
    return e.kind == Expr::Lit || e.kind == Expr::Var || e.kind == Expr::Param || e.kind == Expr::Null ||
           (e.kind == Expr::Unary && e.op == "-" && !e.args.empty() && e.args[0]->kind == Expr::Lit);
}

// Sets a flag for the life of a scope and puts back what it was.
struct Setting {
    bool& flag;
    bool saved;
    // The old value is read before the new one is written. The destructor puts it back however the
    // scope is left, by return or by exception. Copying is deleted so that only one object
    // restores the flag.
    Setting(bool& f, bool value) : flag(f), saved(f) { flag = value; }
    ~Setting() { flag = saved; }
    Setting(const Setting&) = delete;
    Setting& operator=(const Setting&) = delete;
};

// How a built-in function's result is typed.
enum class Result : unsigned char { Text, Integer, Date, Timestamp, Argument /* the first argument's */ };

// The built-in functions written as one SQLite text; those that need more (aggregates, the typing of
// ISNULL) are handled in Tr::emitFunc. Texts are filled as Tr::fill says.
struct Builtin {
    // The name as the dialect writes it, upper case, compared exactly.
    const char* name;
    // The exact number of arguments this form takes. The same name can appear again with another
    // count.
    std::size_t args;
    // The SQLite text, whose $ placeholders fill replaces with the arguments.
    const char* sql;
    Result result;
};

// builtin() searches these rows in order. Each argument count of a name is its own row, so
// SUBSTRING with two arguments and SUBSTRING with three have separate texts.
const Builtin kBuiltins[] = {
    {"NOW", 0, "sa_now()", Result::Timestamp},
    {"GETDATE", 0, "sa_now()", Result::Timestamp},
    {"TODAY", 0, "sa_today()", Result::Date},
    {"DATE", 1, "sa_conv($1,'D',0,-1)", Result::Date},
    {"YEAR", 1, "sa_datepart('YEAR',$1)", Result::Integer},
    {"MONTH", 1, "sa_datepart('MONTH',$1)", Result::Integer},
    {"DAY", 1, "sa_datepart('DAY',$1)", Result::Integer},
    {"DATEPART", 2, "sa_datepart($p1,$2)", Result::Integer},
    {"DATENAME", 2, "sa_datename($p1,$2)", Result::Text},
    {"DATEADD", 3, "sa_dateadd($p1,$2,$3)", Result::Timestamp},
    {"DATEDIFF", 3, "sa_datediff($p1,$2,$3)", Result::Integer},
    {"DATEFORMAT", 2, "sa_dateformat($1,$2)", Result::Text},
    {"SUBSTRING", 2, "sa_substr($t1,$2)", Result::Text},
    {"SUBSTRING", 3, "sa_substr($t1,$2,$3)", Result::Text},
    {"SUBSTR", 2, "sa_substr($t1,$2)", Result::Text},
    {"SUBSTR", 3, "sa_substr($t1,$2,$3)", Result::Text},
    {"LEFT", 2, "sa_left($t1,$2)", Result::Text},
    {"RIGHT", 2, "sa_right($t1,$2)", Result::Text},
    {"LENGTH", 1, "length($t1)", Result::Integer},
    {"TRIM", 1, "trim($t1,' ')", Result::Text},
    {"LTRIM", 1, "ltrim($t1,' ')", Result::Text},
    {"RTRIM", 1, "rtrim($t1,' ')", Result::Text},
    {"UPPER", 1, "sa_upper($t1)", Result::Text},
    {"LOWER", 1, "sa_lower($t1)", Result::Text},
    {"REPLACE", 3, "replace($t1,$t2,$t3)", Result::Text},
    {"LOCATE", 2, "sa_locate($t1,$t2)", Result::Integer},
    {"LOCATE", 3, "sa_locate($t1,$t2,$3)", Result::Integer},
    {"REPEAT", 2, "sa_repeat($t1,$2)", Result::Text},
    {"STR", 1, "sa_str($n1)", Result::Text},
    {"STR", 2, "sa_str($n1,$2)", Result::Text},
    {"STR", 3, "sa_str($n1,$2,$3)", Result::Text},
    {"ABS", 1, "abs($n1)", Result::Argument},
    {"ROUND", 2, "sa_round($n1,$2)", Result::Argument},
    {"TRUNCNUM", 2, "sa_truncnum($n1,$2)", Result::Argument},
};

// STRING takes any number of arguments, one at least.
const Builtin kString{"STRING", 0, "sa_string($t*)", Result::Text};

// The form of `name` for that many arguments; with `args` left out, any form of it.
const Builtin* builtin(std::string_view name, std::size_t args = SIZE_MAX) {
    // STRING matches any count except zero. With zero arguments this gives nullptr. The later
    // lookup without a count then finds kString, so emitFunc reports a wrong number of parameters.
    if (name == kString.name) return args == 0 ? nullptr : &kString;
    // Without a count, the first row of that name matches. emitFunc uses this to tell a known name
    // with a bad count, such as LEFT with three arguments, from a name that is not built in.
    for (const auto& b : kBuiltins)
        if (name == b.name && (args == SIZE_MAX || args == b.args)) return &b;
    return nullptr;
}

// One table or derived table visible in a FROM scope. A table's columns are resolved through info.
// A derived table's columns are resolved through derived, and its info stays null.
struct Source {
    std::string ref;      // upper case name by which columns are qualified
    std::string sqlName;  // how the SQL refers to it
    const TableInfo* info = nullptr;
    // The result columns of a derived table, by name and type, as its select returned them.
    std::vector<ResultCol> derived;
    bool isDerived = false;
};

// Holds the state of one translation: the output being filled, the stack of name scopes, and the
// flags that tell emit where the current value goes. A new Tr is made for each statement, and for
// each statement of a trigger, so none of this state carries over.
class Tr {
public:
    Tr(Translator& e, Exec& x, Compiled& o) : eng(e), ex(x), out(o) {}

    // Source of the catalog, the user routines and the user name.
    Translator& eng;
    // Source of the statement's literals, the bound parameters, the frame's variables and failure
    // reporting.
    Exec& ex;
    Compiled& out;
    // Set for views and triggers. Values are then written into the SQL as literals. Anything that
    // has no value at translation time, such as variables, host parameters and user functions,
    // fails.
    bool inlineLits = false;
    const std::string* storingInto = nullptr;  // the column a value is written into (INSERT / UPDATE)
    std::deque<std::vector<Source>> scopes;  // a deque: scopes being filled stay put while inner ones are pushed
    std::vector<const SelectCore*> cores;  // cores being emitted (alias lookup)
    // Counts nested expansions of select-list aliases. emitColumn stops expanding at eight, which
    // ends a chain of aliases that leads back to itself.
    int aliasDepth = 0;
    bool numberHere = false;  // the query being emitted is the statement's own: NUMBER(*) counts its rows
    bool negativeLiteral = false;  // the number literal being emitted had a minus before it
    bool comparing = false;  // the value being emitted is compared with one of the target's type

    // How a text reaches a place of type `target`.
    Conv placeConv(const SqlType& target) const {
        return comparing && target.type == FieldType::Date ? Conv::DateOrTimestamp : convFor(target);
    }

    // A number literal written into a NUMERIC column goes there as its digits, rounded to the scale.
    static bool digitsPlace(const SqlType& target) { return target.type == FieldType::Decimal && target.scale >= 0; }
    // Only a number literal fixed in the text qualifies. A text, or a literal whose kind is known
    // only at run time (valueSlot), does not.
    static bool storesDigits(const Expr& e, const SqlType& target) {
        return e.kind == Expr::Lit && !e.isString && !e.valueSlot && digitsPlace(target);
    }

    // Where a literal of that kind, going to a place of type `target`, takes its value from, and the
    // type it has there (`t`, when the place decides it).
    ParamSrc literalSource(int slot, bool isString, const SqlType* target, SqlType* t = nullptr) const {
        ParamSrc p;
        p.kind = ParamSrc::Slot;
        p.index = slot;
        if (target && isString && !target->isText() && target->type != FieldType::Unknown && target->type != FieldType::Binary) {
            p.conv = placeConv(*target);
            p.scale = target->type == FieldType::Decimal ? target->scale : -1;
            if (t) *t = *target;
        } else if (storingInto && target && !isString && digitsPlace(*target)) {
            p.conv = Conv::Number;
            p.scale = target->scale;
            p.negative = negativeLiteral;
            if (t) *t = *target;
        } else if (storingInto && target && !isString && convFor(*target) == Conv::Integer) {
            // a decimal written into a whole-number column drops its fraction, as a text does
            p.conv = Conv::Integer;
            if (t) *t = *target;
        } else if (storingInto && target && target->isText() && target->size > 0) {
            // The size and the column name travel with the value, for the length check made when
            // it is stored.
            p.conv = Conv::StoredText;
            p.size = target->size;
            p.column = *storingInto;
        }
        return p;
    }

    [[noreturn]] void fail(std::size_t pos, const std::string& what) { embedded::fail(ex, pos, what); }

    // ---------------------------------------------------------------- parameters

    std::string param(ParamSrc p) {
        if (inlineLits) {
            // A literal whose kind is known only at run time picks the source for the kind of the
            // literal now at hand. Having no source means NULL.
            if (p.kind == ParamSrc::AnyLiteral) {
                const ParamSrc* q = slotSource(p, ex.literal(p.index));
                if (!q) return "NULL";
                ParamSrc kept = *q;
                p = std::move(kept);
            }
            if (p.kind == ParamSrc::Slot) {
                // The value is read and converted now, as the statement would do at run time, then
                // written as an SQL literal.
                Cell c = slotCell(ex.literal(p.index), p);
                return cellSqlLiteral(convert(c, p.conv, p.scale));
            }
            if (p.kind == ParamSrc::Constant) return cellSqlLiteral(p.constant);
            // Variables and host parameters have no value while the SQL is being written.
            fail(0, "Variables and parameters are not allowed here");
        }
        out.params.push_back(std::move(p));
        return "?" + std::to_string(out.params.size());
    }

    // ---------------------------------------------------------------- expressions

    SqlType literalType(const Expr& e) {
        if (e.isString) return textType();
        if (e.op == "I") return intType();
        const Literal& l = ex.literal(e.slot);
        auto dot = l.text.find('.');
        int scale = dot == std::string_view::npos ? 0 : static_cast<int>(l.text.size() - dot - 1);
        if (l.text.find_first_of("eE") != std::string_view::npos) scale = -1;
        return decType(scale);
    }

    // Appends the SQLite SQL of `e` to `o` and returns the type its value has there. `target` is
    // the type of the place the value goes: a column, the other side of a comparison, or a CASE
    // result. Leaves such as literals, variables and parameters convert toward it. Compound
    // expressions do not pass it on. storingInto and comparing are restored on every exit.
    SqlType emit(const Expr& e, std::string& o, const SqlType* target = nullptr) {
        // only the value itself is written into the column, not what a condition inside it compares
        struct Keep {
            const std::string*& ref;
            const std::string* saved;
            ~Keep() { ref = saved; }
        } keep{storingInto, storingInto};
        Setting keepComparing(comparing, comparing);
        // Operators, functions and subqueries compute a new value, so what their operands store or
        // compare is not the column's value; both flags are cleared for the operands. CASE and a
        // unary operator keep the flags, because their result comes from their operands.
        if (e.kind != Expr::Lit && e.kind != Expr::Var && e.kind != Expr::Param && e.kind != Expr::Null && e.kind != Expr::Case &&
            e.kind != Expr::Unary) {
            storingInto = nullptr;
            comparing = false;
        }
        // With an operand, the WHEN values are compared with it, and the whole CASE stops storing,
        // THEN values included.
        if (e.kind == Expr::Case && e.caseHasOperand) storingInto = nullptr;
        switch (e.kind) {
            case Expr::Lit: {
                if (e.valueSlot) {
                    // as each kind of literal would go there: a text, a number, a number after a minus
                    ParamSrc p;
                    p.kind = ParamSrc::AnyLiteral;
                    p.index = e.slot;
                    p.byKind.push_back(literalSource(e.slot, true, target));
                    p.byKind.push_back(literalSource(e.slot, false, target));
                    // When storing into a fixed-scale decimal or a whole-number column, the
                    // negated number converts just as the plain number does. Otherwise it goes
                    // with no target.
                    const bool converts = target && storingInto && (digitsPlace(*target) || convFor(*target) == Conv::Integer);
                    p.byKind.push_back(converts ? p.byKind.back() : literalSource(e.slot, false, nullptr));
                    o += param(std::move(p));
                    // Its kind is not known yet, so it takes the place's type, or none.
                    return target ? *target : SqlType{};
                }
                SqlType t = literalType(e);
                // literalSource may replace the literal's own type with the target's.
                o += param(literalSource(e.slot, e.isString, target, &t));
                return t;
            }
            case Expr::Null:
                o += "NULL";
                return target ? *target : SqlType{};
            case Expr::Var:
                return emitVar(e, o, target);
            // A host parameter's value is already bound, so its type is read from the value. An
            // unnamed parameter is found by counting only the unnamed bindings, shifted by
            // nativeShift. Example: with bindings (named a, unnamed x, unnamed y), index 1 and no
            // shift give y. Named parameters compare names without regard to case, and the last
            // match wins.
            case Expr::Param: {
                ParamSrc p;
                SqlType t;
                const Value* v = nullptr;
                if (e.op.empty()) {
                    p.kind = ParamSrc::Native;
                    p.index = e.paramIndex;
                    std::size_t k = 0;
                    for (const auto& b : ex.bindings) {
                        if (!b.name.empty()) continue;
                        if (static_cast<int>(k++) == e.paramIndex + ex.nativeShift) {
                            v = &b.value;
                            break;
                        }
                    }
                } else {
                    p.kind = ParamSrc::NativeNamed;
                    p.name = e.op;
                    for (const auto& b : ex.bindings)
                        if (iequals(b.name, e.op)) v = &b.value;
                }
                // A parameter without a value is refused at translation time, not at run time.
                if (!v) fail(e.pos, "Parameter '" + (e.op.empty() ? std::string("?") : ":" + e.op) + "' has no value");
                // Booleans count as integers and doubles as floats (scale -1). A Decimal keeps its
                // own scale.
                if (v->is<std::string>()) t = textType();
                else if (v->is<std::int64_t>() || v->is<bool>()) t = intType();
                else if (v->is<Decimal>()) t = decType(v->get<Decimal>().scale);
                else if (v->is<double>()) t = decType(-1);
                else if (v->is<Date>()) t = simpleType(FieldType::Date);
                else if (v->is<Timestamp>()) t = simpleType(FieldType::DateTime);
                else if (v->is<TimeOfDay>()) t = simpleType(FieldType::Time);
                // The same choices literalSource makes, in the same order of precedence.
                if (target && t.isText() && !target->isText() && target->type != FieldType::Unknown) {
                    p.conv = placeConv(*target);
                    t = *target;
                } else if (storingInto && target && v->is<Decimal>() && target->type == FieldType::Decimal) {
                    // stored as its digits, as the literal it stands for
                    p.conv = Conv::Number;
                    p.scale = target->scale;
                    t = *target;
                } else if (storingInto && target && t.isText() && target->isText() && target->size > 0) {
                    // a text longer than its column is refused, as the literal would be
                    p.conv = Conv::StoredText;
                    p.size = target->size;
                    p.column = *storingInto;
                }
                o += param(std::move(p));
                return t;
            }
            case Expr::Column:
                return emitColumn(e, o);
            case Expr::Unary: {
                // NOT yields a truth value, typed as an integer.
                if (e.op == "NOT") {
                    o += "(NOT ";
                    emit(*e.args[0], o);
                    o += ")";
                    return intType();
                }
                // literalSource reads negativeLiteral while the operand is emitted. The flag is
                // cleared at once so that no other literal takes the minus.
                if (e.op == "-" && storingInto && target && storesDigits(*e.args[0], *target)) {
                    // the minus goes with the digits: SQLite would negate a double
                    negativeLiteral = true;
                    SqlType t = emit(*e.args[0], o, target);
                    negativeLiteral = false;
                    return t;
                }
                o += "(" + e.op;
                // Only a numeric target is passed down. A text operand is negated as a number, so
                // its result is typed as a float.
                SqlType t = emit(*e.args[0], o, target && target->isNumber() ? target : nullptr);
                o += ")";
                if (t.isText()) return decType(-1);
                return t;
            }
            case Expr::Binary:
                return emitBinary(e, o);
            case Expr::Func:
                return emitFunc(e, o);
            case Expr::Case: {
                o += "CASE";
                std::size_t i = 0;
                SqlType opType;
                // The operand is emitted once. A text operand gets case-insensitive collation,
                // which SQLite applies to each WHEN comparison with it.
                if (e.caseHasOperand) {
                    o += " ";
                    opType = emit(*e.args[0], o);
                    if (opType.isText()) o += " COLLATE SA_NOCASE";
                    i = 1;
                }
                SqlType result;
                // pairsEnd leaves out the ELSE value, so the arguments from i up to pairsEnd
                // alternate WHEN, THEN.
                std::size_t pairsEnd = e.args.size() - (e.caseHasElse ? 1 : 0);
                for (; i + 1 < pairsEnd + 1 && i < pairsEnd; i += 2) {
                    o += " WHEN ";
                    {
                        Setting compared(comparing, e.caseHasOperand);
                        emit(*e.args[i], o, e.caseHasOperand ? &opType : nullptr);
                    }
                    o += " THEN ";
                    // The first THEN takes the outer target and sets the result type. Later values
                    // are emitted toward that type, which widens: INTEGER then DECIMAL(2) gives
                    // DECIMAL(2); DECIMAL(1) then DECIMAL(3) gives DECIMAL(3). Other mixes keep
                    // the first type.
                    SqlType t = emit(*e.args[i + 1], o, result.type != FieldType::Unknown ? &result : target);
                    if (result.type == FieldType::Unknown) result = t;
                    else if (result.type == FieldType::Decimal && t.type == FieldType::Decimal) result.scale = std::max(result.scale, t.scale);
                    else if (result.type == FieldType::Integer && t.type == FieldType::Decimal) result = t;
                }
                if (e.caseHasElse) {
                    o += " ELSE ";
                    // The ELSE value takes part in the same widening as a THEN.
                    SqlType t = emit(*e.args.back(), o, result.type != FieldType::Unknown ? &result : target);
                    if (result.type == FieldType::Unknown) result = t;
                    else if (result.type == FieldType::Decimal && t.type == FieldType::Decimal) result.scale = std::max(result.scale, t.scale);
                    else if (result.type == FieldType::Integer && t.type == FieldType::Decimal) result = t;
                }
                o += " END";
                return result;
            }
            case Expr::Cast: {
                std::string inner;
                // The source is emitted into its own text first, because what wraps it depends on
                // its type.
                SqlType from = emit(*e.args[0], inner);
                // A date or time made into text with a style goes through sa_format. It then goes
                // through a length conversion when the text type has a size.
                if (e.args.size() > 1 && e.type.isText() && from.isDateLike()) {
                    std::string style;
                    emit(*e.args[1], style);
                    std::string fmt = "sa_format(" + inner + "," + style + ")";
                    if (e.type.size > 0) fmt = "sa_conv(" + fmt + ",'S'," + std::to_string(e.type.size) + ",-1)";
                    o += fmt;
                    return e.type;
                }
                // A text, or a value of unknown type, read as a date with a style is first parsed
                // by sa_unformat and then cast as usual.
                if (e.args.size() > 1 && e.type.isDateLike() && (from.isText() || from.type == FieldType::Unknown)) {
                    std::string style;
                    emit(*e.args[1], style);
                    inner = "sa_unformat(" + inner + "," + style + ")";
                }
                o += castSql(inner, from, e.type);
                SqlType t = e.type;
                return t;
            }
            case Expr::Subquery: {
                o += "(";
                // A scalar subquery's type is its first column's, or unknown when it has none.
                auto cols = select(*e.select, o, nullptr);
                o += ")";
                return cols.empty() ? SqlType{} : cols.front().type;
            }
            case Expr::Exists:
                o += e.negated ? "NOT EXISTS (" : "EXISTS (";
                select(*e.select, o, nullptr);
                o += ")";
                return intType();
            case Expr::InList: {
                std::string a;
                // The tested value is emitted first so that each item can be converted toward its
                // type, as in a comparison.
                SqlType ta = emit(*e.args[0], a);
                std::vector<std::string> items;
                bool numericItem = false;
                for (std::size_t i = 1; i < e.args.size(); ++i) {
                    std::string s;
                    Setting compared(comparing, true);
                    SqlType t = emit(*e.args[i], s, &ta);
                    if (t.isNumber()) numericItem = true;
                    items.push_back(std::move(s));
                }
                // A text tested against any numeric item is compared as a number. Example: code IN
                // (1, 2), with code a TEXT, becomes sa_conv(code,'N',0,-1) IN (...). Otherwise, a
                // text or untyped value compares without regard to case.
                if (ta.isText() && numericItem) a = toNumber(a);
                else if (ta.isText() || ta.type == FieldType::Unknown) a = "(" + a + " COLLATE SA_NOCASE)";
                o += "(" + a + (e.negated ? " NOT IN (" : " IN (");
                for (std::size_t i = 0; i < items.size(); ++i) o += (i ? "," : "") + items[i];
                o += "))";
                return intType();
            }
            case Expr::InSelect: {
                o += "(";
                SqlType ta = emit(*e.args[0], o);
                // With the collation on the tested value, it matches the subquery's rows without
                // regard to case.
                if (ta.isText()) o += " COLLATE SA_NOCASE";
                o += e.negated ? " NOT IN (" : " IN (";
                select(*e.select, o, nullptr);
                o += "))";
                return intType();
            }
            case Expr::Between: {
                std::string a, lo, hi;
                SqlType ta = emit(*e.args[0], a);
                SqlType tl, th;
                {
                    // Both bounds are converted toward the value's type, as the right side of a
                    // comparison is.
                    Setting compared(comparing, true);
                    tl = emit(*e.args[1], lo, &ta);
                    th = emit(*e.args[2], hi, &ta);
                }
                // each bound is one comparison; the value takes the first bound's conversion
                std::string a1 = a, a2 = a;
                bool coll = comparable(a1, ta, lo, tl);
                coll = comparable(a2, ta, hi, th) && coll;
                // The copy that was converted is used. When both were converted, the first bound's
                // conversion wins. The collation is added only when both pairs compare as texts.
                a = a1 != a ? a1 : a2;
                o += "(" + a + (coll ? " COLLATE SA_NOCASE" : "") + (e.negated ? " NOT BETWEEN " : " BETWEEN ") + lo + " AND " + hi + ")";
                return intType();
            }
            case Expr::IsNull:
                o += "(";
                emit(*e.args[0], o);
                o += e.negated ? " IS NOT NULL)" : " IS NULL)";
                return intType();
            case Expr::Like: {
                o += "(";
                SqlType ta = emit(*e.args[0], o);
                if (!ta.isText() && ta.type != FieldType::Unknown) {
                    // LIKE compares texts: a number or date is compared in its text form
                }
                o += e.negated ? " NOT LIKE " : " LIKE ";
                emit(*e.args[1], o);
                if (e.args.size() > 2) {
                    o += " ESCAPE ";
                    emit(*e.args[2], o);
                }
                o += ")";
                return intType();
            }
            case Expr::Star:
                fail(e.pos, "'*' is not allowed here");
            case Expr::Special:
                return emitSpecial(e, o);
        }
        // Reached for an expression kind the switch does not handle.
        fail(e.pos, "Expression not supported");
    }

    // Keywords with no operands. CURRENT USER is bound as a constant, or written as a literal in a
    // view or trigger. TRUE and FALSE are written as 1 and 0. A keyword that starts with a digit
    // is written as it is and typed INTEGER. DEFAULT and every other keyword fail.
    SqlType emitSpecial(const Expr& e, std::string& o) {
        if (e.op == "CURRENT DATE") {
            o += "sa_today()";
            return simpleType(FieldType::Date);
        }
        if (e.op == "CURRENT TIMESTAMP") {
            o += "sa_now()";
            return simpleType(FieldType::DateTime);
        }
        if (e.op == "CURRENT TIME") {
            o += "sa_curtime()";
            return simpleType(FieldType::Time);
        }
        if (e.op == "CURRENT USER") {
            ParamSrc p;
            p.kind = ParamSrc::Constant;
            p.constant = Cell::text(eng.user());
            o += param(std::move(p));
            return textType();
        }
        if (e.op == "TRUE" || e.op == "FALSE") {
            o += e.op == "TRUE" ? "1" : "0";
            return intType();
        }
        if (e.op == "DEFAULT") fail(e.pos, "DEFAULT is not supported here");
        if (!e.op.empty() && std::isdigit(static_cast<unsigned char>(e.op[0]))) {
            o += e.op;
            return intType();
        }
        fail(e.pos, "'" + e.op + "' is not supported here");
    }

    // The variable is looked up now only for its declared type. Its value is read by name at run
    // time, so the statement sees the variable as it is when the statement runs.
    SqlType emitVar(const Expr& e, std::string& o, const SqlType* target) {
        // the status variables (@@ROWCOUNT ...) exist from the start, zero before any statement ran
        Variable* v = findVar(ex, e.op);
        if (!v) fail(e.pos, "Variable '" + e.op + "' not found");
        ParamSrc p;
        p.kind = ParamSrc::Variable;
        p.name = e.op;
        SqlType t = v->type;
        // Conversions, in order: a text variable going into a typed place that is not text; a
        // value stored into a sized text column when it may not fit (not a text, unsized, or
        // longer than the column); a DATE going into a DATETIME place, which becomes a time stamp.
        if (target && t.isText() && !target->isText() && target->type != FieldType::Unknown && target->type != FieldType::Binary) {
            p.conv = placeConv(*target);
            p.scale = target->type == FieldType::Decimal ? target->scale : -1;
            t = *target;
        } else if (storingInto && target && target->isText() && target->size > 0 && (!t.isText() || t.size == 0 || t.size > target->size)) {
            p.conv = Conv::StoredText;
            p.size = target->size;
            p.column = *storingInto;
        } else if (target && target->type == FieldType::DateTime && t.type == FieldType::Date) {
            p.conv = Conv::Timestamp;
            t = *target;
        }
        o += param(std::move(p));
        return t;
    }

    // Finds a table or correlation name, upper-cased, searching from the innermost scope outward,
    // so an inner FROM hides an outer one of the same name. `scopeIndex` tells which scope it was
    // found in.
    const Source* findSource(std::string_view ref, std::size_t& scopeIndex) {
        std::string u = upper(ref);
        for (std::size_t k = scopes.size(); k-- > 0;) {
            for (const auto& s : scopes[k])
                if (s.ref == u) {
                    scopeIndex = k;
                    return &s;
                }
        }
        return nullptr;
    }

    // Matches a derived table's result column without regard to case. The first match wins.
    static const ResultCol* derivedCol(const Source& s, std::string_view name) {
        for (const auto& c : s.derived)
            if (iequals(c.name, name)) return &c;
        return nullptr;
    }

    // Appends the qualified column and sets its type only when the column exists. Otherwise `o`
    // and `t` are left as they were. The column is spelled as the catalog or the derived table
    // spells it, not as the query wrote it.
    bool columnOf(const Source& s, std::string_view name, std::string& o, SqlType& t) {
        if (s.isDerived) {
            if (const ResultCol* c = derivedCol(s, name)) {
                o += s.sqlName + "." + quoteIdent(c->name);
                t = c->type;
                return true;
            }
            return false;
        }
        if (!s.info) return false;
        if (const TableColumn* c = s.info->column(name)) {
            o += s.sqlName + "." + quoteIdent(c->name);
            t = c->type;
            return true;
        }
        return false;
    }

    // An unqualified name is tried as a column in the scopes, then as a select-list alias of the
    // current select, then as a Watcom variable; the first that matches wins. A qualified name
    // uses its next-to-last part as the correlation name.
    SqlType emitColumn(const Expr& e, std::string& o) {
        const auto& parts = e.parts;
        SqlType t;
        if (parts.size() == 1) {
            // Two matches in the same scope are ambiguous. A match in an inner scope ends the
            // search, so a correlated subquery's own tables hide the outer ones.
            for (std::size_t k = scopes.size(); k-- > 0;) {
                const Source* found = nullptr;
                for (const auto& s : scopes[k]) {
                    std::string tmp;
                    SqlType tt;
                    if (columnOf(s, parts[0], tmp, tt)) {
                        if (found) fail(e.pos, "Column '" + parts[0] + "' found in more than one table -- it is ambiguous");
                        found = &s;
                        o += tmp;
                        t = tt;
                    }
                }
                if (found) return t;
            }
            // a select-list alias used later in the same select
            if (!cores.empty() && aliasDepth < 8) {
                for (const auto& item : cores.back()->items) {
                    if (!item.alias.empty() && iequals(item.alias, parts[0]) && item.expr.get() != &e) {
                        ++aliasDepth;
                        o += "(";
                        SqlType at = emit(*item.expr, o);
                        o += ")";
                        --aliasDepth;
                        return at;
                    }
                }
            }
            // a variable of the Watcom dialect (declared without @)
            if (ex.frame && ex.frame->vars.count(upper(parts[0]))) {
                Expr v;
                v.kind = Expr::Var;
                v.op = upper(parts[0]);
                v.pos = e.pos;
                return emitVar(v, o, nullptr);
            }
            fail(e.pos, "Column '" + parts[0] + "' not found");
        }
        // With three or more parts, only the last two are used.
        std::string qual = parts[parts.size() - 2];
        const std::string& col = parts.back();
        std::size_t k = 0;
        const Source* s = findSource(qual, k);
        if (!s && parts.size() == 2) {
            // owner.column is not a thing; the qualifier may be a table used without its alias
            fail(e.pos, "Column '" + qual + "." + col + "' not found (no table or correlation name '" + qual + "')");
        }
        if (!s) fail(e.pos, "Column '" + qual + "." + col + "' not found");
        if (!columnOf(*s, col, o, t)) fail(e.pos, "Column '" + col + "' not found in '" + qual + "'");
        return t;
    }

    // Gives a value as text. A fixed-scale decimal keeps its scale: a DECIMAL(2) x gives
    // sa_conv(x,'S',0,2). Other types pass -1.
    std::string textOf(const std::string& sql, const SqlType& t) {
        if (t.isText()) return sql;
        if (t.type == FieldType::Decimal && t.scale >= 0) return "sa_conv(" + sql + ",'S',0," + std::to_string(t.scale) + ")";
        return "sa_conv(" + sql + ",'S',0,-1)";
    }

    // A text where a number is wanted: a text that is no number is an error, as on the server, never 0
    // or its leading digits.
    static std::string toNumber(const std::string& sql) { return "sa_conv(" + sql + ",'N',0,-1)"; }

    // Gives the SQL of a CAST to `to`, with one sa_conv per type. Texts carry their size and the
    // source's decimal scale; decimals carry their own scale. Types without a case, such as binary
    // and unknown, pass unchanged.
    std::string castSql(const std::string& inner, const SqlType& from, const SqlType& to) {
        switch (to.type) {
            case FieldType::Text:
            case FieldType::Memo:
                return "sa_conv(" + inner + ",'S'," + std::to_string(to.size) + "," +
                       std::to_string(from.type == FieldType::Decimal ? from.scale : -1) + ")";
            case FieldType::Integer:
            case FieldType::Boolean:
                return "sa_conv(" + inner + ",'I',0,-1)";
            case FieldType::Decimal:
                return "sa_conv(" + inner + ",'N',0," + std::to_string(to.scale) + ")";
            case FieldType::Date:
                return "sa_conv(" + inner + ",'D',0,-1)";
            case FieldType::DateTime:
                return "sa_conv(" + inner + ",'T',0,-1)";
            case FieldType::Time:
                return "sa_conv(" + inner + ",'M',0,-1)";
            default:
                return inner;
        }
    }

    // A value of type `have` written into a place of type `want`.
    std::string fit(const std::string& sql, const SqlType& have, const SqlType& want, bool isParam) {
        if (isParam) return sql;
        if (want.type == FieldType::Unknown || want.type == FieldType::Binary) return sql;
        if (have.type == want.type && (want.type != FieldType::Decimal || have.scale == want.scale)) return sql;
        if (want.isText() && want.size > 0 && (!have.isText() || have.size == 0 || have.size > want.size))
            return "sa_conv(" + sql + ",'C'," + std::to_string(want.size) + "," +
                   std::to_string(have.type == FieldType::Decimal ? have.scale : -1) + ")";
        if (want.isText() && have.isText()) return sql;
        if (want.type == FieldType::Integer && have.type == FieldType::Integer) return sql;
        if (have.type == FieldType::Unknown && sql == "NULL") return sql;
        return castSql(sql, have, want);
    }

    // Two values made comparable as the server compares them: a text with a number as numbers; a TIME
    // with anything as times; a DATE or a TIMESTAMP with anything as time stamps, a date being its
    // midnight. The DATE side stays as stored, so that its index serves: the other is made a date when
    // it falls at midnight, else a time stamp, which sorts between its day and the next.
    // Returns whether the two compare as texts, without regard to case.
    bool comparable(std::string& a, const SqlType& ta, std::string& b, const SqlType& tb) {
        // The cases are tried in order, text against number first. So a text compared with a
        // number becomes a number, whatever else holds. Only the side that needs a conversion is
        // wrapped, in place.
        auto conv = [](std::string& sql, char code) { sql = std::string("sa_conv(") + sql + ",'" + code + "',0,-1)"; };
        auto convertible = [](const SqlType& t) { return t.isDateLike() || t.isText(); };
        if (ta.isText() && tb.isNumber()) {
            a = toNumber(a);
            return false;
        }
        if (tb.isText() && ta.isNumber()) {
            b = toNumber(b);
            return false;
        }
        if (ta.type == FieldType::Time || tb.type == FieldType::Time) {
            if (ta.type != FieldType::Time && convertible(ta)) conv(a, 'M');
            if (tb.type != FieldType::Time && convertible(tb)) conv(b, 'M');
            return false;
        }
        if (ta.type == FieldType::Date && (tb.type == FieldType::DateTime || tb.isText())) {
            conv(b, 'd');
            return false;
        }
        if (tb.type == FieldType::Date && (ta.type == FieldType::DateTime || ta.isText())) {
            conv(a, 'd');
            return false;
        }
        if (ta.type == FieldType::DateTime && tb.isText()) {
            conv(b, 'T');
            return false;
        }
        if (tb.type == FieldType::DateTime && ta.isText()) {
            conv(a, 'T');
            return false;
        }
        return (ta.isText() || ta.type == FieldType::Unknown) && (tb.isText() || tb.type == FieldType::Unknown);
    }

    SqlType emitBinary(const Expr& e, std::string& o) {
        const std::string& op = e.op;
        // AND and OR take truth values. Their operands are emitted with no target.
        if (op == "AND" || op == "OR") {
            o += "(";
            emit(*e.args[0], o);
            o += " " + op + " ";
            emit(*e.args[1], o);
            o += ")";
            return intType();
        }
        const Expr& l = *e.args[0];
        const Expr& r = *e.args[1];
        if (op == "=" || op == "<>" || op == "<" || op == ">" || op == "<=" || op == ">=") {
            std::string a, b;
            SqlType ta, tb;
            // A literal or variable on the left with a computed value on the right is typed by the
            // right side, so 5 = col converts 5 toward col's type. In every other case the right
            // side is typed by the left. Only the side emitted second is marked as compared.
            if (paramLike(l) && !paramLike(r)) {
                tb = emit(r, b);
                Setting compared(comparing, true);
                ta = emit(l, a, &tb);
            } else {
                ta = emit(l, a);
                Setting compared(comparing, true);
                tb = emit(r, b, &ta);
            }
            bool coll = comparable(a, ta, b, tb);
            o += "(" + a + " " + op + " " + b + (coll ? " COLLATE SA_NOCASE)" : ")");
            return intType();
        }
        if (op == "||") {
            std::string a, b;
            SqlType ta = emit(l, a), tb = emit(r, b);
            // A NULL side counts as an empty text, and non-texts are made texts first, so 'a' ||
            // NULL gives 'a'.
            o += "(IFNULL(" + textOf(a, ta) + ",'') || IFNULL(" + textOf(b, tb) + ",''))";
            return textType();
        }
        std::string a, b;
        SqlType ta = emit(l, a), tb = emit(r, b);
        if (op == "+") {
            // Two texts joined by + are concatenated. Unlike with ||, a NULL side makes the result
            // NULL.
            if (ta.isText() && tb.isText()) {
                o += "(" + a + " || " + b + ")";
                SqlType t = textType();
                return t;
            }
            // A date or time stamp plus a number adds that many days, and the result keeps the
            // date's type.
            if (ta.isDateLike() && tb.isNumber()) {
                o += "sa_dateadd('DAY'," + b + "," + a + ")";
                return ta;
            }
            if (tb.isDateLike() && ta.isNumber()) {
                o += "sa_dateadd('DAY'," + a + "," + b + ")";
                return tb;
            }
            // When either side's type is unknown, sa_plus decides at run time.
            if (ta.type == FieldType::Unknown || tb.type == FieldType::Unknown) {
                o += "sa_plus(" + a + "," + b + ")";
                return ta.type == FieldType::Unknown ? tb : ta;
            }
        }
        if (op == "-") {
            if (ta.isDateLike() && tb.isDateLike()) {
                // sa_datediff takes the value being subtracted first, so a - b is written
                // sa_datediff('DAY',b,a), a count of days.
                o += "sa_datediff('DAY'," + b + "," + a + ")";
                return intType();
            }
            if (ta.isDateLike() && tb.isNumber()) {
                o += "sa_dateadd('DAY',-(" + b + ")," + a + ")";
                return ta;
            }
        }
        // Any text operand left is made a number here, which fails at run time if the text is not
        // a number.
        if (ta.isText()) a = toNumber(a);
        if (tb.isText()) b = toNumber(b);
        auto scaleOf = [](const SqlType& t) { return t.type == FieldType::Decimal ? t.scale : 0; };
        // A float comes from a float decimal or from a text. Booleans count as integers.
        bool anyFloat = (ta.type == FieldType::Decimal && ta.scale < 0) || (tb.type == FieldType::Decimal && tb.scale < 0) ||
                        ta.isText() || tb.isText();
        bool bothInt = (ta.type == FieldType::Integer || ta.type == FieldType::Boolean) &&
                       (tb.type == FieldType::Integer || tb.type == FieldType::Boolean);
        if (op == "/") {
            if (bothInt) {
                // whole numbers divide as whole numbers on the server: 7 / 2 is 3
                o += "sa_idiv(" + a + "," + b + ")";
                return intType();
            }
            o += "sa_div(" + a + "," + b + ")";
            if (anyFloat) return decType(-1);
            // A decimal quotient has at least six and at most twelve scale digits. DECIMAL(2) /
            // DECIMAL(3) gives 6, DECIMAL(10) / INTEGER gives 10, and DECIMAL(14) / anything gives
            // 12.
            return decType(std::min(std::max({scaleOf(ta), scaleOf(tb), 6}), 12));
        }
        if (op == "%") {
            // The remainder is typed INTEGER whatever its operands.
            o += "(" + a + " % " + b + ")";
            return intType();
        }
        o += "(" + a + " " + op + " " + b + ")";
        if (op == "&" || op == "|" || op == "^") return intType();
        if (bothInt) return intType();
        if (anyFloat) return decType(-1);
        // A product's scale is the sum of the scales, capped at twelve: DECIMAL(2) * DECIMAL(3) is
        // DECIMAL(5). A sum or difference keeps the larger scale: DECIMAL(1) + DECIMAL(2) is
        // DECIMAL(2).
        if (op == "*") return decType(std::min(scaleOf(ta) + scaleOf(tb), 12));
        return decType(std::max(scaleOf(ta), scaleOf(tb)));
    }

    // A date part is named by a bare word or a string literal, upper-cased. It becomes part of the
    // SQL text, never a parameter.
    std::string datePartName(const Expr& e) {
        if (e.kind == Expr::Column && e.parts.size() == 1) return upper(e.parts[0]);
        if (e.kind == Expr::Lit && e.isString) return upper(ex.literal(e.slot).text);
        fail(e.pos, "Date part expected");
    }

    // Both bounds are inclusive.
    void needArgs(const Expr& e, std::size_t lo, std::size_t hi) {
        if (e.args.size() < lo || e.args.size() > hi)
            fail(e.pos, "Wrong number of parameters to function '" + e.op + "'");
    }

    // Emits the arguments from `from` on, separated by commas, and collects their types when
    // asked.
    std::string args(const Expr& e, std::size_t from = 0, std::vector<SqlType>* types = nullptr) {
        std::string s;
        for (std::size_t i = from; i < e.args.size(); ++i) {
            if (i > from) s += ",";
            SqlType t = emit(*e.args[i], s);
            if (types) types->push_back(t);
        }
        return s;
    }

    // A built-in function's SQLite text, filled from its arguments: $1 .. $9 as written, $t1 as a text,
    // $n1 as a number, $p1 read as a date part name, $t* all of them as texts.
    std::string fill(const Builtin& b, const Expr& e, std::vector<SqlType>& types) {
        std::vector<std::string> sql(e.args.size());
        types.assign(e.args.size(), SqlType{});
        std::vector<bool> emitted(e.args.size(), false);
        auto arg = [&](std::size_t i) -> const std::string& {
            if (!emitted[i]) {
                types[i] = emit(*e.args[i], sql[i]);
                emitted[i] = true;
            }
            return sql[i];
        };
        std::string o;
        for (const char* c = b.sql; *c; ++c) {
            if (*c != '$') {
                o += *c;
                continue;
            }
            char how = *++c;
            // $t* writes every argument as text, separated by commas.
            if (how == 't' && c[1] == '*') {
                ++c;
                for (std::size_t i = 0; i < e.args.size(); ++i) o += (i ? "," : "") + textOf(arg(i), types[i]);
                continue;
            }
            if (how == 't' || how == 'n' || how == 'p') ++c;
            // The digit counts from one, so $2 is the second argument.
            std::size_t i = static_cast<std::size_t>(*c - '1');
            if (how == 'p') {
                o += sqlQuote(datePartName(*e.args[i]));
                continue;
            }
            const std::string& v = arg(i);
            if (how == 't') o += textOf(v, types[i]);
            else if (how == 'n' && types[i].isText()) o += toNumber(v);
            else o += v;
        }
        return o;
    }

    // A name that is unqualified, or that has no user routine, is tried first as a built-in and
    // then as one of the special forms below. Whatever remains must be a user function.
    SqlType emitFunc(const Expr& e, std::string& o) {
        const std::string& f = e.op;
        if (e.parts.empty() || eng.routines().exists(f, true) == false) {
            if (const Builtin* b = builtin(f, e.args.size())) {
                std::vector<SqlType> types;
                o += fill(*b, e, types);
                switch (b->result) {
                    case Result::Text: return textType();
                    case Result::Integer: return intType();
                    case Result::Date: return simpleType(FieldType::Date);
                    case Result::Timestamp: return simpleType(FieldType::DateTime);
                    // The type of the first argument, except that a text argument is typed as a
                    // float.
                    case Result::Argument: return types[0].isText() ? decType(-1) : types[0];
                }
            }
            if (builtin(f)) fail(e.pos, "Wrong number of parameters to function '" + f + "'");
            // Typed the way CASE results are. Later arguments are emitted toward the type found so
            // far, which widens from INTEGER to DECIMAL and to the larger scale. A single argument
            // is written alone, without COALESCE.
            if (f == "ISNULL" || f == "COALESCE") {
                // needArgs always fails when there are no arguments.
                if (e.args.empty()) needArgs(e, 1, 99);
                std::vector<std::string> parts;
                SqlType t;
                for (const auto& a : e.args) {
                    std::string s;
                    SqlType at = emit(*a, s, t.type != FieldType::Unknown ? &t : nullptr);
                    if (t.type == FieldType::Unknown) t = at;
                    else if (t.type == FieldType::Integer && at.type == FieldType::Decimal) t = at;
                    else if (t.type == FieldType::Decimal && at.type == FieldType::Decimal) t.scale = std::max(t.scale, at.scale);
                    parts.push_back(std::move(s));
                }
                if (parts.size() == 1) {
                    o += parts[0];
                } else {
                    o += "COALESCE(";
                    for (std::size_t i = 0; i < parts.size(); ++i) o += (i ? "," : "") + parts[i];
                    o += ")";
                }
                return t;
            }
            // LIST becomes group_concat over texts, separated by a comma unless a delimiter is
            // given. DISTINCT uses group_concat's default separator, and DISTINCT together with a
            // delimiter is refused.
            if (f == "LIST") {
                needArgs(e, 1, 2);
                std::string s;
                SqlType t = emit(*e.args[0], s);
                if (e.distinct) {
                    if (e.args.size() > 1) fail(e.pos, "LIST(DISTINCT x, delimiter) is not supported");
                    o += "group_concat(DISTINCT " + textOf(s, t) + ")";
                } else {
                    std::string d = "','";
                    if (e.args.size() > 1) {
                        d.clear();
                        emit(*e.args[1], d);
                    }
                    o += "group_concat(" + textOf(s, t) + "," + d + ")";
                }
                return textType();
            }
            if (f == "NUMBER") {
                // Here SQLite numbers the rows. Only the statement's own select list numbers them
                // after ORDER BY, as core does.
                o += "ROW_NUMBER() OVER ()";
                return intType();
            }
            if (f == "COUNT") {
                if (e.star) o += "COUNT(*)";
                else if (e.distinct && e.args.size() == 1) {
                    std::string a;
                    SqlType t = emit(*e.args[0], a);
                    // COUNT(DISTINCT text) ignores case, so 'a' and 'A' are counted once.
                    o += "COUNT(DISTINCT " + a + (t.isText() ? " COLLATE SA_NOCASE)" : ")");
                } else o += std::string("COUNT(") + (e.distinct ? "DISTINCT " : "") + args(e) + ")";
                return intType();
            }
            if (f == "SUM" || f == "MIN" || f == "MAX") {
                needArgs(e, 1, 1);
                std::string s;
                SqlType t = emit(*e.args[0], s);
                // SUM of texts adds them as numbers and gives a float. MIN and MAX of texts
                // compare without regard to case. SUM of decimals keeps the scale, and other
                // results keep the argument's type.
                if (f == "SUM" && t.isText()) s = toNumber(s);
                if (f != "SUM" && t.isText()) s += " COLLATE SA_NOCASE";
                o += f + "(" + std::string(e.distinct ? "DISTINCT " : "") + s + ")";
                if (f == "SUM" && t.isText()) return decType(-1);
                if (f == "SUM" && t.type == FieldType::Decimal) return decType(t.scale);
                return t;
            }
        }
        // A user function is called at run time through sa_udf, with its name as the first
        // argument. It is refused in views and triggers, whose SQL is stored.
        if (eng.routines().exists(f, true)) {
            if (inlineLits) fail(e.pos, "User functions are not supported here");
            o += "sa_udf('" + f + "'";
            for (const auto& a : e.args) {
                o += ",";
                emit(*a, o);
            }
            o += ")";
            return eng.routines().functionType(f);
        }
        fail(e.pos, "Function '" + (e.parts.empty() ? "" : e.parts[0] + ".") + f + "' not found");
    }

    // ---------------------------------------------------------------- FROM

    const TableInfo* tableOrFail(const std::string& name, std::size_t pos) {
        // Looks the table up in the catalog by name. A missing table stops the translation at the
        // name's position.
        const TableInfo* t = eng.catalog().table(name);
        if (!t) fail(pos, "Table '" + name + "' not found");
        return t;
    }

    // Appends the SQL of one FROM item and adds its sources to `scope`. A table is known by its
    // alias if it has one, else by its own name. A second source of the same name in one scope
    // fails, as FROM t, t does.
    void fromItem(const FromItem& f, std::string& o, std::vector<Source>& scope) {
        switch (f.kind) {
            case FromItem::Table: {
                const TableInfo* info = tableOrFail(f.name, f.pos);
                Source s;
                s.info = info;
                if (!f.alias.empty()) {
                    s.ref = upper(f.alias);
                    s.sqlName = quoteIdent(f.alias);
                    o += quoteIdent(info->name) + " AS " + s.sqlName;
                } else {
                    s.ref = upper(info->name);
                    s.sqlName = quoteIdent(info->name);
                    o += s.sqlName;
                }
                for (const auto& other : scope)
                    if (other.ref == s.ref) fail(f.pos, "Table name '" + s.ref + "' is ambiguous");
                scope.push_back(std::move(s));
                return;
            }
            case FromItem::Derived: {
                // A derived table needs an alias. Its select is emitted with a fresh scope pushed
                // on top, and its result columns become the source's columns.
                if (f.alias.empty()) fail(f.pos, "A derived table needs a correlation name");
                Source s;
                s.isDerived = true;
                s.ref = upper(f.alias);
                s.sqlName = quoteIdent(f.alias);
                o += "(";
                scopes.emplace_back();
                s.derived = select(*f.select, o, nullptr);
                scopes.pop_back();
                o += ") AS " + s.sqlName;
                scope.push_back(std::move(s));
                return;
            }
            case FromItem::Join: {
                // The left side's sources enter the scope before the right side's. leftCount marks
                // where the right begins, so a KEY JOIN looks only at the tables joined before it.
                // Any join type not named below, KEY JOIN included, is written as JOIN.
                fromItem(*f.left, o, scope);
                std::size_t leftCount = scope.size();
                const std::string& jt = f.joinType;
                if (jt == ",") o += ", ";
                else if (jt == "LEFT JOIN" || jt == "KEY LEFT JOIN") o += " LEFT JOIN ";
                else if (jt == "RIGHT JOIN") o += " RIGHT JOIN ";
                else if (jt == "FULL JOIN") o += " FULL JOIN ";
                else if (jt == "CROSS JOIN") o += " CROSS JOIN ";
                else if (jt == "NATURAL JOIN") o += " NATURAL JOIN ";
                else o += " JOIN ";
                fromItem(*f.right, o, scope);
                // The ON condition is emitted after both sides are in scope. A KEY join with no ON
                // gets its condition from the foreign keys.
                if (f.on) {
                    o += " ON ";
                    emit(*f.on, o);
                } else if (jt == "KEY JOIN" || jt == "KEY LEFT JOIN") {
                    o += " ON " + keyJoin(scope, leftCount, f.pos);
                }
                return;
            }
        }
    }

    // The primary key columns in key order (the pk number), not in table order.
    std::vector<std::string> pkOf(const TableInfo& t) {
        std::vector<std::pair<int, std::string>> pk;
        for (const auto& c : t.columns)
            if (c.pk > 0) pk.emplace_back(c.pk, c.name);
        std::sort(pk.begin(), pk.end());
        std::vector<std::string> r;
        for (auto& p : pk) r.push_back(p.second);
        return r;
    }

    // Finds the one foreign key that links the table just joined with a table joined before it, in
    // either direction, and writes its condition as child.col = parent.col pairs. A key whose
    // referenced columns are not all named refers to the parent's primary key. No such key, or
    // more than one, fails.
    std::string keyJoin(const std::vector<Source>& scope, std::size_t leftCount, std::size_t pos) {
        const Source& right = scope.back();
        if (!right.info) fail(pos, "KEY JOIN needs tables");
        std::vector<std::string> found;
        auto condition = [&](const Source& child, const Source& parent, const TableInfo::Fk& fk) {
            std::vector<std::string> to = fk.to;
            bool anyEmpty = to.empty() || std::any_of(to.begin(), to.end(), [](const std::string& s) { return s.empty(); });
            if (anyEmpty) to = pkOf(*parent.info);
            std::string c;
            for (std::size_t i = 0; i < fk.from.size() && i < to.size(); ++i) {
                if (i) c += " AND ";
                c += child.sqlName + "." + quoteIdent(fk.from[i]) + " = " + parent.sqlName + "." + quoteIdent(to[i]);
            }
            return c;
        };
        for (std::size_t i = 0; i < leftCount && i < scope.size() - 1; ++i) {
            const Source& left = scope[i];
            // Derived tables on the left have no keys and are skipped. The right side must be a
            // table.
            if (!left.info) continue;
            for (const auto& fk : right.info->fks)
                if (iequals(fk.refTable, left.info->name)) found.push_back(condition(right, left, fk));
            for (const auto& fk : left.info->fks)
                if (iequals(fk.refTable, right.info->name)) found.push_back(condition(left, right, fk));
        }
        if (found.empty()) fail(pos, "There is no way to join to '" + right.info->name + "'");
        if (found.size() > 1) fail(pos, "There is more than one way to join to '" + right.info->name + "'");
        return found.front();
    }

    // ---------------------------------------------------------------- SELECT

    std::string itemName(const Expr& e) {
        switch (e.kind) {
            case Expr::Column: return e.parts.back();
            case Expr::Var: return e.op;
            case Expr::Func: {
                std::string s = e.op + "(";
                if (e.star) s += "*";
                for (std::size_t i = 0; i < e.args.size(); ++i) s += (i ? "," : "") + itemName(*e.args[i]);
                return s + ")";
            }
            case Expr::Lit: return std::string(ex.literal(e.slot).text);
            case Expr::Null: return "NULL";
            default: return "expression";
        }
    }

    // Writes one SELECT. The FROM is emitted first, into its own text, so that the select list,
    // WHERE, GROUP BY and HAVING can see its tables. Its parameters get lower numbers than the
    // select list's, although they come later in the text, which works because ?N binds by number.
    // `targets`, when given, are the types of the columns the rows are written into.
    std::vector<ResultCol> core(const SelectCore& c, std::string& o, const std::vector<SqlType>* targets,
                                std::vector<std::string>* assignVars) {
        scopes.emplace_back();
        std::string from;
        if (c.from) fromItem(*c.from, from, scopes.back());
        cores.push_back(&c);
        std::vector<ResultCol> cols;
        std::string items;
        auto addItem = [&](const std::string& sql, SqlType t, const std::string& name, const std::string& alias,
                           bool isParam) {
            std::size_t k = cols.size();
            std::string s = sql;
            // The column at position k is fitted to target k. Its type changes only when fit
            // wrapped it.
            if (targets && k < targets->size()) {
                s = fit(sql, t, (*targets)[k], isParam);
                if (!isParam && s != sql) t = (*targets)[k];
            }
            if (!items.empty()) items += ", ";
            items += s;
            if (!alias.empty()) items += " AS " + quoteIdent(alias);
            ResultCol rc;
            rc.name = alias.empty() ? name : alias;
            rc.type = t;
            cols.push_back(std::move(rc));
        };
        for (const auto& item : c.items) {
            // * expands to every column of every source in this select's FROM; t.* expands only to
            // that source's columns.
            if (item.expr->kind == Expr::Star) {
                bool any = false;
                std::size_t before = cols.size();
                for (const auto& s : scopes.back()) {
                    if (!item.expr->parts.empty() && s.ref != upper(item.expr->parts[0])) continue;
                    any = true;
                    if (s.isDerived) {
                        for (const auto& d : s.derived) addItem(s.sqlName + "." + quoteIdent(d.name), d.type, d.name, "", false);
                    } else {
                        for (const auto& col : s.info->columns)
                            addItem(s.sqlName + "." + quoteIdent(col.name), col.type, col.name, "", false);
                    }
                }
                if (!any) fail(item.expr->pos, item.expr->parts.empty() ? "SELECT * needs a FROM clause"
                                                                       : "Correlation name '" + item.expr->parts[0] + "' not found");
                // Each expanded column assigns no variable, so an empty name is added for each. A
                // SELECT that also assigns variables therefore fails in translate.
                if (assignVars) assignVars->resize(assignVars->size() + cols.size() - before);
                continue;
            }
            std::string s;
            const SqlType* target = targets && cols.size() < targets->size() ? &(*targets)[cols.size()] : nullptr;
            // This applies only in the statement's own single select, not in a subquery. A NULL is
            // selected and the column's index recorded, so the rows can be numbered after ORDER
            // BY.
            if (numberHere && cores.size() == 1 && item.expr->kind == Expr::Func && item.expr->op == "NUMBER" && item.expr->star) {
                // numbered after ORDER BY, as the rows are read
                out.numberColumns.push_back(static_cast<int>(cols.size()));
                addItem("NULL", intType(), "NUMBER(*)", item.alias, true);
                if (assignVars) assignVars->push_back(item.assignVar);
                continue;
            }
            SqlType t = emit(*item.expr, s, target);
            // a computed text has no collation of its own: DISTINCT must still ignore case
            if (c.distinct && t.isText() && item.expr->kind != Expr::Column) s += " COLLATE SA_NOCASE";
            addItem(s, t, itemName(*item.expr), item.alias, paramLike(*item.expr));
            if (assignVars) assignVars->push_back(item.assignVar);
        }
        // The clauses are put together in SQL order only now, after every part has been emitted.
        o += "SELECT ";
        if (c.distinct) o += "DISTINCT ";
        o += items;
        if (!from.empty()) o += " FROM " + from;
        if (c.where) {
            o += " WHERE ";
            emit(*c.where, o);
        }
        if (!c.groupBy.empty()) {
            o += " GROUP BY ";
            for (std::size_t i = 0; i < c.groupBy.size(); ++i) {
                if (i) o += ", ";
                // texts differing only in case are one group, whatever the expression
                if (emit(*c.groupBy[i], o).isText()) o += " COLLATE SA_NOCASE";
            }
        }
        if (c.having) {
            o += " HAVING ";
            emit(*c.having, o);
        }
        cores.pop_back();
        scopes.pop_back();
        return cols;
    }

    // Writes a query of one or more selects joined by set operators. Only the first select gives
    // the result columns, the INTO names, the assigned variables and TOP ... START AT. Each later
    // select must have as many columns. `own` is set only for the statement's own query.
    std::vector<ResultCol> select(const Select& s, std::string& o, const std::vector<SqlType>* targets,
                                  std::vector<std::string>* assignVars = nullptr, std::vector<std::string>* into = nullptr,
                                  bool own = false) {
        // numberHere holds only for the first select, and only when there are no set operators.
        numberHere = own && s.cores.size() == 1;
        std::vector<ResultCol> cols;
        std::string limit;
        for (std::size_t i = 0; i < s.cores.size(); ++i) {
            if (i) o += " " + s.setOps[i - 1] + " ";
            const SelectCore& c = s.cores[i];
            auto cc = core(c, o, targets, i == 0 ? assignVars : nullptr);
            numberHere = false;
            if (i == 0) {
                cols = std::move(cc);
                if (into) *into = c.into;
                if (c.top) {
                    // TOP n START AT m becomes LIMIT n OFFSET (m) - 1, because START AT counts
                    // from one: START AT 1 skips no rows.
                    limit = " LIMIT ";
                    emit(*c.top, limit);
                    if (c.startAt) {
                        limit += " OFFSET (";
                        emit(*c.startAt, limit);
                        limit += ") - 1";
                    }
                }
            } else if (cc.size() != cols.size()) {
                fail(c.pos, "Queries in UNION have different numbers of columns");
            }
        }
        if (!s.orderBy.empty()) {
            o += " ORDER BY ";
            // ORDER BY sees the first query's tables and its select-list names
            const SelectCore& c0 = s.cores.front();
            // ORDER BY is emitted with the first select's FROM entered again, into a text that is
            // thrown away, so that its columns resolve. With set operators no FROM is entered, and
            // a column is named by its last part, as the result column is.
            scopes.emplace_back();
            std::string dummy;
            if (s.cores.size() == 1 && c0.from) fromItem(*c0.from, dummy, scopes.back());
            for (std::size_t i = 0; i < s.orderBy.size(); ++i) {
                if (i) o += ", ";
                const Expr& e = *s.orderBy[i].expr;
                bool done = false;
                // A name that is an alias in the first select is written as that alias.
                if (e.kind == Expr::Column && e.parts.size() == 1) {
                    for (const auto& item : c0.items)
                        if (!item.alias.empty() && iequals(item.alias, e.parts[0])) {
                            o += quoteIdent(item.alias);
                            done = true;
                            break;
                        }
                }
                if (!done) {
                    if (s.cores.size() > 1 && e.kind == Expr::Column) {
                        o += quoteIdent(e.parts.back());
                    } else {
                        // drop the parameters a dummy FROM may have produced: none (FROM has no values)
                        SqlType t = emit(e, o);
                        // Texts sort without regard to case. A special keyword value does not get
                        // the collation.
                        if (t.isText() && e.kind != Expr::Special) o += " COLLATE SA_NOCASE";
                    }
                }
                if (s.orderBy[i].desc) o += " DESC";
            }
            scopes.pop_back();
        }
        // LIMIT goes after ORDER BY, as SQLite requires.
        o += limit;
        return cols;
    }

    // ---------------------------------------------------------------- DML

    void insert(const Stmt& s) {
        const TableInfo* info = tableOrFail(s.name, s.namePos);
        std::vector<const TableColumn*> cols;
        if (s.names.empty()) {
            for (const auto& c : info->columns) cols.push_back(&c);
        } else {
            for (const auto& n : s.names) {
                const TableColumn* c = info->column(n);
                if (!c) fail(s.pos, "Column '" + n + "' not found in table '" + info->name + "'");
                cols.push_back(c);
            }
        }
        std::string& o = out.sql;
        o = "INSERT INTO " + quoteIdent(info->name) + " (";
        for (std::size_t i = 0; i < cols.size(); ++i) o += (i ? "," : "") + quoteIdent(cols[i]->name);
        o += ") ";
        if (s.select) {
            if (!s.objectKind.empty()) fail(s.pos, "INSERT ... ON EXISTING with a SELECT is not supported");
            std::vector<SqlType> targets;
            for (auto* c : cols) targets.push_back(c->type);
            // With a SELECT, the column types are passed as targets, so each result column is
            // fitted by position. The count is checked afterwards.
            auto rc = select(*s.select, o, &targets);
            if (rc.size() != cols.size()) fail(s.pos, "Wrong number of values for INSERT into '" + info->name + "'");
            return;
        }
        // The values of all rows are stored flat: two rows of three values are six expressions,
        // giving three per row. With no rows this is zero, which fails unless the column list is
        // empty.
        std::size_t perRow = s.valueRows ? s.exprs.size() / static_cast<std::size_t>(s.valueRows) : 0;
        if (perRow != cols.size()) fail(s.pos, "Wrong number of values for INSERT into '" + info->name + "'");
        o += "VALUES ";
        for (int r = 0; r < s.valueRows; ++r) {
            o += r ? ",(" : "(";
            for (std::size_t i = 0; i < perRow; ++i) {
                const Expr& e = *s.exprs[static_cast<std::size_t>(r) * perRow + i];
                if (i) o += ",";
                if (e.kind == Expr::Special && e.op == "DEFAULT") fail(e.pos, "DEFAULT in VALUES is not supported; leave the column out");
                std::string v;
                storingInto = &cols[i]->name;
                SqlType t = emit(e, v, &cols[i]->type);
                storingInto = nullptr;
                o += fit(v, t, cols[i]->type, paramLike(e));
            }
            o += ")";
        }
        // ON EXISTING SKIP leaves an existing row as it is. ON EXISTING UPDATE conflicts on the
        // primary key columns and sets the listed non-key columns from the new row. When only key
        // columns are listed, there is nothing to set and the row is left.
        if (s.objectKind == "SKIP") {
            o += " ON CONFLICT DO NOTHING";
        } else if (s.objectKind == "UPDATE") {
            // the row of the same primary key takes the listed values; other columns stay
            std::vector<std::string> pk;
            for (const auto& c : info->columns)
                if (c.pk) pk.push_back(c.name);
            if (pk.empty()) fail(s.pos, "INSERT ... ON EXISTING UPDATE needs a primary key on table '" + info->name + "'");
            o += " ON CONFLICT (";
            for (std::size_t i = 0; i < pk.size(); ++i) o += (i ? "," : "") + quoteIdent(pk[i]);
            o += ") DO ";
            std::string sets;
            for (auto* c : cols) {
                if (c->pk) continue;
                sets += (sets.empty() ? "" : ", ") + quoteIdent(c->name) + " = excluded." + quoteIdent(c->name);
            }
            o += sets.empty() ? "NOTHING" : "UPDATE SET " + sets;
        }
    }

    // The table an UPDATE or a DELETE writes, as its clauses name it (its correlation name, or its own), in
    // a scope of its own that the caller closes.
    Source writtenTable(const Stmt& s) {
        // The returned copy gives remove the target's SQL name after the scope has been changed.
        const TableInfo* info = tableOrFail(s.name, s.namePos);
        scopes.emplace_back();
        Source src;
        src.info = info;
        src.ref = upper(s.table.empty() ? info->name : s.table);
        src.sqlName = quoteIdent(s.table.empty() ? info->name : s.table);
        scopes.back().push_back(src);
        return src;
    }

    // Writes an UPDATE. The FROM tables join the target's scope, so SET and WHERE can use both.
    void update(const Stmt& s) {
        const TableInfo* info = writtenTable(s).info;
        std::string from;
        if (s.from) {
            if (containsTable(*s.from, info->name, s.table))
                fail(s.from->pos, "UPDATE ... FROM naming the updated table again is not supported");
            fromItem(*s.from, from, scopes.back());
        }
        std::string& o = out.sql;
        o = "UPDATE " + quoteIdent(info->name) + (s.table.empty() ? "" : " AS " + quoteIdent(s.table)) + " SET ";
        bool first = true;
        // Each assigned column is checked against the table, and its value is emitted and fitted
        // as INSERT does.
        for (const auto& [col, e] : s.assignments) {
            const TableColumn* c = info->column(col);
            if (!c) fail(e->pos, "Column '" + col + "' not found in table '" + info->name + "'");
            if (!first) o += ", ";
            first = false;
            std::string v;
            storingInto = &c->name;
            SqlType t = emit(*e, v, &c->type);
            storingInto = nullptr;
            o += quoteIdent(c->name) + " = " + fit(v, t, c->type, paramLike(*e));
        }
        if (!from.empty()) o += " FROM " + from;
        if (s.where) {
            o += " WHERE ";
            emit(*s.where, o);
        }
        scopes.pop_back();
    }

    // Whether the FROM names the target table again (unaliased, or with the target's correlation name).
    static bool containsTable(const FromItem& f, const std::string& name, const std::string& alias) {
        if (f.kind == FromItem::Join) return containsTable(*f.left, name, alias) || containsTable(*f.right, name, alias);
        if (f.kind != FromItem::Table || !iequals(f.name, name)) return false;
        return f.alias.empty() ? alias.empty() : iequals(f.alias, alias.empty() ? name : alias);
    }

    // Writes a DELETE. With a FROM, the rows are chosen by rowid from a subquery over the join.
    void remove(const Stmt& s) {
        const Source src = writtenTable(s);
        const TableInfo* info = src.info;
        std::string& o = out.sql;
        if (s.from) {
            // DELETE t FROM t JOIN ...: the rows of t that the join finds
            std::string from;
            bool named = containsTable(*s.from, info->name, s.table);
            // When the FROM names the target itself, its entry there replaces the one writtenTable
            // added, which has the same name. Otherwise the target is put before the FROM's tables
            // as a comma join.
            if (named) scopes.back().clear();
            fromItem(*s.from, from, scopes.back());
            o = "DELETE FROM " + quoteIdent(info->name) + " WHERE rowid IN (SELECT " + src.sqlName + ".rowid FROM ";
            if (!named) o += quoteIdent(info->name) + (s.table.empty() ? "" : " AS " + quoteIdent(s.table)) + ", ";
            o += from;
            if (s.where) {
                o += " WHERE ";
                emit(*s.where, o);
            }
            o += ")";
            scopes.pop_back();
            return;
        }
        o = "DELETE FROM " + quoteIdent(info->name) + (s.table.empty() ? "" : " AS " + quoteIdent(s.table));
        if (s.where) {
            o += " WHERE ";
            emit(*s.where, o);
        }
        scopes.pop_back();
    }

    // Writes the expressions as one SELECT, each a result column named by itemName. With no
    // expressions, SELECT NULL still gives a statement, with no columns recorded.
    void exprList(const std::vector<const Expr*>& list) {
        std::string& o = out.sql;
        o = "SELECT ";
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (i) o += ", ";
            SqlType t = emit(*list[i], o);
            ResultCol rc;
            rc.name = itemName(*list[i]);
            rc.type = t;
            out.columns.push_back(std::move(rc));
        }
        if (list.empty()) o += "NULL";
    }
};

}  // namespace

Translator::Translator(Catalog& catalog, Routines& routines, const std::string& user)
    : catalog_(catalog), routines_(routines), user_(user) {}

// Clears whatever a previous translation left in `out`, then writes the SQL of one statement.
void Translator::translate(const Stmt& s, Exec& ex, Compiled& out) {
    out.sql.clear();
    out.params.clear();
    out.columns.clear();
    out.assignVars.clear();
    out.returnsRows = false;
    Tr tr(*this, ex, out);
    switch (s.kind) {
        case Stmt::Select:
        case Stmt::ForCursor:
        case Stmt::DeclareCursor: {
            std::vector<std::string> assign, into;
            out.columns = tr.select(*s.select, out.sql, nullptr, &assign, &into, true);
            // Either every column assigns a variable or none does. A SELECT with assignments
            // ignores INTO; otherwise INTO must name one variable per column.
            bool anyAssign = std::any_of(assign.begin(), assign.end(), [](const std::string& v) { return !v.empty(); });
            if (anyAssign) {
                if (!std::all_of(assign.begin(), assign.end(), [](const std::string& v) { return !v.empty(); }))
                    fail(ex, s.pos, "A SELECT that assigns variables must assign every column");
                out.assignVars = assign;
            } else if (!into.empty()) {
                if (into.size() != out.columns.size())
                    fail(ex, s.pos, "SELECT INTO names " + std::to_string(into.size()) + " variables for " +
                                                   std::to_string(out.columns.size()) + " columns");
                out.assignVars = into;
            }
            out.returnsRows = true;
            break;
        }
        case Stmt::Insert:
            tr.insert(s);
            break;
        case Stmt::Update:
            tr.update(s);
            break;
        case Stmt::Delete:
            tr.remove(s);
            break;
        case Stmt::If:
        case Stmt::While: {
            // The condition is evaluated as a one-row select of 1 or 0. A NULL condition gives 0.
            out.sql = "SELECT CASE WHEN ";
            tr.emit(*s.cond, out.sql);
            out.sql += " THEN 1 ELSE 0 END";
            break;
        }
        case Stmt::CreateView: {
            // A view is stored, so its values are written as literals, and variables, parameters
            // and user functions fail.
            tr.inlineLits = true;
            std::string body;
            tr.select(*s.select, body, nullptr);
            out.sql = "CREATE VIEW \"" + s.name + "\"";
            if (!s.names.empty()) {
                out.sql += " (";
                for (std::size_t i = 0; i < s.names.size(); ++i) out.sql += (i ? "," : "") + quoteIdent(s.names[i]);
                out.sql += ")";
            }
            out.sql += " AS " + body;
            break;
        }
        default: {
            // Other statements evaluate their expressions as a one-row select. RAISERROR gives its
            // list, then its expression. EXECUTE with an expression gives only that and the
            // condition. All others give the expression, the condition, then the list.
            std::vector<const Expr*> list;
            if (s.kind == Stmt::Raiserror) {
                for (const auto& e : s.exprs) list.push_back(e.get());
                if (s.expr) list.push_back(s.expr.get());
            } else {
                if (s.expr) list.push_back(s.expr.get());
                if (s.cond) list.push_back(s.cond.get());
                if (s.kind == Stmt::Execute && s.expr) {
                    tr.exprList(list);
                    out.returnsRows = true;
                    break;
                }
                for (const auto& e : s.exprs) list.push_back(e.get());
            }
            tr.exprList(list);
            out.returnsRows = true;
            break;
        }
    }
}

// Writes a trigger's statements as SQLite SQL with literals inlined, each ending in ';' and a line
// break. Only INSERT, UPDATE and DELETE are allowed, and blocks are flattened. The result is the
// condition, the \x1f character, then the statements; with no condition, nothing comes before the
// separator.
std::string Translator::triggerBody(const Stmt& trigger, const std::string& event, Exec& ex) {
    std::vector<const Stmt*> flat;
    std::function<void(const Stmt&)> walk = [&](const Stmt& s) {
        if (s.kind == Stmt::Block) {
            for (const auto& b : s.body) walk(*b);
        } else if (s.kind == Stmt::Insert || s.kind == Stmt::Update || s.kind == Stmt::Delete) {
            flat.push_back(&s);
        } else {
            fail(ex, s.pos, "Trigger bodies support INSERT, UPDATE and DELETE statements only");
        }
    };
    for (const auto& b : trigger.body) walk(*b);
    const TableInfo* info = catalog_.table(trigger.table);
    if (!info) fail(ex, trigger.pos, "Table '" + trigger.table + "' not found");
    std::string body;
    for (const Stmt* s : flat) {
        Compiled c;
        Tr tr(*this, ex, c);
        tr.inlineLits = true;
        // Each statement gets its own Tr, with an outer scope holding the pseudo rows: NEW unless
        // the event is DELETE, and OLD unless it is INSERT. They are known by the trigger's names
        // for them and written as SQLite's NEW and OLD. The statement's own tables are scoped
        // inside this one.
        tr.scopes.emplace_back();
        auto addPseudo = [&](const std::string& alias, const char* sqlName) {
            Source src;
            src.info = info;
            src.ref = alias;
            src.sqlName = sqlName;
            tr.scopes.back().push_back(src);
        };
        if (event != "DELETE") addPseudo(trigger.newAlias.empty() ? "NEW" : trigger.newAlias, "NEW");
        if (event != "INSERT") addPseudo(trigger.oldAlias.empty() ? "OLD" : trigger.oldAlias, "OLD");
        if (s->kind == Stmt::Insert) tr.insert(*s);
        else if (s->kind == Stmt::Update) tr.update(*s);
        else tr.remove(*s);
        body += c.sql + ";\n";
    }
    // The condition is translated with only the new row in scope.
    if (trigger.cond) {
        Compiled c;
        Tr tr(*this, ex, c);
        tr.inlineLits = true;
        tr.scopes.emplace_back();
        Source src;
        src.info = info;
        src.ref = trigger.newAlias.empty() ? "NEW" : trigger.newAlias;
        src.sqlName = "NEW";
        tr.scopes.back().push_back(src);
        std::string cond;
        tr.emit(*trigger.cond, cond);
        return cond + "\x1f" + body;
    }
    return "\x1f" + body;
}

}  // namespace talvex::db::embedded
