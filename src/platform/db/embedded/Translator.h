#pragma once
// The translator: a plain statement of the dialect as SQLite SQL and the places its values come
// from; a trigger's body with its literals inlined.
#include <string>

namespace talvex::db::embedded {

class Catalog;
class Routines;
struct Compiled;
struct Exec;
struct Stmt;

class Translator {
public:
    // What a translation reads besides the statement: the tables, the user functions and the
    // connection's user (USER).
    Translator(Catalog& catalog, Routines& routines, const std::string& user);

    // Translates a plain statement (or an expression list) of the dialect into SQLite SQL.
    void translate(const Stmt& s, Exec& ex, Compiled& out);
    // Translates the body of a trigger into SQLite statements with literals inlined.
    std::string triggerBody(const Stmt& trigger, const std::string& event, Exec& ex);

    Catalog& catalog() const { return catalog_; }
    Routines& routines() const { return routines_; }
    const std::string& user() const { return user_; }

private:
    Catalog& catalog_;
    Routines& routines_;
    const std::string& user_;
};

}  // namespace talvex::db::embedded
