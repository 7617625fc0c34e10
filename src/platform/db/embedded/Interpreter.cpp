// The interpreter: control flow, variables, cursors, calls of procedures and functions and the plain
// statements of a text, run in C++ around their translations.
#include "platform/db/embedded/Interpreter.h"

#include <sqlite3.h>

#include <algorithm>
#include <optional>

#include "platform/db/embedded/Compiled.h"
#include "platform/db/embedded/Ddl.h"
#include "platform/db/embedded/Lexer.h"
#include "platform/db/embedded/Options.h"
#include "platform/db/embedded/Routines.h"
#include "platform/db/embedded/Statements.h"

namespace talvex::db::embedded {

namespace {
// Hands an acquired statement back to its Statements owner when the scope ends, so the statement
// is released even when binding or stepping leaves the scope by an exception.
struct StmtGuard {
    Statements& owner;
    Compiled& c;
    sqlite3_stmt* st;
    ~StmtGuard() { owner.release(c, st); }
};
}  // namespace

// The interpreter keeps references to these four parts and owns none of them, so each must outlive
// it.
Interpreter::Interpreter(Statements& statements, Ddl& ddl, Options& options, Routines& routines)
    : statements_(statements), ddl_(ddl), options_(options), routines_(routines) {}

// Compiles the statement, binds the current variables and steps once; it returns the columns of
// the first row only, and an empty vector when the query yields no row. `hold` keeps the compiled
// form alive while the acquired statement is in use.
std::vector<Cell> Interpreter::evalList(const Stmt& s, Exec& ex) {
    auto hold = statements_.compiled(s, ex);
    Compiled& c = *hold;
    sqlite3_stmt* st = statements_.acquire(c, ex, s);
    StmtGuard g{statements_, c, st};
    statements_.bind(c, st, ex, s);
    std::vector<Cell> out;
    if (statements_.stepRow(st, ex, s)) {
        int n = sqlite3_column_count(st);
        for (int i = 0; i < n; ++i) out.push_back(columnCell(st, i));
    }
    return out;
}

// Takes the shortcut through simpleValue when it can, but never for If or While conditions, which
// always run through the compiled statement; otherwise the first column of the first row is the
// value, or NULL when no row comes back.
Cell Interpreter::evalExpr(const Stmt& s, Exec& ex) {
    const Expr* e = s.expr ? s.expr.get() : s.cond.get();
    Cell v;
    if (e && s.kind != Stmt::If && s.kind != Stmt::While && simpleValue(*e, ex, v)) return v;
    auto list = evalList(s, ex);
    return list.empty() ? Cell::null() : list.front();
}

// Converts the value to the target's declared type: the scale applies only to Decimal (-1
// otherwise) and the size only to text types (0 otherwise); a conversion error is reported at the
// statement's position.
void Interpreter::assign(Exec& ex, const std::string& var, const Cell& v, const Stmt& s) {
    Variable* target = findVar(ex, var);
    if (!target) fail(ex, s.pos, "Variable '" + var + "' not found");
    try {
        const SqlType& t = target->type;
        target->value = convert(v, convFor(t), t.type == FieldType::Decimal ? t.scale : -1, t.isText() ? t.size : 0);
    } catch (const DbError& e) {
        fail(ex, s.pos, e.what());
    }
}

// Runs statements in order and stops at the first one whose flow is not Normal, passing Break,
// Continue or Return up to the loop or call that handles it.
Interpreter::Flow Interpreter::run(const std::vector<StmtP>& stmts, Exec& ex) {
    for (const auto& s : stmts) {
        Flow f = runOne(*s, ex);
        if (f != Flow::Normal) return f;
    }
    return Flow::Normal;
}

// Blocks run their body with the shifts as they stand; statements and conditionals first copy
// their three shifts into `ex`, and a conditional then runs its body or else-body depending on
// holds.
Interpreter::Flow Interpreter::run(const std::vector<Placed>& stmts, Exec& ex) {
    for (const Placed& p : stmts) {
        Flow f = Flow::Normal;
        if (p.kind == Placed::Block) {
            f = run(p.body, ex);
        } else {
            ex.literalShift = p.literalShift;
            ex.nativeShift = p.nativeShift;
            ex.posShift = p.posShift;
            if (p.kind == Placed::Statement) f = runOne(*p.stmt, ex);
            else f = run(holds(*p.stmt, ex) ? p.body : p.elseBody, ex);
        }
        if (f != Flow::Normal) return f;
    }
    return Flow::Normal;
}

// Only a nonzero Int or Real counts as true; NULL and every other kind count as false, so a
// condition of 0.5 holds but a NULL comparison does not.
bool Interpreter::holds(const Stmt& s, Exec& ex) {
    Cell c = evalExpr(s, ex);
    return c.k == Cell::Int ? c.i != 0 : c.k == Cell::Real ? c.r != 0 : false;
}

Interpreter::Flow Interpreter::runOne(const Stmt& s, Exec& ex) {
    switch (s.kind) {
        case Stmt::Block: return run(s.body, ex);
        case Stmt::If: return run(holds(s, ex) ? s.body : s.elseBody, ex);
        case Stmt::While:
        case Stmt::Loop: {
            int guard = 0;
            while (true) {
                // Unlike holds, the While test accepts only a nonzero Int, so a Real or NULL
                // condition ends the loop.
                if (s.kind == Stmt::While) {
                    Cell c = evalExpr(s, ex);
                    if (!(c.k == Cell::Int && c.i != 0)) break;
                }
                Flow f = run(s.body, ex);
                // Continue is neither Break nor Return, so it simply goes on to the next pass.
                if (f == Flow::Break) break;
                if (f == Flow::Return) return f;
                // After 100,000,000 passes the loop is reported as endless instead of running on.
                if (++guard > 100000000) fail(ex, s.pos, "Loop does not end");
            }
            return Flow::Normal;
        }
        case Stmt::Break: return Flow::Break;
        case Stmt::Continue: return Flow::Continue;
        case Stmt::Declare: {
            // The variable is declared before its initializer is evaluated, and assign then
            // converts the initial value to the declared type.
            Variable v;
            v.type = s.type;
            ex.frame->declare(s.name, v);
            if (s.expr) assign(ex, s.name, evalExpr(s, ex), s);
            return Flow::Normal;
        }
        case Stmt::DeclareCursor: {
            // Only the declaring statement and the current shifts are stored; the query runs at
            // OPEN, under these saved shifts. A second declaration of the same name replaces the
            // first.
            Cursor c;
            c.decl = &s;
            c.literalShift = ex.literalShift;
            c.nativeShift = ex.nativeShift;
            c.posShift = ex.posShift;
            ex.frame->cursors[s.name] = c;
            return Flow::Normal;
        }
        case Stmt::Set: assign(ex, s.name, evalExpr(s, ex), s); return Flow::Normal;
        case Stmt::SetOption: options_.set(s, ex); return Flow::Normal;
        case Stmt::Select: runSelect(s, ex); return Flow::Normal;
        case Stmt::Insert:
        case Stmt::Update:
        case Stmt::Delete: {
                    // Steps the statement to the end, then sets @@ROWCOUNT from sqlite3_changes,
                    // the rows changed by the last completed INSERT, UPDATE or DELETE on this
                    // connection, and for an INSERT sets @@IDENTITY to the last inserted rowid.
                    auto hold = statements_.compiled(s, ex);
            Compiled& c = *hold;
            sqlite3_stmt* st = statements_.acquire(c, ex, s);
            StmtGuard g{statements_, c, st};
            statements_.bind(c, st, ex, s);
            while (statements_.stepRow(st, ex, s)) {
            }
            static const std::string kRowCount = "@@ROWCOUNT", kIdentity = "@@IDENTITY";
            sqlite3* db = statements_.db();
            findVar(ex, kRowCount)->value = Cell::integer(sqlite3_changes(db));
            if (s.kind == Stmt::Insert) findVar(ex, kIdentity)->value = Cell::integer(sqlite3_last_insert_rowid(db));
            return Flow::Normal;
        }
        case Stmt::CreateTable:
        case Stmt::CreateIndex:
        case Stmt::CreateView:
        case Stmt::CreateRoutine:
        case Stmt::CreateTrigger:
        case Stmt::Drop:
        case Stmt::AlterTable: ddl_.run(s, ex); return Flow::Normal;
        case Stmt::Execute: execute(s, ex); return Flow::Normal;
        case Stmt::Return:
            if (s.expr) ex.frame->returnValue = evalExpr(s, ex);
            ex.frame->returned = true;
            return Flow::Return;
        case Stmt::Raiserror: {
            // With an expression, the last value is the message and values 1 up to the second to
            // last fill %1!, %2! and so on, each replacing only the first match: for values [a, 5,
            // x, "Err %1! at %2!"] the message is "Err 5 at x". Without one, the first value is
            // prefixed; no values give an empty message.
            auto vals = evalList(s, ex);
            std::string msg;
            if (s.expr && !vals.empty()) {
                msg = convert(vals.back(), Conv::Text).s;
                // %1!, %2! ... take the extra arguments
                for (std::size_t k = 1; k + 1 < vals.size(); ++k) {
                    std::string mark = "%" + std::to_string(k) + "!";
                    auto p = msg.find(mark);
                    if (p != std::string::npos) msg.replace(p, mark.size(), convert(vals[k], Conv::Text).s);
                }
            } else if (!vals.empty()) {
                msg = "RAISERROR executed: " + convert(vals.front(), Conv::Text).s;
            }
            throw RaisedError(msg);
        }
        // Joins every value as text into one message; the list keeps at most 1000 messages,
        // dropping the oldest first.
        case Stmt::Message: {
            auto vals = evalList(s, ex);
            std::string msg;
            for (const auto& v : vals) msg += convert(v, Conv::Text).s;
            messages_.push_back(std::move(msg));
            if (messages_.size() > 1000) messages_.erase(messages_.begin());
            return Flow::Normal;
        }
        case Stmt::Open: {
            auto it = ex.frame->cursors.find(s.name);
            if (it == ex.frame->cursors.end()) fail(ex, s.pos, "Cursor '" + s.name + "' not found");
            Cursor& cur = it->second;
            if (cur.open) fail(ex, s.pos, "Cursor '" + s.name + "' is already open");
            // The query runs in a copy of `ex` carrying the shifts saved at DECLARE, so the
            // current shifts stay unchanged; the whole result is read now and FETCH walks it from
            // row 0.
            Exec declared = ex;
            declared.literalShift = cur.literalShift;
            declared.nativeShift = cur.nativeShift;
            declared.posShift = cur.posShift;
            cur.result = readAll(*cur.decl, declared);
            cur.next = 0;
            cur.open = true;
            return Flow::Normal;
        }
        case Stmt::Fetch: {
            auto it = ex.frame->cursors.find(s.name);
            if (it == ex.frame->cursors.end() || !it->second.open) fail(ex, s.pos, "Cursor '" + s.name + "' is not open");
            Cursor& cur = it->second;
            Variable* status = findVar(ex, "@@SQLSTATUS");
            Variable* fetch = findVar(ex, "@@FETCH_STATUS");
            Variable* code = findVar(ex, "SQLCODE");
            // Each fetched row must have exactly as many columns as INTO names, assigned in order;
            // past the end, @@SQLSTATUS becomes 2, @@FETCH_STATUS -1 and SQLCODE 100, while a
            // fetched row sets all three to 0.
            if (cur.next < cur.result.rows.size()) {
                const std::vector<Cell>& row = cur.result.rows[cur.next++];
                if (row.size() != s.names.size())
                    fail(ex, s.pos, "FETCH INTO names " + std::to_string(s.names.size()) + " variables for " +
                                            std::to_string(row.size()) + " columns");
                for (std::size_t i = 0; i < row.size(); ++i) assign(ex, s.names[i], row[i], s);
                status->value = Cell::integer(0);
                fetch->value = Cell::integer(0);
                code->value = Cell::integer(0);
            } else {
                status->value = Cell::integer(2);
                fetch->value = Cell::integer(-1);
                code->value = Cell::integer(100);
            }
            return Flow::Normal;
        }
        case Stmt::Close: {
            auto it = ex.frame->cursors.find(s.name);
            if (it == ex.frame->cursors.end() || !it->second.open) fail(ex, s.pos, "Cursor '" + s.name + "' is not open");
            // Dropping the stored rows and clearing `open` lets the same cursor be opened again.
            it->second.result = {};
            it->second.open = false;
            return Flow::Normal;
        }
        case Stmt::Commit:
        case Stmt::Rollback:
        case Stmt::BeginTran:
            // These statements are rejected inside interpreted code, which only runs texts that
            // contain none of them.
            fail(ex, s.pos, "COMMIT, ROLLBACK and BEGIN TRANSACTION must be sent on their own");
        case Stmt::ForCursor: {
            // One variable per result column, named by the upper-cased column name, is declared
            // unless the frame already has it; for each row the values are moved into those
            // variables directly, without the type conversion assign applies, and the body runs.
            MaterialRows all = readAll(s, ex);
            std::vector<std::string> names;
            for (const auto& col : all.columns) {
                std::string n = upper(col.name);
                names.push_back(n);
                if (!ex.frame->vars.count(n)) ex.frame->declare(n, Variable{col.type, Cell::null()});
            }
            for (std::vector<Cell>& row : all.rows) {
                for (std::size_t i = 0; i < names.size(); ++i) ex.frame->vars[names[i]].value = std::move(row[i]);
                Flow f = run(s.body, ex);
                // Continue goes on to the next row; Break stops the rows and Return leaves the
                // routine.
                if (f == Flow::Break) break;
                if (f == Flow::Return) return f;
            }
            return Flow::Normal;
        }
        case Stmt::Nothing: return Flow::Normal;
    }
    return Flow::Normal;
}

// Works in one of three ways: a SELECT that assigns variables, a SELECT whose rows fill an empty
// result slot in `ex`, or any other SELECT, which is stepped to the end and its rows dropped.
void Interpreter::runSelect(const Stmt& s, Exec& ex) {
    auto hold = statements_.compiled(s, ex);
    Compiled& c = *hold;
    sqlite3_stmt* st = statements_.acquire(c, ex, s);
    StmtGuard g{statements_, c, st};
    statements_.bind(c, st, ex, s);
    // Every row overwrites the variables, so the last row's values remain; a column listed in
    // numberColumns gets the 1-based row number instead of its value. SQLCODE becomes 0 if any row
    // came back, else 100.
    if (!c.assignVars.empty()) {
        bool any = false;
        std::int64_t number = 0;
        while (statements_.stepRow(st, ex, s)) {
            any = true;
            ++number;
            for (std::size_t i = 0; i < c.assignVars.size(); ++i) {
                bool numbered = std::find(c.numberColumns.begin(), c.numberColumns.end(), static_cast<int>(i)) != c.numberColumns.end();
                assign(ex, c.assignVars[i], numbered ? Cell::integer(number) : columnCell(st, static_cast<int>(i)), s);
            }
        }
        if (Variable* code = findVar(ex, "SQLCODE")) code->value = Cell::integer(any ? 0 : 100);
        return;
    }
    // Only a result slot that is present but still empty is filled, so the first such SELECT
    // supplies the rows and later ones are stepped and discarded.
    if (ex.result && !*ex.result) {
        MaterialRows rows;
        rows.columns = c.columns;
        const int n = sqlite3_column_count(st);
        while (statements_.stepRow(st, ex, s)) {
            std::vector<Cell> r;
            r.reserve(static_cast<std::size_t>(n));
            for (int i = 0; i < n; ++i) r.push_back(columnCell(st, i));
            // Numbered columns hold the row's 1-based position, computed before the row is
            // appended: the third row gets 3.
            for (int i : c.numberColumns) r[static_cast<std::size_t>(i)] = Cell::integer(static_cast<std::int64_t>(rows.rows.size()) + 1);
            rows.rows.push_back(std::move(r));
        }
        *ex.result = std::move(rows);
        return;
    }
    while (statements_.stepRow(st, ex, s)) {
    }
}

// Runs the SELECT in a copy of `ex` whose result slot is a local optional, so the rows land here
// and not in the caller's result; a SELECT that assigns variables leaves the slot empty and yields
// no rows.
MaterialRows Interpreter::readAll(const Stmt& s, Exec& ex) {
    std::optional<MaterialRows> rows;
    Exec reading = ex;
    reading.result = &rows;
    runSelect(s, reading);
    return rows ? std::move(*rows) : MaterialRows{};
}

void Interpreter::execute(const Stmt& s, Exec& ex) {
    // Dynamic text: NULL text does nothing; otherwise the text is lexed and run with its own
    // source and literals and no bindings, but with the caller's frame, so it reads and changes
    // the caller's variables.
    if (s.expr) {
        Cell text = convert(evalExpr(s, ex), Conv::Text);
        if (text.k == Cell::Null) return;
        Lexed lexed = lex(text.s, false);
        auto prog = statements_.program(text.s, lexed);
        Exec inner = ex;
        inner.sql = text.s;
        inner.literals = &lexed.literals;
        inner.bindings = {};
        try {
            run(prog->statements, inner);
        } catch (const RaisedError&) {
            throw;
        } catch (const DbError& e) {
            fail(ex, s.pos, std::string(e.what()) + " in the executed text");
        }
        return;
    }
    // If every argument is a simple value it is taken directly; otherwise all arguments are
    // evaluated together by one statement. Names are then paired with arguments by position.
    std::vector<std::pair<std::string, Cell>> args;
    bool allSimple = true;
    for (const auto& e : s.exprs) {
        Cell v;
        if (!simpleValue(*e, ex, v)) {
            allSimple = false;
            break;
        }
        args.emplace_back(std::string(), v);
    }
    if (!allSimple) {
        args.clear();
        for (auto& v : evalList(s, ex)) args.emplace_back(std::string(), std::move(v));
    }
    for (std::size_t i = 0; i < args.size() && i < s.names.size(); ++i) args[i].first = s.names[i];
    const std::size_t pos = s.namePos;
    if (!routines_.exists(s.name, false)) fail(ex, pos, "Procedure '" + s.name + "' not found");
    std::vector<Cell> finalParams;
    Cell rc = call(s.name, std::move(args), pos, ex, false, &finalParams);
    // variables passed to OUTPUT parameters receive their final values
    if (auto r = routines_.routine(s.name, false)) {
        for (std::size_t i = 0; i < s.exprs.size() && i < r->params.size() && i < finalParams.size(); ++i) {
            // Only an argument that is a plain variable passed without a parameter name receives
            // the final value of the parameter in the same position.
            if (r->params[i].output && s.exprs[i]->kind == Expr::Var && s.names[i].empty())
                assign(ex, s.exprs[i]->op, finalParams[i], s);
        }
    }
    // A procedure returns 0 when it sets no return value, so the return variable gets 0 in that
    // case.
    if (!s.retVar.empty()) assign(ex, s.retVar, rc, s);
}

Cell Interpreter::callFunction(const std::string& name, std::vector<Cell> args) {
    // Arguments pass positionally, and a default-constructed Exec stands as the caller, so
    // failures are reported at position 0.
    std::vector<std::pair<std::string, Cell>> named;
    for (auto& a : args) named.emplace_back(std::string(), std::move(a));
    Exec dummy;
    return call(name, std::move(named), 0, dummy, true, nullptr);
}

Cell Interpreter::call(const std::string& name, std::vector<std::pair<std::string, Cell>> args, std::size_t pos, Exec& caller,
                       bool function, std::vector<Cell>* finalParams) {
    auto r = routines_.routine(name, function);
    if (!r) fail(caller, pos, std::string(function ? "Function '" : "Procedure '") + name + "' not found");
    // Calls may nest 64 deep; the counter is undone at once on failure, and from here on the Depth
    // guard lowers it when the call ends, however it ends.
    if (++depth_ > 64) {
        --depth_;
        fail(caller, pos, "Procedures nested too deeply in '" + name + "'");
    }
    struct Depth {
        int& d;
        ~Depth() { --d; }
    } depthGuard{depth_};
    Frame frame;
    // Each call gets a fresh frame; a function gets no result slot, while a procedure shares the
    // caller's, so its SELECT can fill the caller's result.
    Exec ex;
    ex.sql = r->source;
    ex.literals = &r->lexed.literals;
    ex.frame = &frame;
    ex.result = function ? nullptr : caller.result;
    std::size_t positional = 0;
    std::vector<bool> given(r->params.size(), false);
    for (auto& [argName, value] : args) {
        std::size_t idx = r->params.size();
        // A name matches case-insensitively, with or without a leading @ on either side: argument
        // "id" matches parameter "@ID". When several match, the last wins. Unnamed arguments take
        // the next position not counted by named ones.
        if (!argName.empty()) {
            for (std::size_t i = 0; i < r->params.size(); ++i) {
                std::string pn = r->params[i].name;
                if (iequals(pn, argName) || (pn.starts_with("@") && iequals(pn.substr(1), argName)) ||
                    (argName.starts_with("@") && iequals(argName.substr(1), pn)))
                    idx = i;
            }
            if (idx == r->params.size()) fail(caller, pos, "Parameter '" + argName + "' not found in procedure '" + name + "'");
        } else {
            idx = positional++;
            if (idx >= r->params.size()) fail(caller, pos, "Wrong number of parameters to '" + name + "'");
        }
        const ParamDef& p = r->params[idx];
        Variable v;
        v.type = p.type;
        try {
            v.value = convert(value, convFor(p.type), p.type.type == FieldType::Decimal ? p.type.scale : -1, p.type.isText() ? p.type.size : 0);
        } catch (const DbError& e) {
            fail(caller, pos, std::string(e.what()) + " for parameter '" + p.name + "' of '" + name + "'");
        }
        frame.declare(p.name, std::move(v));
        given[idx] = true;
    }
    // A missing parameter takes its default only when simpleValue can compute it, and otherwise
    // keeps the Variable's default value; a missing OUTPUT parameter without a default is allowed,
    // and any other missing parameter fails.
    for (std::size_t i = 0; i < r->params.size(); ++i) {
        if (given[i]) continue;
        const ParamDef& p = r->params[i];
        Variable v;
        v.type = p.type;
        if (p.defaultExpr) {
            Cell d;
            if (simpleValue(*p.defaultExpr, ex, d)) v.value = convert(d, convFor(p.type));
        } else if (!p.output) {
            fail(caller, pos, "Parameter '" + p.name + "' of '" + name + "' has no value");
        }
        frame.declare(p.name, std::move(v));
    }
    // Errors in the body gain the routine's name; RaisedError passes through unchanged, keeping
    // its message.
    try {
        run(r->body, ex);
    } catch (const RaisedError&) {
        throw;
    } catch (const DbError& e) {
        throw DbError(std::string(e.what()) + " in " + (function ? "function '" : "procedure '") + r->name + "'");
    }
    if (finalParams)
        for (const auto& p : r->params) finalParams->push_back(frame.vars[p.name].value);
    // A function's return value is converted to its declared type unless that type is Unknown; a
    // procedure's NULL return becomes 0.
    Cell ret = frame.returnValue;
    if (function && r->returns.type != FieldType::Unknown)
        ret = convert(ret, convFor(r->returns), r->returns.type == FieldType::Decimal ? r->returns.scale : -1,
                      r->returns.isText() ? r->returns.size : 0);
    if (!function && ret.k == Cell::Null) ret = Cell::integer(0);
    return ret;
}

}  // namespace talvex::db::embedded
