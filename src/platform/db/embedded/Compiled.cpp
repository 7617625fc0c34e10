// A translated statement: which runs it serves, and the values its parameters take.
#include "platform/db/embedded/Compiled.h"

#include <algorithm>
#include <string_view>

namespace talvex::db::embedded {

Compiled::~Compiled() {
    if (stmt) sqlite3_finalize(stmt);
}

namespace {
// A NULL binding fits any translation: it converts to NULL whatever the place expects, so a row
// with a NULL where the last one had a value is not translated again.
bool sameBindingKinds(const std::string& cached, const std::string& now) {
    if (cached == now) return true;
    // An entry: the kind's letter, a decimal's scale, the name.
    auto nameOf = [](std::string_view e) {
        std::size_t k = 1;
        while (k < e.size() && e[k] >= '0' && e[k] <= '9') ++k;
        return e.substr(std::min(k, e.size()));
    };
    std::size_t i = 0, j = 0;
    while (i < cached.size() && j < now.size()) {
        const std::size_t ei = cached.find(',', i), ej = now.find(',', j);
        if (ei == std::string::npos || ej == std::string::npos) return false;
        const std::string_view a(cached.data() + i, ei - i), b(now.data() + j, ej - j);
        const bool isNull = !b.empty() && b[0] == 'a';  // the null alternative of a value
        if (a != b && !(isNull && nameOf(a) == nameOf(b))) return false;
        i = ei + 1;
        j = ej + 1;
    }
    return i == cached.size() && j == now.size();
}
}  // namespace

bool Compiled::serves(int catalogVersion, const std::string& vars, const std::string& kinds) const {
    return version == catalogVersion && !busy && declared == vars && sameBindingKinds(bindingKinds, kinds);
}

const ParamSrc* slotSource(const ParamSrc& p, const Literal& l) {
    if (l.isNull) return nullptr;
    return &p.byKind[l.isString ? 0 : l.text.front() == '-' ? 2 : 1];
}

Cell slotCell(const Literal& l, const ParamSrc& p) {
    if (l.isString || p.conv != Conv::Number) return cellFromLiteral(l);
    return Cell::text((p.negative ? "-" : "") + std::string(l.text));
}

Cell nativeCell(const Value& v, const ParamSrc& p) {
    // Bound decimals reach a number's place by their digits, as a literal does.
    if (v.is<Decimal>() && p.conv == Conv::Number) return Cell::text(v.get<Decimal>().digits);
    return cellFromValue(v);
}

}  // namespace talvex::db::embedded
