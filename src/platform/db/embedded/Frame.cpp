// The frame of a text or a routine call: its variables, the status variables made when first read.
#include "platform/db/embedded/Frame.h"

#include <algorithm>
#include <utility>

#include "platform/db/embedded/Syntax.h"

namespace talvex::db::embedded {

// The map entry is replaced whole, so declaring a name twice keeps only the last type and value.
// Setting changed_ makes the next declarations() rebuild its text.
Variable& Frame::declare(const std::string& name, Variable v) {
    changed_ = true;
    return vars[name] = std::move(v);
}

// The text is cached and rebuilt only after a declare. For a declared b INTEGER and a CHAR(5), the
// text is "a CHAR(5),b INTEGER,", with a comma after every entry. Status variables are left out,
// so findVar adding one never makes the cache stale.
const std::string& Frame::declarations() const {
    if (!changed_) return declarations_;
    changed_ = false;
    // These views point into the map's keys and type names. They stay valid because vars is not
    // changed while the text is built.
    std::vector<std::pair<std::string_view, std::string_view>> declared;
    for (const auto& [name, v] : vars)
        if (!name.starts_with("@@") && name != "SQLCODE" && name != "SQLSTATE") declared.emplace_back(name, v.type.name);
    std::sort(declared.begin(), declared.end());
    declarations_.clear();
    for (const auto& [name, type] : declared) ((declarations_ += name) += ' ') += type, declarations_ += ',';
    return declarations_;
}

// A frame-less context knows no variables. A name that is neither declared nor a status name gives
// nullptr.
Variable* findVar(Exec& ex, const std::string& name) {
    if (!ex.frame) return nullptr;
    auto it = ex.frame->vars.find(name);
    if (it != ex.frame->vars.end()) return &it->second;
    // A status variable starts as SQLSTATE CHAR(5) '00000', or as INTEGER 0 for SQLCODE and every
    // @@ name. It then stays in the frame, so later writes to it persist.
    if (name.starts_with("@@") || name == "SQLCODE" || name == "SQLSTATE") {
        static const SqlType kInteger = typeFromName("INTEGER"), kState = typeFromName("CHAR(5)");
        Variable v;
        v.type = name == "SQLSTATE" ? kState : kInteger;
        v.value = name == "SQLSTATE" ? Cell::text("00000") : Cell::integer(0);
        // The returned pointer outlives later inserts because unordered_map never moves its
        // elements when it rehashes.
        return &ex.frame->vars.emplace(name, std::move(v)).first->second;
    }
    return nullptr;
}

// These expressions are valued here, without going through SQLite. A variable name that findVar
// cannot resolve gives false, and the caller must then evaluate the expression another way.
bool simpleValue(const Expr& e, Exec& ex, Cell& out) {
    switch (e.kind) {
        case Expr::Lit: out = cellFromLiteral(ex.literal(e.slot)); return true;
        case Expr::Null: out = Cell::null(); return true;
        case Expr::Var: {
            Variable* v = findVar(ex, e.op);
            if (!v) return false;
            out = v->value;
            return true;
        }
        case Expr::Unary:
            // Only a minus applied directly to a non-string literal is folded. Only Int and Real
            // cells have their sign flipped.
            if (e.op == "-" && e.args[0]->kind == Expr::Lit && !e.args[0]->isString) {
                out = cellFromLiteral(ex.literal(e.args[0]->slot));
                if (out.k == Cell::Int) out.i = -out.i;
                else if (out.k == Cell::Real) out.r = -out.r;
                return true;
            }
            return false;
        default: return false;
    }
}

void fail(std::string_view sql, std::size_t pos, const std::string& what) {
    // Without a source text there is no place to cite, so the message goes out bare.
    if (sql.empty()) throw DbError(what);
    throw DbError(what + " (" + positionText(sql, pos) + ")");
}

}  // namespace talvex::db::embedded
