#pragma once
// Options: SET OPTION, written with the text that sets it where it differs from the stored
// setting, and a switch of FIRE_TRIGGERS back on that a lost transaction would have taken along.
#include <cstddef>
#include <string>
#include <vector>

namespace talvex::db::embedded {

class Sqlite;
struct Stmt;
struct Exec;

class Options {
public:
    // `user`: the connection's user, whose settings (or PUBLIC's) hold.
    Options(Sqlite& sqlite, const std::string& user);

    bool fireTriggers() const { return fireTriggers_; }
    bool strictLength() const { return strictLength_; }

    // SET [TEMPORARY] OPTION: its effect at once; a lasting one written when the text ends (flush).
    void set(const Stmt& s, Exec& ex);
    // The options the text set, written where they differ from the stored ones.
    void flush();
    // The user's settings read again.
    void load();
    // Switches kept in the file beside the database by a transaction that was lost, stored now (at
    // the opening; still no room: kept for the next one).
    void storeKept();
    // The transaction was lost: its switches of FIRE_TRIGGERS back on are kept in that file.
    void keepSwitchesOn();
    // Notes, from now on, a statement other than the engine's own that could write the settings.
    void watchWrites();

    // What the transactions tell: the options written since the transaction began are committed,
    // undone (a text's from `written` on) or, for an explicit transaction, from its beginning on.
    std::size_t written() const { return written_.size(); }
    void textUndone(std::size_t written);
    void transactionBegun() { txWritten_ = written_.size(); }
    void transactionRolledBack();
    void committed() { written_.clear(); }
    // The stored settings known are not trusted while a commit runs; given back when it went through.
    bool suspendStored();
    void resumeStored(bool known) { storedValid_ = known; }
    // The data version after this connection's last text, under which the settings known hold.
    void noteStoredVersion();

private:
    Sqlite& sqlite_;
    const std::string& user_;
    bool fireTriggers_ = true;
    bool strictLength_ = true;
    // Options set by the running text; written at its end, only where they differ from the stored ones.
    struct PendingOption {
        std::string user, name, value;
    };
    std::vector<PendingOption> pendingOptions_;
    // Options written by the transaction not yet committed (the text's, the group's or the explicit
    // one's), and where the explicit transaction's began.
    std::vector<PendingOption> written_;
    std::size_t txWritten_ = 0;
    // The stored settings this connection last read or wrote, so that a text setting an option to what it
    // already holds needs no look-up. Trusted only while the file's data version is the one seen after
    // this connection's last text, and never once something other than flush may write _sa_option.
    struct StoredOption {
        std::string user, name, value;
        bool present = false;
    };
    std::vector<StoredOption> storedOptions_;
    unsigned storedVersion_ = 0;
    bool storedValid_ = false;
    bool optionsWrittenElsewhere_ = false;
    static int authorize(void* self, int action, const char* a, const char* b, const char* db, const char* trigger);
};

}  // namespace talvex::db::embedded
