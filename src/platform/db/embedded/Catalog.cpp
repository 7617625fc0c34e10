// The catalogue: the private tables and catalogue views, and what a table is made of.
#include "platform/db/embedded/Catalog.h"

#include <sqlite3.h>

#include <algorithm>

#include "platform/db/embedded/Lexer.h"
#include "platform/db/embedded/Sqlite.h"

namespace talvex::db::embedded {

namespace {

const char* kBootstrap = R"SQL(
CREATE TABLE IF NOT EXISTS _sa_option(user_name TEXT NOT NULL COLLATE SA_NOCASE, option_name TEXT NOT NULL COLLATE SA_NOCASE,
  setting TEXT, PRIMARY KEY(user_name, option_name));
CREATE TABLE IF NOT EXISTS _sa_procedure(name TEXT PRIMARY KEY COLLATE SA_NOCASE, kind TEXT NOT NULL, source TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS _sa_domain(domain_id INTEGER PRIMARY KEY, domain_name TEXT NOT NULL);
INSERT OR IGNORE INTO _sa_domain VALUES (1,'smallint'),(2,'integer'),(3,'numeric'),(4,'float'),(5,'double'),(6,'date'),
  (7,'char'),(8,'long varchar'),(9,'varchar'),(10,'binary'),(11,'long binary'),(12,'varbinary'),(13,'timestamp'),
  (14,'time'),(19,'tinyint'),(20,'bigint'),(24,'bit'),(27,'decimal');
CREATE VIEW IF NOT EXISTS SYSTABLE AS
  SELECT s.rowid AS TABLE_ID, s.name COLLATE SA_NOCASE AS TABLE_NAME, 1 AS CREATOR,
         CASE s.type WHEN 'view' THEN 'VIEW' ELSE 'BASE' END AS TABLE_TYPE
  FROM sqlite_schema s
  WHERE s.type IN ('table','view') AND s.name NOT LIKE 'sqlite\_%' ESCAPE '\' AND s.name NOT LIKE '\_sa\_%' ESCAPE '\'
    AND s.name NOT IN ('SYSTABLE','SYSCOLUMN','SYSDOMAIN','SYSOBJECTS','SYSOPTIONS','SYSTRIGGER');
CREATE VIEW IF NOT EXISTS SYSCOLUMN AS
  SELECT t.TABLE_ID AS TABLE_ID, c.cid + 1 AS COLUMN_ID, c.name COLLATE SA_NOCASE AS COLUMN_NAME,
         CASE WHEN c.pk > 0 THEN 'Y' ELSE 'N' END AS PKEY, sa_domain(c.type) AS DOMAIN_ID,
         CASE WHEN c."notnull" THEN 'N' ELSE 'Y' END AS NULLS, sa_width(c.type) AS WIDTH, sa_scale(c.type) AS SCALE,
         c.dflt_value AS "DEFAULT"
  FROM SYSTABLE t JOIN pragma_table_info(t.TABLE_NAME) c;
CREATE VIEW IF NOT EXISTS SYSDOMAIN AS SELECT domain_id AS DOMAIN_ID, domain_name COLLATE SA_NOCASE AS DOMAIN_NAME FROM _sa_domain;
CREATE VIEW IF NOT EXISTS SYSOBJECTS AS
  SELECT TABLE_ID AS ID, TABLE_NAME AS NAME, CASE TABLE_TYPE WHEN 'VIEW' THEN 'V' ELSE 'U' END AS TYPE, 1 AS UID FROM SYSTABLE
  UNION ALL SELECT 100000 + rowid, name COLLATE SA_NOCASE, CASE kind WHEN 'FUNCTION' THEN 'FN' ELSE 'P' END, 1 FROM _sa_procedure
  UNION ALL SELECT 200000 + rowid, name COLLATE SA_NOCASE, 'TR', 1 FROM sqlite_schema
    WHERE type = 'trigger' AND name NOT LIKE '\_sa\_%' ESCAPE '\';
CREATE VIEW IF NOT EXISTS SYSOPTIONS AS
  SELECT user_name AS USER_NAME, option_name AS "OPTION", setting AS SETTING FROM _sa_option;
CREATE VIEW IF NOT EXISTS SYSTRIGGER AS
  SELECT TRIGGER_ID, TABLE_ID, TRIGGER_NAME,
         CASE i + u + d WHEN 1 THEN CASE WHEN c THEN 'C' WHEN u THEN 'U' WHEN i THEN 'I' ELSE 'D' END
              ELSE CASE WHEN NOT d THEN 'B' WHEN NOT u THEN 'A' WHEN NOT i THEN 'E' ELSE 'M' END END AS EVENT,
         TRIGGER_TIME
  FROM (SELECT TRIGGER_ID, TABLE_ID, TRIGGER_NAME,
               CASE WHEN r LIKE 'BEFORE %' THEN 'B' WHEN r LIKE 'AFTER %' THEN 'A' END AS TRIGGER_TIME,
               (r LIKE 'BEFORE UPDATE OF %' OR r LIKE 'AFTER UPDATE OF %') AS c,
               (r LIKE 'BEFORE INSERT %' OR r LIKE 'AFTER INSERT %' OR EXISTS (SELECT NULL FROM sqlite_schema p
                  WHERE p.type = 'trigger' AND p.name = '_sa_ev_INSERT_' || n)) AS i,
               (r LIKE 'BEFORE UPDATE %' OR r LIKE 'AFTER UPDATE %' OR EXISTS (SELECT NULL FROM sqlite_schema p
                  WHERE p.type = 'trigger' AND p.name = '_sa_ev_UPDATE_' || n)) AS u,
               (r LIKE 'BEFORE DELETE %' OR r LIKE 'AFTER DELETE %' OR EXISTS (SELECT NULL FROM sqlite_schema p
                  WHERE p.type = 'trigger' AND p.name = '_sa_ev_DELETE_' || n)) AS d
        FROM (SELECT 200000 + g.rowid AS TRIGGER_ID, t.rowid AS TABLE_ID, g.name COLLATE SA_NOCASE AS TRIGGER_NAME,
                     g.name AS n, substr(g.sql, length('CREATE TRIGGER "' || replace(g.name, '"', '""') || '" ') + 1) AS r
              FROM sqlite_schema g JOIN sqlite_schema t ON t.type = 'table' AND t.name = g.tbl_name
              WHERE g.type = 'trigger' AND g.name NOT LIKE '\_sa\_%' ESCAPE '\'));
)SQL";


}  // namespace

Catalog::Catalog(Sqlite& sqlite) : sqlite_(sqlite) {}

void Catalog::bootstrap() {
    sqlite3* db = sqlite_.db();
    // A file made before a catalogue view knew what it knows now has that view made again: SYSTABLE
    // made before SYSTRIGGER lists it among the tables; SYSTRIGGER made before triggers of several
    // events names only their first.
    for (const auto& [view, mark] : {std::pair{"SYSTABLE", "'SYSTRIGGER'"}, std::pair{"SYSTRIGGER", "_sa_ev_"}}) {
        // The query yields a row only when the view exists and its SQL lacks the mark, so instr
        // returns 0. A view made from the current script names 'SYSTRIGGER' in SYSTABLE and
        // _sa_ev_ in SYSTRIGGER. When the prepare fails, that view is left as it stands.
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT NULL FROM sqlite_schema WHERE type = 'view' AND name = ?1 AND instr(sql, ?2) = 0",
                               -1, &st, nullptr) != SQLITE_OK)
            continue;
        // SQLITE_STATIC is enough because both texts are string literals that outlive the
        // statement.
        sqlite3_bind_text(st, 1, view, -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 2, mark, -1, SQLITE_STATIC);
        // A view that does not exist gives no row, so it is not dropped; the script below simply
        // makes it.
        const bool older = sqlite3_step(st) == SQLITE_ROW;
        sqlite3_finalize(st);
        // The drop must come before the script, because CREATE VIEW IF NOT EXISTS would otherwise
        // leave the older view in place.
        if (older) sqlite_.exec(std::string("DROP VIEW ") + view);
    }
    sqlite_.exec(kBootstrap);
    indexAutoincrements();
}

// Only counts up. table() compares its own copy of the number against this one, so a single change
// empties its whole cache on the next lookup.
void Catalog::changed() { ++version_; }

// Linear and case-insensitive, returning the first column whose name matches.
const TableColumn* TableInfo::column(std::string_view n) const {
    for (const auto& c : columns)
        if (iequals(c.name, n)) return &c;
    return nullptr;
}

const TableInfo* Catalog::table(std::string_view name) {
    // After a version change, every TableInfo made earlier is released here. A pointer handed out
    // before is good only until this point.
    if (tablesVersion_ != version_) {
        tables_.clear();
        tablesVersion_ = version_;
    }
    sqlite3* db = sqlite_.db();
    // Names are cached upper-cased, so "orders" and "Orders" share the entry "ORDERS".
    std::string key = upper(name);
    auto it = tables_.find(key);
    if (it != tables_.end()) return it->second.get();
    std::shared_ptr<TableInfo> info;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT name, type FROM sqlite_schema WHERE name = ?1 COLLATE SA_NOCASE AND type IN ('table','view')", -1,
                       &st, nullptr);
    sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(st) == SQLITE_ROW) {
        info = std::make_shared<TableInfo>();
        info->name = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        info->isView = std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 1))) == "view";
    }
    sqlite3_finalize(st);
    if (info) {
        // table_info gives one row per column: cid, name, type, notnull, dflt_value, pk. Here pk
        // is the column's 1-based place in the primary key, or 0 when the column is not part of
        // it.
        std::string q = "PRAGMA table_info(" + quoteIdent(info->name) + ")";
        sqlite3_prepare_v2(db, q.c_str(), -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW) {
            TableColumn c;
            c.name = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
            const unsigned char* t = sqlite3_column_text(st, 2);
            // A column declared without a type has a NULL type, which is read as an empty type
            // name.
            c.type = typeFromName(t ? reinterpret_cast<const char*>(t) : "");
            c.notNull = sqlite3_column_int(st, 3) != 0;
            c.pk = sqlite3_column_int(st, 5);
            info->columns.push_back(std::move(c));
        }
        sqlite3_finalize(st);
        q = "PRAGMA foreign_key_list(" + quoteIdent(info->name) + ")";
        sqlite3_prepare_v2(db, q.c_str(), -1, &st, nullptr);
        // The rows of one foreign key share an id and come together, so a new Fk starts whenever
        // the id changes. For example, key 0 over (a, b) referencing P(x, y) gives two rows and
        // one Fk with from {a, b} and to {x, y}.
        int lastId = -1;
        while (sqlite3_step(st) == SQLITE_ROW) {
            int id = sqlite3_column_int(st, 0);
            if (id != lastId) {
                info->fks.emplace_back();
                info->fks.back().refTable = reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
                lastId = id;
            }
            const unsigned char* from = sqlite3_column_text(st, 3);
            const unsigned char* to = sqlite3_column_text(st, 4);
            // A NULL column is kept as an empty string, so from and to always stay the same
            // length.
            info->fks.back().from.emplace_back(from ? reinterpret_cast<const char*>(from) : "");
            info->fks.back().to.emplace_back(to ? reinterpret_cast<const char*>(to) : "");
        }
        sqlite3_finalize(st);
    }
    // a missing table is asked for again next time: another connection may create it
    if (info) tables_[key] = info;
    return info.get();
}

// The largest value of an autoincrement column that is not the key, which every insert without one
// asks for, read from an index of its own instead of a scan of the table.
std::string Catalog::autoincrementIndex(const std::string& table, const std::string& column) {
    // The index is named "_sa_aix_" followed by the table, an underscore and the column, all
    // through quoteIdent. IF NOT EXISTS makes a repeated call harmless.
    return "CREATE INDEX IF NOT EXISTS " + quoteIdent("_sa_aix_" + table + "_" + column) + " ON " + quoteIdent(table) + " (" +
           quoteIdent(column) + ")";
}

// Files written before autoincrement columns had their index get it.
void Catalog::indexAutoincrements() {
    sqlite3* db = sqlite_.db();
    // The statements are gathered first and run only after the reading statement is finalized, so
    // sqlite_schema is not changed while it is being stepped.
    std::vector<std::string> missing;
    sqlite3_stmt* st = nullptr;
    // The query picks triggers named _sa_ai_<rest> that have no index named _sa_aix_<rest>;
    // substr(t.name, 8) drops the seven characters "_sa_ai_". For example, "_sa_ai_Orders_No"
    // leads to a lookup of "_sa_aix_Orders_No", the name autoincrementIndex gives for table Orders
    // and column No.
    sqlite3_prepare_v2(db,
                       "SELECT t.tbl_name, t.sql FROM sqlite_schema t WHERE t.type = 'trigger' AND t.name LIKE '\\_sa\\_ai\\_%' "
                       "ESCAPE '\\' AND NOT EXISTS (SELECT NULL FROM sqlite_schema i WHERE i.type = 'index' AND "
                       "i.name = '_sa_aix_' || substr(t.name, 8))",
                       -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
        const std::string table = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        const std::string sql = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
        // the column is named in "WHEN NEW."<column>" IS NULL"
        const auto from = sql.find("NEW.\"");
        // A trigger whose SQL lacks that text is skipped and gets no index.
        if (from == std::string::npos) continue;
        std::string column;
        // Reading starts just past NEW." and runs until a quote that is not doubled. A doubled
        // quote yields one quote, so NEW."a""b" gives the column a"b.
        for (std::size_t i = from + 5; i < sql.size(); ++i) {
            if (sql[i] == '"' && !(i + 1 < sql.size() && sql[i + 1] == '"')) break;
            if (sql[i] == '"') ++i;
            column += sql[i];
        }
        missing.push_back(autoincrementIndex(table, column));
    }
    sqlite3_finalize(st);
    for (const auto& q : missing) sqlite_.exec(q);
}

}  // namespace talvex::db::embedded
