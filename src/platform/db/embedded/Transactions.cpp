// Transactions: each text's own, the group's that texts share (group commit), and explicit ones
// (a savepoint of the group's inside a group).
#include "platform/db/embedded/Transactions.h"

#include <sqlite3.h>

#include <algorithm>
#include <utility>

#include "platform/db/embedded/Options.h"
#include "platform/db/embedded/Sqlite.h"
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

Transactions::Transactions(Sqlite& sqlite, Options& options) : sqlite_(sqlite), options_(options) {}

void Transactions::reportGroupLoss() {
    if (!groupLost_.empty()) throw TransactionLost(std::exchange(groupLost_, {}));
}

bool Transactions::openTextTransaction() {
    if (explicitTx_) return false;
    reportGroupLoss();
    if (!group_.active) {
        sqlite_.beginImmediate();
        return true;
    }
    if (!group_.open) {
        sqlite_.beginImmediate();
        group_.open = true;
        group_.done = 0;
        group_.opened = ticks();
    }
    return false;
}

void Transactions::endTextTransaction(bool own, bool ok) {
    sqlite3* db = sqlite_.db();
    if (own) {
        if (ok) {
            try {
                sqlite_.execOwn("COMMIT");
                options_.committed();
            } catch (...) {
                if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
                options_.keepSwitchesOn();
                throw;
            }
        } else if (!sqlite3_get_autocommit(db)) {
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        }
        return;
    }
    // inside an explicit transaction the texts count as one, when it ends
    if (!ok || !group_.open || explicitTx_) return;
    groupTextDone();
}

void Transactions::groupTextDone() {
    if (!group_.active || ++group_.done >= group_.texts || ticks() - group_.opened >= group_.every)
        commitGroup();
}

void Transactions::commitGroup() {
    if (!group_.open) return;
    group_.open = false;
    const bool known = options_.suspendStored();
    try {
        sqlite_.execOwn("COMMIT");
        options_.committed();
    } catch (const DbError& e) {
        if (!sqlite3_get_autocommit(sqlite_.db())) sqlite3_exec(sqlite_.db(), "ROLLBACK", nullptr, nullptr, nullptr);
        ++groupLosses_;
        options_.keepSwitchesOn();
        throw TransactionLost(std::string("A transação em grupo não pôde ser gravada e foi desfeita: ") + e.what());
    }
    ++groupCommits_;
    options_.resumeStored(known);
    options_.noteStoredVersion();
}

void Transactions::checkTransactionAlive(const std::string& what) {
    if (!sqlite3_get_autocommit(sqlite_.db())) return;
    options_.keepSwitchesOn();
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

bool Transactions::beginGroup(int texts, std::chrono::milliseconds every) {
    if (group_.active) return false;  // a copy inside another keeps the outer one's group
    group_.active = true;
    group_.texts = texts > 0 ? texts : 1;
    group_.every = every;
    return true;
}

void Transactions::endGroup() {
    if (!group_.active) return;
    group_.active = false;
    if (!explicitTx_) commitGroup();
    reportGroupLoss();
}

void Transactions::begin() {
    if (explicitTx_) throw DbError("A transaction is already open");
    options_.transactionBegun();
    if (group_.active) {
        // A savepoint of the group's transaction: the group goes on, uncommitted.
        openTextTransaction();
        sqlite_.execOwn("SAVEPOINT sa_tran");
        explicitTx_ = txInGroup_ = true;
        return;
    }
    sqlite_.beginImmediate();
    explicitTx_ = true;
}

void Transactions::commit() {
    if (!explicitTx_) return;
    // The settings known stay true once the commit has happened: a copier commits every batch.
    const bool known = options_.suspendStored();
    if (txInGroup_) {
        // Its texts become the group's: committed with it, as one text of it.
        if (sqlite3_get_autocommit(sqlite_.db())) checkTransactionAlive("COMMIT");
        sqlite_.execOwn("RELEASE sa_tran");
        explicitTx_ = txInGroup_ = false;
        options_.resumeStored(known);
        groupTextDone();
        return;
    }
    try {
        sqlite_.execOwn("COMMIT");
        options_.committed();
    } catch (const DbError& e) {
        if (!sqlite3_get_autocommit(sqlite_.db())) throw;  // still open: the caller may roll back
        explicitTx_ = false;
        options_.keepSwitchesOn();
        throw TransactionLost(std::string("O banco de dados desfez a transação: ") + e.what());
    }
    explicitTx_ = false;
    options_.resumeStored(known);
    options_.noteStoredVersion();
}

void Transactions::rollback() {
    if (!explicitTx_) return;
    explicitTx_ = false;
    options_.transactionRolledBack();
    if (txInGroup_) {
        txInGroup_ = false;
        if (sqlite3_get_autocommit(sqlite_.db())) {
            group_.open = false;  // lost with the group's transaction, which the failing text reported
        } else {
            sqlite_.exec("ROLLBACK TO sa_tran; RELEASE sa_tran");
            // What the group held before the transaction is whole: kept now, as a failure point. A
            // rollback is mostly called on the way out of an error and its errors ignored: a loss
            // here is told by the group's next text or its end.
            try {
                commitGroup();
            } catch (const TransactionLost& e) {
                groupLost_ = e.what();
            }
        }
    } else if (!sqlite3_get_autocommit(sqlite_.db())) {
        sqlite_.exec("ROLLBACK");
    }
}

void Transactions::close() {
    sqlite3* db = sqlite_.db();
    if (explicitTx_ && !txInGroup_) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    } else {
        if (txInGroup_) sqlite3_exec(db, "ROLLBACK TO sa_tran; RELEASE sa_tran", nullptr, nullptr, nullptr);
        // Every text of an open group went through whole: it is kept.
        if (group_.open && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) options_.keepSwitchesOn();
    }
}

}  // namespace talvex::db::embedded
