#pragma once
// The DDL: tables, indexes, views, triggers and routines made, altered and dropped.
#include <cstddef>
#include <string>

namespace talvex::db::embedded {

class Catalog;
class Routines;
class Sqlite;
class Translator;
struct Exec;
struct Stmt;

class Ddl {
public:
    // `user`: the connection's user, a column's DEFAULT USER.
    Ddl(Sqlite& sqlite, Catalog& catalog, Routines& routines, Translator& translator, const std::string& user);

    // CREATE, ALTER or DROP; the catalogue changed after it.
    void run(const Stmt& s, Exec& ex);
    // The catalogue may have changed (a DDL ran, or a text or a transaction was undone): its tables
    // and routines are read again.
    void catalogChanged();

private:
    void createTable(const Stmt& s, Exec& ex);
    void createTrigger(const Stmt& s, Exec& ex);
    // A trigger of several events is a SQLite trigger per event: the first under its own name, each
    // other under this hidden one, which the catalogue reads its events from.
    static std::string eventTriggerName(const std::string& trigger, const std::string& event);
    // A DDL text of its own, failing at the statement's place.
    void execAt(const std::string& sql, Exec& ex, std::size_t pos);
    Sqlite& sqlite_;
    Catalog& catalog_;
    Routines& routines_;
    Translator& translator_;
    const std::string& user_;
};

}  // namespace talvex::db::embedded
