#pragma once
// What a text or a routine call runs in: its variables and cursors, the places of the statement
// running, the rows a result read whole holds.
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/db/Connection.h"
#include "platform/db/embedded/Cell.h"
#include "platform/db/embedded/Lexer.h"
#include "platform/db/embedded/SqlType.h"

namespace talvex::db::embedded {

struct Expr;
struct Stmt;

struct Variable {
    SqlType type;
    Cell value;
};

struct ResultCol {
    std::string name;
    SqlType type;
};

struct MaterialRows {
    std::vector<ResultCol> columns;
    std::vector<std::vector<Cell>> rows;
};

// A cursor's rows are read whole when it opens: a loop that writes the rows it walks (moving them
// along the index the cursor reads) would otherwise meet them again.
struct Cursor {
    const Stmt* decl = nullptr;
    int literalShift = 0, nativeShift = 0;  // those of the statement that declared it
    std::ptrdiff_t posShift = 0;
    bool open = false;
    MaterialRows result;
    std::size_t next = 0;
};

struct Frame {
    std::unordered_map<std::string, Variable> vars;
    std::unordered_map<std::string, Cursor> cursors;
    Cell returnValue;
    bool returned = false;
    // A variable declared (a status variable is made by findVar).
    Variable& declare(const std::string& name, Variable v);
    // The variables declared, with their types, in the order of their names: they decide how a
    // statement is translated.
    const std::string& declarations() const;

private:
    mutable std::string declarations_;
    mutable bool changed_ = false;
};

// Execution context of one text or one routine call.
struct Exec {
    std::string_view sql;
    const std::vector<Literal>* literals = nullptr;
    // The statement running was parsed from another text: where its literals, its "?" and its
    // characters stand in this one.
    int literalShift = 0, nativeShift = 0;
    std::ptrdiff_t posShift = 0;
    const Literal& literal(int slot) const { return (*literals)[static_cast<std::size_t>(slot + literalShift)]; }
    std::size_t at(std::size_t pos) const { return static_cast<std::size_t>(static_cast<std::ptrdiff_t>(pos) + posShift); }
    std::span<const Binding> bindings;
    bool positional = false;  // no binding has a name: the n-th unnamed one is bindings[n]
    Frame* frame = nullptr;
    std::optional<MaterialRows>* result = nullptr;
};

// A declared variable, or a status variable (@@ROWCOUNT, SQLCODE ...) made on first use.
Variable* findVar(Exec& ex, const std::string& name);

// A literal, NULL, a variable or a negative number: its value without SQLite; false otherwise.
bool simpleValue(const Expr& e, Exec& ex, Cell& out);

// Throws DbError: `what` at a place of the text.
[[noreturn]] void fail(std::string_view sql, std::size_t pos, const std::string& what);
// At a place of the statement running.
[[noreturn]] inline void fail(const Exec& ex, std::size_t pos, const std::string& what) { fail(ex.sql, ex.at(pos), what); }

}  // namespace talvex::db::embedded
