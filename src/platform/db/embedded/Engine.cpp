// The engine: its opening and closing, and a text's run, whole or not at all.
#include "platform/db/embedded/Engine.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "platform/db/embedded/Compiled.h"
#include "platform/db/embedded/File.h"
#include "platform/db/embedded/Frame.h"
#include "platform/db/embedded/Parser.h"
#include "platform/db/embedded/Results.h"

namespace talvex::db::embedded {

// Members are built in their declaration order, each given those before it; an empty user becomes
// "DBA", the test running before the move.
Engine::Engine(const std::filesystem::path& file, std::string user)
    : sqlite_(file),
      user_(user.empty() ? "DBA" : std::move(user)),
      options_(sqlite_, user_),
      transactions_(sqlite_, options_),
      catalog_(sqlite_),
      routines_(sqlite_),
      translator_(catalog_, routines_, user_),
      statements_(sqlite_, catalog_, options_, translator_),
      ddl_(sqlite_, catalog_, routines_, translator_, user_),
      interpreter_(statements_, ddl_, options_, routines_) {
    sqlite3* db = sqlite_.db();
    // These settings belong to this connection only, so every open sets them again before any text
    // runs.
    registerFunctions(db, this);
    upgradeCollation(db, file);
    sqlite_.exec("PRAGMA journal_mode=WAL");
    sqlite_.exec("PRAGMA synchronous=NORMAL");
    sqlite_.exec("PRAGMA foreign_keys=ON");
    sqlite_.exec("PRAGMA wal_autocheckpoint=8192");
    sqlite_.exec("PRAGMA recursive_triggers=OFF");
    // The catalogue is bootstrapped under the write lock, so it commits whole or not at all; the
    // error is rethrown and the engine is never made.
    sqlite_.beginImmediate();
    try {
        catalog_.bootstrap();
        sqlite_.exec("COMMIT");
    } catch (...) {
        // A raw call whose result is ignored, so a failing rollback cannot replace the bootstrap's
        // error.
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    options_.storeKept();
    options_.load();
    options_.watchWrites();
    // Prepared once and reused by every execute through step and reset.
    sqlite3_prepare_v2(db, "SAVEPOINT sa_text", -1, &savepoint_, nullptr);
    sqlite3_prepare_v2(db, "RELEASE sa_text", -1, &release_, nullptr);
    sqlite3_prepare_v2(db, "ROLLBACK TO sa_text", -1, &rollbackTo_, nullptr);
}

// The prepared savepoint statements are finalized here, before sqlite_ is destroyed after this
// body, because SQLite will not close a connection that still has unfinalized statements.
Engine::~Engine() {
    statements_.caches().clear();
    routines_.forget();
    sqlite3_finalize(savepoint_);
    sqlite3_finalize(release_);
    sqlite3_finalize(rollbackTo_);
    transactions_.close();
}

// Nothing happens outside a transaction; after a rollback the options and catalogue are read
// again.
void Engine::rollback() {
    if (!transactions_.inTransaction()) return;
    transactions_.rollback();
    // what the undone transaction set or made is read again
    options_.load();
    ddl_.catalogChanged();
}

std::unique_ptr<ResultSet> Engine::execute(std::string_view sql, std::span<const Binding> bindings) {
    // A text sent again as it was (a copier's row batch, its values bound) is not lexed again.
    if (sql != lastText_) {
        lastText_.assign(sql);
        try {
            // The lexing is taken from lastText_, not sql, because the literals' views must point
            // into text that outlives this call.
            lex(lastText_, false, lastLexed_);
        } catch (...) {
            // the same text sent again fails again, never running the lexing of the text before it
            lastText_.clear();
            // An empty lexing, so no literal views are left pointing at the cleared text.
            lastLexed_ = lex({}, false);
            throw;
        }
    }
    const Lexed& lexed = lastLexed_;
    auto prog = statements_.program(lastText_, lexed);
    // what this text prepared counts from its next use on
    struct Trim {
        Caches& caches;
        // Runs on every return and throw, trimming the caches only after this text is done with
        // them.
        ~Trim() { caches.trim(); }
    } trimAfter{statements_.caches()};
    Frame frame;
    std::optional<MaterialRows> result;
    Exec ex;
    ex.sql = sql;
    ex.literals = &lexed.literals;
    ex.bindings = bindings;
    // True when no binding is named, and also when there are no bindings at all.
    ex.positional = std::all_of(bindings.begin(), bindings.end(), [](const Binding& b) { return b.name.empty(); });
    ex.frame = &frame;
    ex.result = &result;

    // An empty text returns no result and opens no savepoint.
    if (prog->statements.empty()) return nullptr;
    // A single plain statement can skip the savepoint: transaction control is done directly, and a
    // SELECT with no variable assignment is streamed as SQLite steps it.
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
                auto hold = statements_.compiled(s, ex);
                Compiled& c = *hold;
                if (c.assignVars.empty()) {
                    sqlite3_stmt* st = statements_.acquire(c, ex, s);
                    std::vector<Cell> bound;
                    try {
                        bound.reserve(c.params.size());
                        statements_.bind(c, st, ex, s, &bound);
                    } catch (...) {
                        // On a bind failure the acquired statement is handed back before
                        // rethrowing.
                        statements_.release(c, st);
                        throw;
                    }
                    try {
                        return streamingResult(statements_, hold, st, std::move(bound));
                    } catch (const DbError& e) {
                        // ex.at maps the statement's position to this text's own position, shifted
                        // by posShift.
                        throw DbError(std::string(e.what()) + " (" + positionText(sql, ex.at(s.pos)) + ")");
                    }
                }
                break;
            }
            default: break;
        }
    }
    // Every other text runs inside a savepoint within the text transaction, so the text either
    // takes effect whole or not at all.
    const bool own = transactions_.openTextTransaction();
    const std::size_t written = options_.written();
    sqlite3_step(savepoint_);
    sqlite3_reset(savepoint_);
    try {
        interpreter_.run(prog->statements, ex);
        options_.flush();
    } catch (...) {
        options_.textUndone(written);
        // ROLLBACK TO undoes the work but leaves the savepoint open, so RELEASE follows to drop
        // it.
        sqlite3_step(rollbackTo_);
        sqlite3_reset(rollbackTo_);
        sqlite3_step(release_);
        sqlite3_reset(release_);
        transactions_.endTextTransaction(own, false);
        options_.load();
        // The options and catalogue are read again because the undone text may have changed them.
        ddl_.catalogChanged();  // a rolled back DDL leaves the catalogue as it was
        transactions_.checkTransactionAlive(currentErrorText());
        throw;
    }
    if (sqlite3_step(release_) != SQLITE_DONE) {
        // The message is read before the reset.
        std::string msg = sqlite3_errmsg(sqlite_.db());
        sqlite3_reset(release_);
        options_.textUndone(written);
        transactions_.endTextTransaction(own, false);
        transactions_.checkTransactionAlive(msg);
        throw DbError(msg);
    }
    sqlite3_reset(release_);
    transactions_.endTextTransaction(own, true);
    options_.noteStoredVersion();
    // A result exists only if a statement in the text produced rows; otherwise nothing is
    // returned.
    if (result) return materialResult(std::move(*result));
    return nullptr;
}


}  // namespace talvex::db::embedded
