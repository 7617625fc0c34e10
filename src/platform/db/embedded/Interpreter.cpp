// The interpreter: control flow, variables, cursors and the plain statements of a text, run in C++
// around their translations.
#include <algorithm>

#include "platform/db/embedded/Engine.h"

namespace talvex::db::embedded {

namespace {
struct StmtGuard {
    Engine& eng;
    Compiled& c;
    sqlite3_stmt* st;
    ~StmtGuard() { eng.releaseStatement(c, st); }
};
}  // namespace

Variable& Frame::declare(const std::string& name, Variable v) {
    changed_ = true;
    return vars[name] = std::move(v);
}

const std::string& Frame::declarations() const {
    if (!changed_) return declarations_;
    changed_ = false;
    std::vector<std::pair<std::string_view, std::string_view>> declared;
    for (const auto& [nome, v] : vars)
        if (!nome.starts_with("@@") && nome != "SQLCODE" && nome != "SQLSTATE") declared.emplace_back(nome, v.type.name);
    std::sort(declared.begin(), declared.end());
    declarations_.clear();
    for (const auto& [nome, tipo] : declared) ((declarations_ += nome) += ' ') += tipo, declarations_ += ',';
    return declarations_;
}

Variable* Engine::findVar(Exec& ex, const std::string& name) {
    if (!ex.frame) return nullptr;
    auto it = ex.frame->vars.find(name);
    if (it != ex.frame->vars.end()) return &it->second;
    if (name.starts_with("@@") || name == "SQLCODE" || name == "SQLSTATE") {
        static const SqlType kInteger = typeFromName("INTEGER"), kState = typeFromName("CHAR(5)");
        Variable v;
        v.type = name == "SQLSTATE" ? kState : kInteger;
        v.value = name == "SQLSTATE" ? Cell::text("00000") : Cell::integer(0);
        return &ex.frame->vars.emplace(name, std::move(v)).first->second;
    }
    return nullptr;
}

bool Engine::simpleValue(const Expr& e, Exec& ex, Cell& out) {
    switch (e.kind) {
        case Expr::Lit: out = cellFromLiteral(ex.literal(e.slot)); return true;
        case Expr::Null: out = Cell::null(); return true;
        case Expr::Var: {
            Variable* v = findVar(ex, e.op);
            if (!v) return false;
            out = v->value;
            return true;
        }
        case Expr::Unary:
            if (e.op == "-" && e.args[0]->kind == Expr::Lit && !e.args[0]->isString) {
                out = cellFromLiteral(ex.literal(e.args[0]->slot));
                if (out.k == Cell::Int) out.i = -out.i;
                else if (out.k == Cell::Real) out.r = -out.r;
                return true;
            }
            return false;
        default: return false;
    }
}

std::vector<Cell> Engine::evalList(const Stmt& s, Exec& ex) {
    auto hold = compiled(s, ex);
    Compiled& c = *hold;
    sqlite3_stmt* st = acquire(c, ex, s);
    StmtGuard g{*this, c, st};
    bind(c, st, ex, s);
    std::vector<Cell> out;
    if (stepRow(st, ex, s)) {
        int n = sqlite3_column_count(st);
        for (int i = 0; i < n; ++i) out.push_back(columnCell(st, i));
    }
    return out;
}

Cell Engine::evalExpr(const Stmt& s, Exec& ex) {
    const Expr* e = s.expr ? s.expr.get() : s.cond.get();
    Cell v;
    if (e && s.kind != Stmt::If && s.kind != Stmt::While && simpleValue(*e, ex, v)) return v;
    auto list = evalList(s, ex);
    return list.empty() ? Cell::null() : list.front();
}

void Engine::assign(Exec& ex, const std::string& var, const Cell& v, const Stmt& s) {
    Variable* target = findVar(ex, var);
    if (!target) fail(ex, s.pos, "Variable '" + var + "' not found");
    try {
        const SqlType& t = target->type;
        target->value = convert(v, convFor(t), t.type == FieldType::Decimal ? t.scale : -1, t.isText() ? t.size : 0);
    } catch (const DbError& e) {
        fail(ex, s.pos, e.what());
    }
}

Engine::Flow Engine::run(const std::vector<StmtP>& stmts, Exec& ex) {
    for (const auto& s : stmts) {
        Flow f = runOne(*s, ex);
        if (f != Flow::Normal) return f;
    }
    return Flow::Normal;
}

Engine::Flow Engine::run(const std::vector<Placed>& stmts, Exec& ex) {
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

bool Engine::holds(const Stmt& s, Exec& ex) {
    Cell c = evalExpr(s, ex);
    return c.k == Cell::Int ? c.i != 0 : c.k == Cell::Real ? c.r != 0 : false;
}

Engine::Flow Engine::runOne(const Stmt& s, Exec& ex) {
    switch (s.kind) {
        case Stmt::Block: return run(s.body, ex);
        case Stmt::If: return run(holds(s, ex) ? s.body : s.elseBody, ex);
        case Stmt::While:
        case Stmt::Loop: {
            int guard = 0;
            while (true) {
                if (s.kind == Stmt::While) {
                    Cell c = evalExpr(s, ex);
                    if (!(c.k == Cell::Int && c.i != 0)) break;
                }
                Flow f = run(s.body, ex);
                if (f == Flow::Break) break;
                if (f == Flow::Return) return f;
                if (++guard > 100000000) fail(ex, s.pos, "Loop does not end");
            }
            return Flow::Normal;
        }
        case Stmt::Break: return Flow::Break;
        case Stmt::Continue: return Flow::Continue;
        case Stmt::Declare: {
            Variable v;
            v.type = s.type;
            ex.frame->declare(s.name, v);
            if (s.expr) assign(ex, s.name, evalExpr(s, ex), s);
            return Flow::Normal;
        }
        case Stmt::DeclareCursor: {
            Cursor c;
            c.decl = &s;
            c.literalShift = ex.literalShift;
            c.nativeShift = ex.nativeShift;
            c.posShift = ex.posShift;
            ex.frame->cursors[s.name] = c;
            return Flow::Normal;
        }
        case Stmt::Set: assign(ex, s.name, evalExpr(s, ex), s); return Flow::Normal;
        case Stmt::SetOption: setOption(s, ex); return Flow::Normal;
        case Stmt::Select: runSelect(s, ex); return Flow::Normal;
        case Stmt::Insert:
        case Stmt::Update:
        case Stmt::Delete: {
            auto hold = compiled(s, ex);
            Compiled& c = *hold;
            sqlite3_stmt* st = acquire(c, ex, s);
            StmtGuard g{*this, c, st};
            bind(c, st, ex, s);
            while (stepRow(st, ex, s)) {
            }
            static const std::string kRowCount = "@@ROWCOUNT", kIdentity = "@@IDENTITY";
            findVar(ex, kRowCount)->value = Cell::integer(sqlite3_changes(db_));
            if (s.kind == Stmt::Insert) findVar(ex, kIdentity)->value = Cell::integer(sqlite3_last_insert_rowid(db_));
            return Flow::Normal;
        }
        case Stmt::CreateTable:
        case Stmt::CreateIndex:
        case Stmt::CreateView:
        case Stmt::CreateRoutine:
        case Stmt::CreateTrigger:
        case Stmt::Drop:
        case Stmt::AlterTable: runDdl(s, ex); return Flow::Normal;
        case Stmt::Execute: runExecute(s, ex); return Flow::Normal;
        case Stmt::Return:
            if (s.expr) ex.frame->returnValue = evalExpr(s, ex);
            ex.frame->returned = true;
            return Flow::Return;
        case Stmt::Raiserror: {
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
            it->second.result = {};
            it->second.open = false;
            return Flow::Normal;
        }
        case Stmt::Commit:
        case Stmt::Rollback:
        case Stmt::BeginTran:
            fail(ex, s.pos, "COMMIT, ROLLBACK and BEGIN TRANSACTION must be sent on their own");
        case Stmt::ForCursor: {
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
                if (f == Flow::Break) break;
                if (f == Flow::Return) return f;
            }
            return Flow::Normal;
        }
        case Stmt::Nothing: return Flow::Normal;
    }
    return Flow::Normal;
}

void Engine::runSelect(const Stmt& s, Exec& ex) {
    auto hold = compiled(s, ex);
    Compiled& c = *hold;
    sqlite3_stmt* st = acquire(c, ex, s);
    StmtGuard g{*this, c, st};
    bind(c, st, ex, s);
    if (!c.assignVars.empty()) {
        bool any = false;
        std::int64_t number = 0;
        while (stepRow(st, ex, s)) {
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
    if (ex.result && !*ex.result) {
        MaterialRows rows;
        rows.columns = c.columns;
        const int n = sqlite3_column_count(st);
        while (stepRow(st, ex, s)) {
            std::vector<Cell> r;
            r.reserve(static_cast<std::size_t>(n));
            for (int i = 0; i < n; ++i) r.push_back(columnCell(st, i));
            for (int i : c.numberColumns) r[static_cast<std::size_t>(i)] = Cell::integer(static_cast<std::int64_t>(rows.rows.size()) + 1);
            rows.rows.push_back(std::move(r));
        }
        *ex.result = std::move(rows);
        return;
    }
    while (stepRow(st, ex, s)) {
    }
}

MaterialRows Engine::readAll(const Stmt& s, Exec& ex) {
    std::optional<MaterialRows> rows;
    Exec reading = ex;
    reading.result = &rows;
    runSelect(s, reading);
    return rows ? std::move(*rows) : MaterialRows{};
}

}  // namespace talvex::db::embedded
