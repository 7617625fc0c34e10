// Procedures and functions: stored as their texts, parsed when first called, run in a frame of
// their own; EXECUTE of a text built at run time.
#include "platform/db/embedded/Engine.h"

namespace talvex::db::embedded {

bool Engine::routineExists(const std::string& name, bool function) {
    std::string key = upper(name);
    auto it = routineKinds_.find(key);
    int kind = 0;
    if (it != routineKinds_.end()) {
        kind = it->second;
    } else {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db_, "SELECT kind FROM _sa_procedure WHERE name = ?1", -1, &st, nullptr);
        sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(st) == SQLITE_ROW)
            kind = std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) == "FUNCTION" ? 2 : 1;
        sqlite3_finalize(st);
        if (kind) routineKinds_[key] = kind;
    }
    return function ? kind == 2 : kind != 0;
}

SqlType Engine::functionType(const std::string& name) {
    auto r = routine(name, true);
    return r ? r->returns : SqlType{};
}

std::shared_ptr<Routine> Engine::routine(const std::string& name, bool function) {
    std::string key = upper(name);
    auto it = routines_.find(key);
    if (it != routines_.end()) return it->second;
    if (!routineExists(key, function)) return nullptr;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db_, "SELECT source FROM _sa_procedure WHERE name = ?1", -1, &st, nullptr);
    sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
    std::string source;
    if (sqlite3_step(st) == SQLITE_ROW) source = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
    auto r = parseRoutine(source);
    routines_[key] = r;
    return r;
}

void Engine::runExecute(const Stmt& s, Exec& ex) {
    if (s.expr) {
        Cell text = convert(evalExpr(s, ex), Conv::Text);
        if (text.k == Cell::Null) return;
        Lexed lexed = lex(text.s, false);
        auto prog = program(text.s, lexed);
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
    std::size_t pos = static_cast<std::size_t>(std::stoul(s.alias));
    if (!routineExists(s.name, false)) fail(ex, pos, "Procedure '" + s.name + "' not found");
    std::vector<Cell> finalParams;
    Cell rc = callRoutine(s.name, std::move(args), pos, ex, false, &finalParams);
    // variables passed to OUTPUT parameters receive their final values
    if (auto r = routine(s.name, false)) {
        for (std::size_t i = 0; i < s.exprs.size() && i < r->params.size() && i < finalParams.size(); ++i) {
            if (r->params[i].output && s.exprs[i]->kind == Expr::Var && s.names[i].empty())
                assign(ex, s.exprs[i]->op, finalParams[i], s);
        }
    }
    if (!s.retVar.empty()) assign(ex, s.retVar, rc, s);
}

Cell Engine::callFunction(const std::string& name, std::vector<Cell> args) {
    std::vector<std::pair<std::string, Cell>> named;
    for (auto& a : args) named.emplace_back(std::string(), std::move(a));
    Exec dummy;
    return callRoutine(name, std::move(named), 0, dummy, true, nullptr);
}

Cell Engine::callRoutine(const std::string& name, std::vector<std::pair<std::string, Cell>> args, std::size_t pos, Exec& caller,
                         bool function, std::vector<Cell>* finalParams) {
    auto r = routine(name, function);
    if (!r) fail(caller, pos, std::string(function ? "Function '" : "Procedure '") + name + "' not found");
    if (++depth_ > 64) {
        --depth_;
        fail(caller, pos, "Procedures nested too deeply in '" + name + "'");
    }
    struct Depth {
        int& d;
        ~Depth() { --d; }
    } depthGuard{depth_};
    Frame frame;
    Exec ex;
    ex.sql = r->source;
    ex.literals = &r->lexed.literals;
    ex.frame = &frame;
    ex.result = function ? nullptr : caller.result;
    std::size_t positional = 0;
    std::vector<bool> given(r->params.size(), false);
    for (auto& [argName, value] : args) {
        std::size_t idx = r->params.size();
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
    try {
        run(r->body, ex);
    } catch (const RaisedError&) {
        throw;
    } catch (const DbError& e) {
        throw DbError(std::string(e.what()) + " in " + (function ? "function '" : "procedure '") + r->name + "'");
    }
    if (finalParams)
        for (const auto& p : r->params) finalParams->push_back(frame.vars[p.name].value);
    Cell ret = frame.returnValue;
    if (function && r->returns.type != FieldType::Unknown)
        ret = convert(ret, convFor(r->returns), r->returns.type == FieldType::Decimal ? r->returns.scale : -1,
                      r->returns.isText() ? r->returns.size : 0);
    if (!function && ret.k == Cell::Null) ret = Cell::integer(0);
    return ret;
}

}  // namespace talvex::db::embedded
