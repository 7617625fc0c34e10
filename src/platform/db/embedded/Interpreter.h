#pragma once
// The interpreter: control flow, variables, cursors, calls of procedures and functions and the plain
// statements of a text, run in C++ around their translations.
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "platform/db/Connection.h"
#include "platform/db/embedded/Cell.h"
#include "platform/db/embedded/Frame.h"
#include "platform/db/embedded/Parser.h"
#include "platform/db/embedded/Syntax.h"

namespace talvex::db::embedded {

class Ddl;
class Options;
class Routines;
class Statements;

// An error raised by the text itself (raiserror): its message is passed on unchanged.
class RaisedError : public DbError {
public:
    using DbError::DbError;
};

class Interpreter {
public:
    Interpreter(Statements& statements, Ddl& ddl, Options& options, Routines& routines);

    enum class Flow { Normal, Break, Continue, Return };
    Flow run(const std::vector<StmtP>& stmts, Exec& ex);
    Flow run(const std::vector<Placed>& stmts, Exec& ex);
    // A user function called from a translated statement.
    Cell callFunction(const std::string& name, std::vector<Cell> args);
    // Texts sent by MESSAGE statements since the last call.
    std::vector<std::string> takeMessages() { return std::exchange(messages_, {}); }

private:
    bool holds(const Stmt& s, Exec& ex);  // the condition of an IF
    Flow runOne(const Stmt& s, Exec& ex);
    Cell evalExpr(const Stmt& s, Exec& ex);  // s.expr or s.cond through its compiled SELECT
    std::vector<Cell> evalList(const Stmt& s, Exec& ex);
    void assign(Exec& ex, const std::string& var, const Cell& v, const Stmt& s);
    void runSelect(const Stmt& s, Exec& ex);
    MaterialRows readAll(const Stmt& s, Exec& ex);  // the statement's whole result
    // EXECUTE or CALL of a procedure, or EXECUTE of a text built at run time.
    void execute(const Stmt& s, Exec& ex);
    // A routine run in a frame of its own.
    Cell call(const std::string& name, std::vector<std::pair<std::string, Cell>> args, std::size_t pos, Exec& caller,
              bool function, std::vector<Cell>* finalParams);
    Statements& statements_;
    Ddl& ddl_;
    Options& options_;
    Routines& routines_;
    std::vector<std::string> messages_;
    int depth_ = 0;  // routine calls nested
};

}  // namespace talvex::db::embedded
