// The statements of a text on their way to SQLite: found parsed or parsed, translated, prepared
// (or an idle one taken) and bound.
#include "platform/db/embedded/Statements.h"

#include <algorithm>
#include <functional>
#include <span>

#include "platform/db/embedded/Catalog.h"
#include "platform/db/embedded/Compiled.h"
#include "platform/db/embedded/Frame.h"
#include "platform/db/embedded/Lexer.h"
#include "platform/db/embedded/Options.h"
#include "platform/db/embedded/Parser.h"
#include "platform/db/embedded/Sqlite.h"
#include "platform/db/embedded/Syntax.h"
#include "platform/db/embedded/Translator.h"

namespace talvex::db::embedded {

namespace {
// A translation's places of literals and "?" are relative to its statement's first ones: the same
// statement in another text takes them from there.
void relativize(std::vector<ParamSrc>& params, const Stmt& s) {
    // Example: with literalBase 3, a Slot at text literal 5 becomes 0-relative index 2. paramValue
    // and bind add the base of whichever text runs the statement. The kind-specific alternatives
    // in byKind are shifted the same way.
    for (ParamSrc& p : params) {
        if (p.kind == ParamSrc::Slot || p.kind == ParamSrc::AnyLiteral) p.index -= s.literalBase;
        else if (p.kind == ParamSrc::Native) p.index -= s.nativeBase;
        relativize(p.byKind, s);
    }
}
}  // namespace

Statements::Statements(Sqlite& sqlite, Catalog& catalog, Options& options, Translator& translator)
    : sqlite_(sqlite), catalog_(catalog), options_(options), translator_(translator) {}

sqlite3* Statements::db() const { return sqlite_.db(); }

std::shared_ptr<Program> Statements::program(std::string_view sql, const Lexed& lexed) {
    // Each statement is looked up among those kept by its place in the lexed text. Only a miss
    // parses it, counts one statement parse and keeps it.
    auto p = assemble(
        sql, lexed, [this](const Lexed& l, std::size_t at, bool head) { return caches_.statement(l, at, head); },
        [this](const Lexed& l, std::size_t at, const std::shared_ptr<ParsedStatement>& parsed) {
            ++stats_.statementParses;
            caches_.keep(l, at, parsed);
        });
    // parsed is set when at least one statement needed parsing. That text counts once in parses,
    // and the caches are trimmed back to their budget only then.
    if (p->parsed) {
        ++stats_.parses;
        caches_.trim();
    }
    return p;
}

void Statements::setCacheBudget(std::size_t bytes) { caches_.setBudget(bytes); }

Statements::CacheStats Statements::cacheStats() const {
    CacheStats c = stats_;
    c.shapes = caches_.statements();
    c.bytes = caches_.bytes();
    // This walks SQLite's list of every statement prepared on the connection. The count includes
    // idle, busy and the engine's own statements.
    for (sqlite3_stmt* st = sqlite3_next_stmt(db(), nullptr); st; st = sqlite3_next_stmt(db(), st)) ++c.statements;
    return c;
}

std::string Statements::translationKey(const Stmt& s, Exec& ex) const {
    std::string key = s.shapeKey;
    // A NUL separates the shape from the frame's declarations, so the same shape under different
    // declared variables gets a different key.
    key += '\0';
    if (ex.frame) key += ex.frame->declarations();
    return key;
}

std::shared_ptr<Compiled> Statements::compiled(const Stmt& s, Exec& ex) {
    const int catalogVersion = catalog_.version();
    // A statement still being read (an open cursor, a result, a recursive call) keeps its holder;
    // the new translation goes into a fresh one.
    // a native binding's type decides the translation (a number compared with a text converts the text);
    // a statement of a text bound by position needs only its own bindings' types
    const bool shared = !s.shapeKey.empty() && ex.positional;
    std::string& kinds = kinds_;  // one buffer: a copier's row batch binds tens of values per row
    kinds.clear();
    std::span<const Binding> ownBindings = ex.bindings;
    if (shared) {
        // Example: nativeBase 2, nativeShift 1 and nativeCount 3 with 10 bindings give bindings 3
        // to 5. Both ends are clamped to the binding count, so fewer bindings give a shorter span
        // rather than an out-of-range one.
        const std::size_t de = std::min(static_cast<std::size_t>(s.nativeBase + ex.nativeShift), ownBindings.size());
        ownBindings = ownBindings.subspan(de, std::min(static_cast<std::size_t>(s.nativeCount), ownBindings.size() - de));
    }
    for (const auto& b : ownBindings) {
        // Each binding adds a letter from its storage's variant index, a Decimal's scale, its name
        // and a comma. A translation therefore serves only bindings of the same kinds, scales and
        // names.
        kinds += static_cast<char>('a' + b.value.storage().index());
        if (b.value.is<Decimal>()) kinds += std::to_string(b.value.get<Decimal>().scale);
        kinds += b.name;
        kinds += ',';
    }
    static const std::string kNone;
    const std::string& declared = ex.frame ? ex.frame->declarations() : kNone;
    // The statement's current translation is reused while the catalog version, the declarations
    // and the binding kinds it was made for all still match.
    if (s.compiled && s.compiled->serves(catalogVersion, declared, kinds)) return s.compiled;
    // A statement of a parsed text keeps its translation among the translations; one bound by position
    // takes another statement's of its shape.
    std::string key = s.shapeKey.empty() ? std::string() : translationKey(s, ex);
    std::shared_ptr<Compiled> c = shared ? caches_.translation(key, catalogVersion, declared, kinds) : nullptr;
    if (!c) {
        c = std::make_shared<Compiled>();
        translator_.translate(s, ex, *c);
        ++stats_.translations;
        // Places are made relative before the translation is kept, so another text holding this
        // statement at a different literal or "?" offset can bind through it.
        relativize(c->params, s);
        c->hash = std::hash<std::string>{}(c->sql);
        c->version = catalogVersion;
        c->bindingKinds = kinds;
        c->declared = declared;
        // The charge counts the struct, its strings and key, and every parameter source with its
        // kind alternatives. The caches budget against this charge.
        c->bytes = sizeof(Compiled) + c->sql.size() + c->bindingKinds.size() + c->declared.size() + key.size();
        for (const auto& p : c->params) c->bytes += sizeof(ParamSrc) * (1 + p.byKind.size()) + p.name.size() + p.column.size();
        // An unkeyed translation stays only on the Stmt. A keyed one is kept in the caches even
        // when unshared, so it is charged and can be forgotten.
        if (!key.empty()) {
            c->key = std::move(key);
            c->shared = shared;
            caches_.keep(c);
        }
    }
    // A replaced unshared translation belonged to this statement alone, so it leaves the caches. A
    // shared one stays for other texts.
    if (s.compiled && !s.compiled->shared) caches_.forget(*s.compiled);
    s.compiled = std::move(c);
    return s.compiled;
}

sqlite3_stmt* Statements::takeOrPrepare(const Compiled& c, std::size_t& bytes, std::string& error) {
    if (sqlite3_stmt* idle = caches_.takeIdle(c, bytes)) return idle;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v3(db(), c.sql.c_str(), static_cast<int>(c.sql.size()), SQLITE_PREPARE_PERSISTENT, &st, nullptr) !=
        SQLITE_OK) {
        error = sqlite3_errmsg(db());
        // On failure SQLite leaves st null or partial; finalizing it either way leaves nothing
        // prepared.
        sqlite3_finalize(st);
        return nullptr;
    }
    // Memory is measured once at preparation and travels with the statement through the idle cache
    // as its charge.
    bytes = static_cast<std::size_t>(sqlite3_stmt_status(st, SQLITE_STMTSTATUS_MEMUSED, 0));
    ++stats_.prepares;
    return st;
}

sqlite3_stmt* Statements::acquire(Compiled& c, Exec& ex, const Stmt& s) {
    // The first user takes the compiled statement's persistent statement and marks it busy. A
    // nested use of the same translation while it is busy prepares a private, non-persistent
    // statement instead, which release finalizes.
    if (!c.busy) {
        std::string error;
        c.stmt = takeOrPrepare(c, c.stmtBytes, error);
        if (!c.stmt) fail(ex, s.pos, error);
        c.busy = true;
        return c.stmt;
    }
    // the same statement read further up (a cursor, a result, a recursive call): one of its own
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db(), c.sql.c_str(), static_cast<int>(c.sql.size()), &st, nullptr) != SQLITE_OK) fail(ex, s.pos, sqlite3_errmsg(db()));
    ++stats_.prepares;
    return st;
}

void Statements::release(Compiled& c, sqlite3_stmt* st) {
    if (!st) return;
    // The final argument 1 resets each counter as it is read, so each release adds only the steps
    // of that one execution.
    if (watchScans_) {
        Scans& n = scans_[c.sql];
        ++n.executions;
        n.fullScanSteps += sqlite3_stmt_status(st, SQLITE_STMTSTATUS_FULLSCAN_STEP, 1);
        n.autoIndexRows += sqlite3_stmt_status(st, SQLITE_STMTSTATUS_AUTOINDEX, 1);
        n.vmSteps += sqlite3_stmt_status(st, SQLITE_STMTSTATUS_VM_STEP, 1);
    }
    // Only the persistent statement goes back to the idle cache and clears busy. A nested private
    // statement is finalized instead.
    if (st == c.stmt) {
        caches_.giveIdle(c, st, c.stmtBytes);
        c.stmt = nullptr;
        c.busy = false;
    } else {
        sqlite3_finalize(st);
    }
}

Cell Statements::paramValue(const ParamSrc& p, Exec& ex, const Stmt& s) {
    Cell v;
    switch (p.kind) {
        case ParamSrc::AnyLiteral: {
            // The source chosen depends on the literal's kind in this text. With no source for
            // that kind the value is NULL.
            const ParamSrc* q = slotSource(p, ex.literal(s.literalBase + p.index));
            return q ? paramValue(*q, ex, s) : Cell::null();
        }
        case ParamSrc::Slot: v = slotCell(ex.literal(s.literalBase + p.index), p); break;
        case ParamSrc::Variable: {
            Variable* var = findVar(ex, p.name);
            if (!var) fail(ex, s.pos, "Variable '" + p.name + "' not found");
            if (p.conv == Conv::None) return var->value;
            v = var->value;
            break;
        }
        case ParamSrc::Native: {
            // The relative index is made absolute again with this text's base and shift.
            // Positional texts index bindings directly; a missing binding leaves v empty.
            const int index = s.nativeBase + p.index + ex.nativeShift;
            if (ex.positional) {
                if (static_cast<std::size_t>(index) < ex.bindings.size()) v = nativeCell(ex.bindings[static_cast<std::size_t>(index)].value, p);
                break;
            }
            // With named bindings present, only the unnamed ones count. Example: for bindings ?,
            // :a, ? and index 1, the third binding is chosen.
            int k = 0;
            for (const auto& b : ex.bindings) {
                if (!b.name.empty()) continue;
                if (k++ == index) {
                    v = nativeCell(b.value, p);
                    break;
                }
            }
            break;
        }
        case ParamSrc::NativeNamed:
            // The comparison ignores case and the loop does not stop, so the last binding with the
            // name wins. With no match, v stays an empty Cell.
            for (const auto& b : ex.bindings)
                if (iequals(b.name, p.name)) v = nativeCell(b.value, p);
            break;
        case ParamSrc::Constant: return p.constant;
    }
    if (p.conv == Conv::None) return v;
    try {
        return convert(std::move(v), p.conv, p.scale, p.size, options_.strictLength());
    } catch (const DbError& e) {
        // A conversion failure is reported at the statement's position, naming the target column
        // when known.
        fail(ex, s.pos, std::string(e.what()) + (p.column.empty() ? "" : " for column '" + p.column + "'"));
    }
}

void Statements::bind(Compiled& c, sqlite3_stmt* st, Exec& ex, const Stmt& s, std::vector<Cell>* kept) {
    // SQLite numbers parameters from 1, and each parameter source fills exactly one position in
    // order.
    int i = 1;
    const auto bindKept = [&](Cell v) {
        bindCell(st, i++, v);
        kept->push_back(std::move(v));
    };
    for (const auto& source : c.params) {
        const ParamSrc* q = &source;
        if (source.kind == ParamSrc::AnyLiteral) {
            q = slotSource(source, ex.literal(s.literalBase + source.index));
            if (!q) {
                if (kept) bindKept(Cell::null());
                else sqlite3_bind_null(st, i++);
                continue;
            }
        }
        const ParamSrc& p = *q;
        if (p.kind == ParamSrc::Slot && (p.conv == Conv::None || p.conv == Conv::StoredText)) {
            const Literal& l = ex.literal(s.literalBase + p.index);
            // a text that fits (counted in bytes, never fewer than characters) needs no conversion
            if (l.isString && (p.conv == Conv::None || l.text.size() <= static_cast<std::size_t>(p.size))) {
                if (kept) bindKept(Cell::text(std::string(l.text)));
                else sqlite3_bind_text(st, i++, l.text.data(), static_cast<int>(l.text.size()), SQLITE_STATIC);
                continue;
            }
        }
        if (kept) bindKept(paramValue(p, ex, s));
        else bindCell(st, i++, paramValue(p, ex, s));
    }
}

std::string Statements::sqliteError(const std::string& raw, Exec& ex, const Stmt& s) {
    std::string msg = raw;
    auto tableOfCols = [](const std::string& cols) { return cols.substr(0, cols.find('.')); };
    if (raw.starts_with("UNIQUE constraint failed: ")) {
        // 26 and 28 below are the lengths of the matched prefixes. The remainder lists
        // "table.column" entries, and the table is taken from before the first dot.
        std::string cols = raw.substr(26);
        std::string t = tableOfCols(cols);
        bool isPk = false;
        if (const TableInfo* info = catalog_.table(t)) {
            std::size_t pkCount = 0, listed = 0;
            for (const auto& c : info->columns)
                if (c.pk) {
                    ++pkCount;
                    if (cols.find(t + "." + c.name) != std::string::npos) ++listed;
                }
            // The error is reported as a primary key violation only when every primary key column
            // of a known table is listed. Example: with key (A,B), a message naming T.A and T.B
            // qualifies, while naming only T.A does not.
            isPk = pkCount > 0 && pkCount == listed;
        }
        msg = isPk ? "Primary key for table '" + t + "' is not unique" : "Index in table '" + t + "' would not be unique (" + cols + ")";
    } else if (raw.starts_with("NOT NULL constraint failed: ")) {
        std::string col = raw.substr(28);
        auto dot = col.find('.');
        msg = "Column '" + col.substr(dot + 1) + "' in table '" + col.substr(0, dot) + "' cannot be NULL";
    } else if (raw.starts_with("FOREIGN KEY constraint failed")) {
        msg = "Foreign key constraint violated";
        if (!s.name.empty()) msg += " on table '" + s.name + "'";
    }
    // Every message, translated or raw, gains the statement's position in the running text.
    return msg + " (" + positionText(ex.sql, ex.at(s.pos)) + ")";
}

bool Statements::stepRow(sqlite3_stmt* st, Exec& ex, const Stmt& s) {
    int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    // The message is read at once, before anything else can replace the connection's error text,
    // and then rephrased by sqliteError.
    std::string raw = sqlite3_errmsg(db());
    throw DbError(sqliteError(raw, ex, s));
}

}  // namespace talvex::db::embedded
