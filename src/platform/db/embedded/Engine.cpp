// The connection: its opening and closing, its own fixed statements, and a text's run, whole or
// not at all.
#include "platform/db/embedded/Engine.h"

#include <algorithm>

#include "platform/db/embedded/Results.h"

namespace talvex::db::embedded {

Engine::Engine(const std::filesystem::path& file, std::string user) : file_(file), user_(std::move(user)) {
    if (user_.empty()) user_ = "DBA";
    db_ = openDatabaseFile(file);
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    sqlite3_extended_result_codes(db_, 0);
    registerFunctions(db_, this);
    try {
        upgradeCollation(db_, file);
        exec("PRAGMA journal_mode=WAL");
        exec("PRAGMA synchronous=NORMAL");
        exec("PRAGMA foreign_keys=ON");
        exec("PRAGMA wal_autocheckpoint=8192");
        exec("PRAGMA recursive_triggers=OFF");
        beginImmediate();
        try {
            bootstrap();
            exec("COMMIT");
        } catch (...) {
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
        storeKeptOptions();
        loadOptions();
        sqlite3_set_authorizer(db_, &Engine::authorize, this);
        sqlite3_prepare_v2(db_, "SAVEPOINT sa_text", -1, &savepoint_, nullptr);
        sqlite3_prepare_v2(db_, "RELEASE sa_text", -1, &release_, nullptr);
        sqlite3_prepare_v2(db_, "ROLLBACK TO sa_text", -1, &rollbackTo_, nullptr);
    } catch (...) {
        sqlite3_close_v2(db_);
        throw;
    }
}

Engine::~Engine() {
    for (auto& [sql, st] : own_) sqlite3_finalize(st);
    caches_.clear();
    routines_.clear();
    sqlite3_finalize(savepoint_);
    sqlite3_finalize(release_);
    sqlite3_finalize(rollbackTo_);
    if (explicitTx_ && !txInGroup_) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    } else {
        if (txInGroup_) sqlite3_exec(db_, "ROLLBACK TO sa_tran; RELEASE sa_tran", nullptr, nullptr, nullptr);
        // Every text of an open group went through whole: it is kept.
        if (group_.open && sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) keepSwitchesOn();
    }
    sqlite3_close_v2(db_);
}

sqlite3_stmt* Engine::own(const char* sql) {
    auto it = own_.find(sql);
    if (it != own_.end()) {
        sqlite3_reset(it->second);
        sqlite3_clear_bindings(it->second);
        return it->second;
    }
    sqlite3_stmt* st = nullptr;
    preparingOwn_ = true;
    int rc = sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr);
    preparingOwn_ = false;
    if (rc != SQLITE_OK) throw DbError(sqlite3_errmsg(db_));
    own_[sql] = st;
    return st;
}


void Engine::exec(const std::string& sql) {
    char* err = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        std::string msg = err ? err : sqlite3_errmsg(db_);
        sqlite3_free(err);
        throw DbError(msg);
    }
}

void Engine::execOwn(const char* sql) {
    sqlite3_stmt* st = own(sql);
    const int rc = sqlite3_step(st);
    if (rc == SQLITE_DONE || rc == SQLITE_ROW) {
        sqlite3_reset(st);
        return;
    }
    std::string msg = sqlite3_errmsg(db_);
    sqlite3_reset(st);
    throw DbError(msg);
}

void Engine::execAt(const std::string& sql, Exec& ex, std::size_t pos) {
    char* err = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        std::string msg = err ? err : sqlite3_errmsg(db_);
        sqlite3_free(err);
        fail(ex, pos, msg);
    }
}

void Engine::fail(std::string_view sql, std::size_t pos, const std::string& what) const {
    if (sql.empty()) throw DbError(what);
    throw DbError(what + " (" + positionText(sql, pos) + ")");
}

std::unique_ptr<ResultSet> Engine::execute(std::string_view sql, std::span<const Binding> bindings) {
    // A text sent again as it was (a copier's row batch, its values bound) is not lexed again.
    if (sql != lastText_) {
        lastText_.assign(sql);
        try {
            lex(lastText_, false, lastLexed_);
        } catch (...) {
            // the same text sent again fails again, never running the lexing of the text before it
            lastText_.clear();
            lastLexed_ = lex({}, false);
            throw;
        }
    }
    const Lexed& lexed = lastLexed_;
    auto prog = program(lastText_, lexed);
    // what this text prepared counts from its next use on
    struct Trim {
        Caches& caches;
        ~Trim() { caches.trim(); }
    } trimAfter{caches_};
    Frame frame;
    std::optional<MaterialRows> result;
    Exec ex;
    ex.sql = sql;
    ex.literals = &lexed.literals;
    ex.bindings = bindings;
    ex.positional = std::all_of(bindings.begin(), bindings.end(), [](const Binding& b) { return b.name.empty(); });
    ex.frame = &frame;
    ex.result = &result;

    if (prog->statements.empty()) return nullptr;
    if (prog->statements.size() == 1 && prog->statements.front().kind == Placed::Statement) {
        const Placed& only = prog->statements.front();
        const Stmt& s = *only.stmt;
        ex.literalShift = only.literalShift;
        ex.nativeShift = only.nativeShift;
        ex.posShift = only.posShift;
        switch (s.kind) {
            case Stmt::BeginTran: begin(); return nullptr;
            case Stmt::Commit: commit(); return nullptr;
            case Stmt::Rollback: rollback(); return nullptr;
            case Stmt::Select: {
                auto hold = compiled(s, ex);
                Compiled& c = *hold;
                if (c.assignVars.empty()) {
                    sqlite3_stmt* st = acquire(c, ex, s);
                    std::vector<Cell> bound;
                    try {
                        bound.reserve(c.params.size());
                        bind(c, st, ex, s, &bound);
                    } catch (...) {
                        releaseStatement(c, st);
                        throw;
                    }
                    try {
                        return streamingResult(*this, hold, st, std::move(bound));
                    } catch (const DbError& e) {
                        throw DbError(std::string(e.what()) + " (" + positionText(sql, ex.at(s.pos)) + ")");
                    }
                }
                break;
            }
            default: break;
        }
    }
    const bool own = openTextTransaction();
    const std::size_t written = written_.size();
    sqlite3_step(savepoint_);
    sqlite3_reset(savepoint_);
    try {
        run(prog->statements, ex);
        flushOptions();
    } catch (...) {
        pendingOptions_.clear();
        written_.resize(written);
        storedValid_ = false;
        sqlite3_step(rollbackTo_);
        sqlite3_reset(rollbackTo_);
        sqlite3_step(release_);
        sqlite3_reset(release_);
        endTextTransaction(own, false);
        loadOptions();
        bumpCatalog();  // a rolled back DDL leaves the catalogue as it was
        checkTransactionAlive(currentErrorText());
        throw;
    }
    if (sqlite3_step(release_) != SQLITE_DONE) {
        std::string msg = sqlite3_errmsg(db_);
        sqlite3_reset(release_);
        written_.resize(written);
        storedValid_ = false;
        endTextTransaction(own, false);
        checkTransactionAlive(msg);
        throw DbError(msg);
    }
    sqlite3_reset(release_);
    endTextTransaction(own, true);
    noteStoredVersion();
    if (result) return materialResult(std::move(*result));
    return nullptr;
}


}  // namespace talvex::db::embedded
