// The DDL: tables, indexes, views, triggers and routines made, altered and dropped.
#include "platform/db/embedded/Ddl.h"

#include <sqlite3.h>

#include <algorithm>

#include "platform/db/embedded/Catalog.h"
#include "platform/db/embedded/Cell.h"
#include "platform/db/embedded/Compiled.h"
#include "platform/db/embedded/Frame.h"
#include "platform/db/embedded/Lexer.h"
#include "platform/db/embedded/Routines.h"
#include "platform/db/embedded/Sqlite.h"
#include "platform/db/embedded/Syntax.h"
#include "platform/db/embedded/Translator.h"

namespace talvex::db::embedded {

// Only references are kept, the user's name included: the string passed as user must outlive this
// object, and it is read each time a DEFAULT USER column is made.
Ddl::Ddl(Sqlite& sqlite, Catalog& catalog, Routines& routines, Translator& translator, const std::string& user)
    : sqlite_(sqlite), catalog_(catalog), routines_(routines), translator_(translator), user_(user) {}

void Ddl::catalogChanged() {
    catalog_.changed();
    routines_.forget();
}

// Dispatches on the statement's kind; each case that ends normally reaches catalogChanged at the
// end, and so does a kind with no case here.
void Ddl::run(const Stmt& s, Exec& ex) {
    sqlite3* db = sqlite_.db();
    switch (s.kind) {
        case Stmt::CreateTable: createTable(s, ex); break;
        case Stmt::CreateIndex: {
            const TableInfo* t = catalog_.table(s.table);
            if (!t) fail(ex, s.pos, "Table '" + s.table + "' not found");
            // Here s.temporary selects a UNIQUE index. Each listed column is checked against the
            // catalogue's table before SQLite sees the text, and the table is named by the
            // catalogue's spelling.
            std::string q = std::string("CREATE ") + (s.temporary ? "UNIQUE " : "") + "INDEX " + quoteIdent(s.name) + " ON " + quoteIdent(t->name) + " (";
            for (std::size_t i = 0; i < s.names.size(); ++i) {
                if (!t->column(s.names[i])) fail(ex, s.pos, "Column '" + s.names[i] + "' not found in table '" + t->name + "'");
                q += (i ? "," : "") + quoteIdent(s.names[i]);
            }
            execAt(q + ")", ex, s.pos);
            break;
        }
        case Stmt::CreateView: {
            // Views share the tables' namespace in the catalogue, so an existing table or view of
            // that name stops it; the translator writes the whole SQLite statement into a local
            // Compiled that is dropped afterwards.
            if (catalog_.table(s.name)) fail(ex, s.pos, "Table or view '" + s.name + "' already exists");
            Compiled c;
            translator_.translate(s, ex, c);
            execAt(c.sql, ex, s.pos);
            break;
        }
        case Stmt::CreateRoutine: {
            if (routines_.exists(s.name, false)) fail(ex, s.pos, "Procedure '" + s.name + "' already exists");
            sqlite3_stmt* st = nullptr;
            // A routine is kept only as a row of _sa_procedure holding its name, kind and source
            // text; SQLITE_TRANSIENT makes SQLite copy each bound string.
            sqlite3_prepare_v2(db, "INSERT INTO _sa_procedure(name, kind, source) VALUES (?1, ?2, ?3)", -1, &st, nullptr);
            sqlite3_bind_text(st, 1, s.name.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 2, s.routineKind.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 3, s.source.c_str(), -1, SQLITE_TRANSIENT);
            int rc = sqlite3_step(st);
            sqlite3_finalize(st);
            if (rc != SQLITE_DONE) fail(ex, s.pos, sqlite3_errmsg(db));
            break;
        }
        case Stmt::CreateTrigger: createTrigger(s, ex); break;
        case Stmt::Drop: {
            const std::string& k = s.objectKind;
            // For TABLE and VIEW the object found decides the DROP keyword, so DROP TABLE naming a
            // view drops it as a view; s.ifNotExists acts here as IF EXISTS and ends the case
            // quietly when nothing matches.
            if (k == "TABLE" || k == "VIEW") {
                const TableInfo* t = catalog_.table(s.name);
                if (!t) {
                    if (s.ifNotExists) break;
                    fail(ex, s.pos, (k == "TABLE" ? "Table '" : "View '") + s.name + "' not found");
                }
                execAt("DROP " + std::string(t->isView ? "VIEW " : "TABLE ") + quoteIdent(t->name), ex, s.pos);
            } else if (k == "PROCEDURE" || k == "FUNCTION") {
                if (!routines_.exists(s.name, false)) {
                    if (s.ifNotExists) break;
                    fail(ex, s.pos, "Procedure '" + s.name + "' not found");
                }
                sqlite3_stmt* st = nullptr;
                sqlite3_prepare_v2(db, "DELETE FROM _sa_procedure WHERE name = ?1", -1, &st, nullptr);
                sqlite3_bind_text(st, 1, s.name.c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_step(st);
                sqlite3_finalize(st);
            } else if (k == "TRIGGER" || k == "INDEX") {
                // Triggers and indexes go to SQLite without a catalogue check. A trigger of
                // several events also owns hidden per-event triggers, so all three possible hidden
                // names are dropped with IF EXISTS: for t on INSERT and DELETE this removes t and
                // _sa_ev_DELETE_t.
                execAt("DROP " + k + (s.ifNotExists ? " IF EXISTS " : " ") + quoteIdent(s.name), ex, s.pos);
                if (k == "TRIGGER")
                    for (const char* event : {"INSERT", "UPDATE", "DELETE"})
                        execAt("DROP TRIGGER IF EXISTS " + quoteIdent(eventTriggerName(s.name, event)), ex, s.pos);
            } else {
                fail(ex, s.pos, "DROP " + k + " is not supported");
            }
            break;
        }
        case Stmt::AlterTable: {
            const TableInfo* t = catalog_.table(s.name);
            if (!t) fail(ex, s.pos, "Table '" + s.name + "' not found");
            // ADD takes only the first column definition; as in CREATE TABLE, text columns get
            // SA_NOCASE and a default must be a constant, converted to the column's type and
            // written as a SQL literal.
            if (s.objectKind == "ADD") {
                const ColumnDef& c = s.columns.front();
                if (t->column(c.name)) fail(ex, s.pos, "Column '" + c.name + "' already exists in table '" + t->name + "'");
                std::string q = "ALTER TABLE " + quoteIdent(t->name) + " ADD COLUMN " + quoteIdent(c.name) + " " + c.type.name;
                if (c.type.isText()) q += " COLLATE SA_NOCASE";
                if (c.defaultExpr) {
                    Cell d;
                    if (!simpleValue(*c.defaultExpr, ex, d)) fail(ex, s.pos, "Only constant defaults are supported");
                    q += " DEFAULT " + cellSqlLiteral(convert(d, convFor(c.type), c.type.scale));
                }
                if (c.notNull) q += " NOT NULL";
                execAt(q, ex, s.pos);
            } else {
                if (!t->column(s.names.front())) fail(ex, s.pos, "Column '" + s.names.front() + "' not found in table '" + t->name + "'");
                // The AUTOINCREMENT trigger and index that createTable may have made for the
                // column go first, named from the catalogue's spelling of table and column; SQLite
                // refuses to drop a column that an index or trigger still refers to.
                const std::string suffix = t->name + "_" + t->column(s.names.front())->name;
                execAt("DROP TRIGGER IF EXISTS " + quoteIdent("_sa_ai_" + suffix), ex, s.pos);
                execAt("DROP INDEX IF EXISTS " + quoteIdent("_sa_aix_" + suffix), ex, s.pos);
                execAt("ALTER TABLE " + quoteIdent(t->name) + " DROP COLUMN " + quoteIdent(s.names.front()), ex, s.pos);
            }
            break;
        }
        default: break;
    }
    catalogChanged();
}

void Ddl::createTable(const Stmt& s, Exec& ex) {
    if (catalog_.table(s.name)) {
        if (s.ifNotExists) return;
        fail(ex, s.pos, "Table '" + s.name + "' already exists");
    }
    // The key gathers the table-level PRIMARY KEY list, then each column marked PRIMARY KEY; names
    // are compared without case.
    std::vector<std::string> pk = s.primaryKey;
    for (const auto& c : s.columns)
        if (c.primaryKey) pk.push_back(c.name);
    auto inPk = [&](const std::string& n) {
        return std::any_of(pk.begin(), pk.end(), [&](const std::string& p) { return iequals(p, n); });
    };
    std::string q = "CREATE TABLE " + quoteIdent(s.name) + " (";
    std::vector<std::string> autoinc;
    bool rowidPk = false;
    for (std::size_t i = 0; i < s.columns.size(); ++i) {
        const ColumnDef& c = s.columns[i];
        if (i) q += ", ";
        bool ai = c.defaultSpecial == "AUTOINCREMENT";
        // An AUTOINCREMENT INTEGER column that is the whole key becomes SQLite's INTEGER PRIMARY
        // KEY, a rowid alias SQLite fills; it gets no collation, NOT NULL, UNIQUE or default, and
        // no table-level key follows. Example: id INTEGER AUTOINCREMENT PRIMARY KEY gives id
        // INTEGER PRIMARY KEY.
        if (ai && pk.size() == 1 && inPk(c.name) && c.type.type == FieldType::Integer) {
            q += quoteIdent(c.name) + " INTEGER PRIMARY KEY";
            rowidPk = true;
            continue;
        }
        q += quoteIdent(c.name) + " " + c.type.name;
        if (c.type.isText()) q += " COLLATE SA_NOCASE";
        // Other AUTOINCREMENT columns stay nullable even in the key: the row is inserted with NULL
        // there and the after-insert trigger made below fills it.
        if ((c.notNull || inPk(c.name)) && !ai) q += " NOT NULL";
        if (c.unique) q += " UNIQUE";
        if (ai) autoinc.push_back(c.name);
        if (c.defaultExpr) {
            Cell d;
            if (!simpleValue(*c.defaultExpr, ex, d)) fail(ex, s.pos, "Only constant defaults are supported (column '" + c.name + "')");
            // convert throws DbError when the constant does not fit the column's type; the message
            // is reported again with the column's name. The scale goes along only for DECIMAL
            // columns.
            try {
                q += " DEFAULT " + cellSqlLiteral(convert(d, convFor(c.type), c.type.type == FieldType::Decimal ? c.type.scale : -1));
            } catch (const DbError& e) {
                fail(ex, s.pos, std::string(e.what()) + " (default of column '" + c.name + "')");
            }
        } else if (c.defaultSpecial == "CURRENT TIMESTAMP" || c.defaultSpecial == "CURRENT UTC TIMESTAMP") {
            q += " DEFAULT (sa_now())";
        } else if (c.defaultSpecial == "CURRENT DATE") {
            q += " DEFAULT (sa_today())";
        } else if (c.defaultSpecial == "CURRENT TIME") {
            q += " DEFAULT (sa_curtime())";
        } else if (c.defaultSpecial == "USER" || c.defaultSpecial == "CURRENT USER") {
            q += " DEFAULT " + sqlQuote(user_);
        }
    }
    // Every key name must match a column, without case, checked before SQLite sees the text.
    for (const auto& n : pk)
        if (!std::any_of(s.columns.begin(), s.columns.end(), [&](const ColumnDef& c) { return iequals(c.name, n); }))
            fail(ex, s.pos, "Column '" + n + "' of the primary key not found in table '" + s.name + "'");
    if (!pk.empty() && !rowidPk) {
        q += ", PRIMARY KEY (";
        for (std::size_t i = 0; i < pk.size(); ++i) q += (i ? "," : "") + quoteIdent(pk[i]);
        q += ")";
    }
    for (const auto& u : s.uniques) {
        q += ", UNIQUE (";
        for (std::size_t i = 0; i < u.size(); ++i) q += (i ? "," : "") + quoteIdent(u[i]);
        q += ")";
    }
    for (const auto& fk : s.foreignKeys) {
        q += ", FOREIGN KEY (";
        for (std::size_t i = 0; i < fk.columns.size(); ++i) q += (i ? "," : "") + quoteIdent(fk.columns[i]);
        q += ") REFERENCES " + quoteIdent(fk.refTable);
        if (!fk.refColumns.empty()) {
            q += " (";
            for (std::size_t i = 0; i < fk.refColumns.size(); ++i) q += (i ? "," : "") + quoteIdent(fk.refColumns[i]);
            q += ")";
        }
        if (!fk.onDelete.empty()) q += " ON DELETE " + fk.onDelete;
    }
    q += ")";
    execAt(q, ex, s.pos);
    // For each other AUTOINCREMENT column, a trigger finds the new row by rowid and, when the
    // column was inserted NULL, sets it to one more than the column's largest value: 1 in an empty
    // table, 6 when 1, 2 and 5 are there.
    for (const auto& c : autoinc) {
        std::string trig = "CREATE TRIGGER " + quoteIdent("_sa_ai_" + s.name + "_" + c) + " AFTER INSERT ON " + quoteIdent(s.name) +
                           " FOR EACH ROW WHEN NEW." + quoteIdent(c) + " IS NULL BEGIN UPDATE " + quoteIdent(s.name) + " SET " +
                           quoteIdent(c) + " = (SELECT COALESCE(MAX(" + quoteIdent(c) + "),0)+1 FROM " + quoteIdent(s.name) +
                           ") WHERE rowid = NEW.rowid; END";
        execAt(trig, ex, s.pos);
        execAt(Catalog::autoincrementIndex(s.name, c), ex, s.pos);
    }
}

std::string Ddl::eventTriggerName(const std::string& trigger, const std::string& event) {
    return "_sa_ev_" + event + "_" + trigger;
}

void Ddl::createTrigger(const Stmt& s, Exec& ex) {
    const TableInfo* t = catalog_.table(s.table);
    if (!t) fail(ex, s.pos, "Table '" + s.table + "' not found");
    const std::vector<std::string> events = s.events.empty() ? std::vector<std::string>{s.event} : s.events;
    std::vector<std::string> made;
    try {
        for (const std::string& event : events) {
            std::string body = translator_.triggerBody(s, event, ex);
            // triggerBody returns the WHEN condition and the body joined by a 0x1f byte; an empty
            // condition leaves sa_fire_triggers() alone in the WHEN.
            auto sep = body.find('\x1f');
            std::string cond = body.substr(0, sep);
            body = body.substr(sep + 1);
            // The first event takes the trigger's own name, the rest the hidden names: INSERT then
            // DELETE under t make t and _sa_ev_DELETE_t.
            const std::string name = made.empty() ? s.name : eventTriggerName(s.name, event);
            std::string q = "CREATE TRIGGER " + quoteIdent(name) + " " + s.timing + " " + event;
            // The OF column list applies only to the UPDATE event, even when the same trigger also
            // covers INSERT or DELETE.
            if (event == "UPDATE" && !s.names.empty()) {
                q += " OF ";
                for (std::size_t i = 0; i < s.names.size(); ++i) q += (i ? "," : "") + quoteIdent(s.names[i]);
            }
            q += " ON " + quoteIdent(t->name) + " FOR EACH ROW WHEN sa_fire_triggers()";
            if (!cond.empty()) q += " AND (" + cond + ")";
            q += " BEGIN " + body + " END";
            execAt(q, ex, s.pos);
            made.push_back(name);
        }
    } catch (...) {
        // A trigger is made whole or not at all.
        for (const std::string& m : made) sqlite_.exec("DROP TRIGGER IF EXISTS " + quoteIdent(m));
        // Once the triggers made so far are dropped, the original error goes on to the caller.
        throw;
    }
}

// sqlite3_exec runs every statement in the text; its error buffer is preferred, copied into msg
// and freed with sqlite3_free before fail is called.
void Ddl::execAt(const std::string& sql, Exec& ex, std::size_t pos) {
    sqlite3* db = sqlite_.db();
    char* err = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        std::string msg = err ? err : sqlite3_errmsg(db);
        sqlite3_free(err);
        fail(ex, pos, msg);
    }
}

}  // namespace talvex::db::embedded
