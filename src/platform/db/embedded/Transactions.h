#pragma once
// Transactions: each text's own, the group's that texts share (group commit), and explicit ones
// (a savepoint of the group's inside a group).
#include <chrono>
#include <string>

#include "platform/db/Connection.h"

namespace talvex::db::embedded {

class Options;
class Sqlite;

class Transactions {
public:
    Transactions(Sqlite& sqlite, Options& options);

    bool inTransaction() const { return explicitTx_; }
    // Texts outside an explicit transaction share one transaction, committed after `texts` texts or
    // `every` time, whichever comes first, and when the group ends; each text stays atomic. False
    // when a group is already running (it goes on as it was).
    bool beginGroup(int texts, std::chrono::milliseconds every);
    void endGroup();
    GroupState groupState() const { return {groupCommits_, groupLosses_, group_.active && group_.open}; }

    void begin();
    void commit();
    // Only the transaction: what the engine knows of the database is the caller's to read again.
    void rollback();

    // The transaction a text runs in when no explicit one is open: its own (true), or the group's.
    bool openTextTransaction();
    void endTextTransaction(bool own, bool ok);
    // SQLite ended the transaction by itself (I/O error, full disk): the flags follow, and the
    // caller hears of it.
    void checkTransactionAlive(const std::string& what);
    // The connection closes: an explicit transaction is undone, what an open group holds is kept.
    void close();

private:
    Sqlite& sqlite_;
    Options& options_;
    void commitGroup();
    // A text of the group went through whole (or an explicit transaction inside it ended well): the
    // group commits when it is due or no longer runs.
    void groupTextDone();
    // The group's transaction lost where it could not be said (a rollback): told at the next chance.
    std::string groupLost_;
    void reportGroupLoss();
    bool explicitTx_ = false;
    bool txInGroup_ = false;  // the explicit transaction is a savepoint of the group's transaction
    struct Group {
        bool active = false;
        bool open = false;  // the group's transaction is open
        int texts = 1000, done = 0;
        std::chrono::milliseconds every{100};
        std::chrono::milliseconds opened{0};  // on the program's clock
    } group_;
    unsigned long groupCommits_ = 0, groupLosses_ = 0;
};

}  // namespace talvex::db::embedded
