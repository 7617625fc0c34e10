// Transactions: each text's own, the group's that texts share (group commit), and explicit ones
// (a savepoint of the group's inside a group).
#include "platform/db/embedded/Engine.h"

#include "platform/vcl/EventLoop.h"

namespace talvex::db::embedded {

namespace {
// The program's clock: the current event loop's (a test's manual one), the machine's where none runs.
vcl::Millis ticks() {
    if (vcl::EventLoop* loop = vcl::EventLoop::current()) return loop->clock().ticks();
    static const vcl::RealClock machine;
    return machine.ticks();
}
}  // namespace

void Engine::beginImmediate() {
    char* err = nullptr;
    const int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, &err);
    if (rc == SQLITE_OK) return;
    std::string msg = err ? err : sqlite3_errmsg(db_);
    sqlite3_free(err);
    if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
        msg = "O banco de dados " + file_.filename().string() + " continua bloqueado por outro processo depois de " +
              std::to_string(kBusyTimeoutMs / 1000) + " s de espera (" + msg + ")";
    throw DbError(msg);
}

void Engine::reportGroupLoss() {
    if (!groupLost_.empty()) throw TransactionLost(std::exchange(groupLost_, {}));
}

bool Engine::openTextTransaction() {
    if (explicitTx_) return false;
    reportGroupLoss();
    if (!group_.active) {
        beginImmediate();
        return true;
    }
    if (!group_.open) {
        beginImmediate();
        group_.open = true;
        group_.done = 0;
        group_.opened = ticks();
    }
    return false;
}

void Engine::endTextTransaction(bool own, bool ok) {
    if (own) {
        if (ok) {
            try {
                execOwn("COMMIT");
                written_.clear();
            } catch (...) {
                if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
                keepSwitchesOn();
                throw;
            }
        } else if (!sqlite3_get_autocommit(db_)) {
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        }
        return;
    }
    // inside an explicit transaction the texts count as one, when it ends
    if (!ok || !group_.open || explicitTx_) return;
    groupTextDone();
}

void Engine::groupTextDone() {
    if (!group_.active || ++group_.done >= group_.texts || ticks() - group_.opened >= group_.every)
        commitGroup();
}

void Engine::commitGroup() {
    if (!group_.open) return;
    group_.open = false;
    const bool known = std::exchange(storedValid_, false);
    try {
        execOwn("COMMIT");
        written_.clear();
    } catch (const DbError& e) {
        if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        ++groupLosses_;
        keepSwitchesOn();
        throw TransactionLost(std::string("A transação em grupo não pôde ser gravada e foi desfeita: ") + e.what());
    }
    ++groupCommits_;
    storedValid_ = known;
    noteStoredVersion();
}

void Engine::checkTransactionAlive(const std::string& what) {
    if (!sqlite3_get_autocommit(db_)) return;
    keepSwitchesOn();
    if (txInGroup_) {
        explicitTx_ = txInGroup_ = false;
        group_.open = false;
        ++groupLosses_;
        throw TransactionLost("O banco de dados desfez a transação em grupo: " + what);
    }
    if (group_.open && !explicitTx_) {
        group_.open = false;
        ++groupLosses_;
        throw TransactionLost("O banco de dados desfez a transação em grupo: " + what);
    }
    if (explicitTx_) {
        explicitTx_ = false;
        throw TransactionLost("O banco de dados desfez a transação: " + what);
    }
}

bool Engine::beginGroup(int texts, std::chrono::milliseconds every) {
    if (group_.active) return false;  // a copy inside another keeps the outer one's group
    group_.active = true;
    group_.texts = texts > 0 ? texts : 1;
    group_.every = every;
    return true;
}

void Engine::endGroup() {
    if (!group_.active) return;
    group_.active = false;
    if (!explicitTx_) commitGroup();
    reportGroupLoss();
}

void Engine::begin() {
    if (explicitTx_) throw DbError("A transaction is already open");
    txWritten_ = written_.size();
    if (group_.active) {
        // A savepoint of the group's transaction: the group goes on, uncommitted.
        openTextTransaction();
        execOwn("SAVEPOINT sa_tran");
        explicitTx_ = txInGroup_ = true;
        return;
    }
    beginImmediate();
    explicitTx_ = true;
}

void Engine::commit() {
    if (!explicitTx_) return;
    // The settings known stay true once the commit has happened: a copier commits every batch.
    const bool known = std::exchange(storedValid_, false);
    if (txInGroup_) {
        // Its texts become the group's: committed with it, as one text of it.
        if (sqlite3_get_autocommit(db_)) checkTransactionAlive("COMMIT");
        execOwn("RELEASE sa_tran");
        explicitTx_ = txInGroup_ = false;
        storedValid_ = known;
        groupTextDone();
        return;
    }
    try {
        execOwn("COMMIT");
        written_.clear();
    } catch (const DbError& e) {
        if (!sqlite3_get_autocommit(db_)) throw;  // still open: the caller may roll back
        explicitTx_ = false;
        keepSwitchesOn();
        throw TransactionLost(std::string("O banco de dados desfez a transação: ") + e.what());
    }
    explicitTx_ = false;
    storedValid_ = known;
    noteStoredVersion();
}

void Engine::rollback() {
    if (!explicitTx_) return;
    storedValid_ = false;
    explicitTx_ = false;
    written_.resize(std::min(txWritten_, written_.size()));
    if (txInGroup_) {
        txInGroup_ = false;
        if (sqlite3_get_autocommit(db_)) {
            group_.open = false;  // lost with the group's transaction, which the failing text reported
        } else {
            exec("ROLLBACK TO sa_tran; RELEASE sa_tran");
            // What the group held before the transaction is whole: kept now, as a failure point. A
            // rollback is mostly called on the way out of an error and its errors ignored: a loss
            // here is told by the group's next text or its end.
            try {
                commitGroup();
            } catch (const TransactionLost& e) {
                groupLost_ = e.what();
            }
        }
    } else if (!sqlite3_get_autocommit(db_)) {
        exec("ROLLBACK");
    }
    loadOptions();
    bumpCatalog();
}

}  // namespace talvex::db::embedded
