// The stored procedures and functions: their texts looked up by name, parsed when first asked for.
#include "platform/db/embedded/Routines.h"

#include <sqlite3.h>

#include "platform/db/embedded/Lexer.h"
#include "platform/db/embedded/Parser.h"
#include "platform/db/embedded/Sqlite.h"

namespace talvex::db::embedded {

Routines::Routines(Sqlite& sqlite) : sqlite_(sqlite) {}

void Routines::forget() {
    routines_.clear();
    kinds_.clear();
}

// kinds_ keeps only names that were found, so a missing name is queried again on every call and a
// routine created later is seen. A row whose kind is "FUNCTION" gives 2, and any other row gives
// 1.
bool Routines::exists(const std::string& name, bool function) {
    std::string key = upper(name);
    auto it = kinds_.find(key);
    int kind = 0;
    if (it != kinds_.end()) {
        kind = it->second;
    } else {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(sqlite_.db(), "SELECT kind FROM _sa_procedure WHERE name = ?1", -1, &st, nullptr);
        sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(st) == SQLITE_ROW)
            kind = std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) == "FUNCTION" ? 2 : 1;
        sqlite3_finalize(st);
        if (kind) kinds_[key] = kind;
    }
    // Asking for a function matches only kind 2, while any other request matches either kind.
    return function ? kind == 2 : kind != 0;
}

SqlType Routines::functionType(const std::string& name) {
    auto r = routine(name, true);
    return r ? r->returns : SqlType{};
}

std::shared_ptr<Routine> Routines::routine(const std::string& name, bool function) {
    std::string key = upper(name);
    auto it = routines_.find(key);
    if (it != routines_.end()) return it->second;
    if (!exists(key, function)) return nullptr;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(sqlite_.db(), "SELECT source FROM _sa_procedure WHERE name = ?1", -1, &st, nullptr);
    sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
    std::string source;
    if (sqlite3_step(st) == SQLITE_ROW) source = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
    // The parse is cached under the upper-cased name until forget() clears it.
    auto r = parseRoutine(source);
    routines_[key] = r;
    return r;
}

}  // namespace talvex::db::embedded
