/*
 * Maps a declared column type name to a SqlType. The upper-cased name is kept, a size and scale in
 * parentheses are read, and the base name is matched against type families in a fixed order.
 */
#include "platform/db/embedded/SqlType.h"

#include <charconv>

#include "platform/db/embedded/Lexer.h"

namespace talvex::db::embedded {

SqlType typeFromName(std::string_view declared) {
    SqlType t;
    t.name = upper(declared);
    std::string base = t.name;
    int a = 0, b = 0;
    bool hasA = false;
    auto paren = base.find('(');
    if (paren != std::string::npos) {
        auto close = base.find(')', paren);
        // Takes the text between "(" and ")", or to the end when ")" is missing; e.g. "decimal(10,
        // 2)" gives "10, 2", so a=10, b=2 and the base is "DECIMAL".
        std::string inside = base.substr(paren + 1, close == std::string::npos ? std::string::npos : close - paren - 1);
        auto comma = inside.find(',');
        std::string sa = inside.substr(0, comma);
        // Leading spaces are skipped; when there are no digits, `a` stays 0 but hasA is still set.
        std::from_chars(sa.data() + sa.find_first_not_of(' '), sa.data() + sa.size(), a);
        hasA = true;
        if (comma != std::string::npos) {
            std::string sb = inside.substr(comma + 1);
            auto f = sb.find_first_not_of(' ');
            if (f != std::string::npos) std::from_chars(sb.data() + f, sb.data() + sb.size(), b);
        }
        base = base.substr(0, paren);
    }
    while (!base.empty() && base.back() == ' ') base.pop_back();
    auto has = [&](std::string_view w) { return base.find(w) != std::string::npos; };
    // The Memo names are checked before has("CHAR"), which would otherwise catch LONG VARCHAR and
    // LONG NVARCHAR as Text.
    if (base == "LONG VARCHAR" || base == "TEXT" || base == "LONG NVARCHAR" || base == "NTEXT" || base == "XML") {
        t.type = FieldType::Memo;
    } else if (has("CHAR") || base == "STRING" || base == "UNIQUEIDENTIFIERSTR" || base == "SYSNAME") {
        t.type = FieldType::Text;
        // CHAR with no length has size 1, VARCHAR with no length has size 0 (the next line resets
        // it), and any other text name with no length has size 0.
        t.size = hasA ? a : (base == "VARCHAR" || base == "CHAR" ? 1 : 0);
        if (base == "VARCHAR" && !hasA) t.size = 0;
    } else if (base == "NUMERIC" || base == "DECIMAL" || base == "DEC" || base == "MONEY" || base == "SMALLMONEY") {
        t.type = FieldType::Decimal;
        // Without a length, MONEY gives (19,4), SMALLMONEY (30,4) and the others (30,6). A length
        // with no comma gives scale 0.
        t.size = hasA ? a : (base == "MONEY" ? 19 : 30);
        t.scale = hasA ? b : (base == "MONEY" || base == "SMALLMONEY" ? 4 : 6);
    } else if (has("INT") || base == "UNSIGNED BIGINT") {
        t.type = FieldType::Integer;
    } else if (base == "FLOAT" || base == "DOUBLE" || base == "REAL" || base == "DOUBLE PRECISION") {
        t.type = FieldType::Decimal;
        t.scale = -1;  // floating: no fixed scale
    } else if (base == "DATE") {
        t.type = FieldType::Date;
    } else if (base == "TIMESTAMP" || base == "DATETIME" || base == "SMALLDATETIME" || base == "TIMESTAMP WITH TIME ZONE") {
        t.type = FieldType::DateTime;
    } else if (base == "TIME") {
        t.type = FieldType::Time;
    } else if (base == "BIT") {
        t.type = FieldType::Boolean;
    } else if (has("BINARY") || base == "IMAGE" || base == "BLOB") {
        // A name matching none of these keeps the type SqlType starts with, but its name is still
        // set.
        t.type = FieldType::Binary;
    }
    return t;
}

}  // namespace talvex::db::embedded
