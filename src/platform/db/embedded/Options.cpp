// Options: SET OPTION, written with the text that sets it where it differs from the stored
// setting, and a switch of FIRE_TRIGGERS back on that a lost transaction would have taken along.
#include "platform/db/embedded/Options.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <utility>

#include "platform/db/Connection.h"
#include "platform/db/embedded/Frame.h"
#include "platform/db/embedded/Lexer.h"
#include "platform/db/embedded/Sqlite.h"
#include "platform/db/embedded/Syntax.h"

namespace talvex::db::embedded {

Options::Options(Sqlite& sqlite, const std::string& user) : sqlite_(sqlite), user_(user) {}

// Works out the option's new value and its user, queues it for flush unless TEMPORARY, and updates
// the flags this connection acts on; with no expression the value is empty, which flush turns into
// deleting the stored row.
void Options::set(const Stmt& s, Exec& ex) {
    std::string value;
    if (s.expr) {
        if (s.expr->kind == Expr::Lit) value = ex.literal(s.expr->slot).text;
        else value = s.expr->op;
    }
    // An empty user means the connection's own user.
    std::string user = s.user.empty() ? user_ : s.user;
    if (s.name == "FIRE_TRIGGERS") {
        value = upper(value);
        // Only ON, OFF (in any case, after the upper-casing) or empty pass; STRING_RTRUNCATION
        // takes any value and counts everything but OFF as on.
        if (value != "ON" && value != "OFF" && !value.empty())
            fail(ex, s.pos, "Invalid setting '" + value + "' for option 'FIRE_TRIGGERS'");
    }
    bool forMe = iequals(user, user_) || iequals(user, "PUBLIC");
    if (!s.temporary) {
        bool found = false;
        // Each pending entry of the same user and option is overwritten, so only the latest value
        // reaches flush; the loop does not stop at the first match.
        for (auto& p : pendingOptions_)
            if (iequals(p.user, user) && p.name == s.name) {
                p.value = value;
                found = true;
            }
        if (!found) pendingOptions_.push_back({user, s.name, value});
    }
    if (forMe && s.name == "FIRE_TRIGGERS") {
        // A permanent PUBLIC setting leaves the flag alone here: flush reloads the flags once a
        // PUBLIC row is written. An empty value counts as on.
        if (iequals(user, user_) || s.temporary) fireTriggers_ = value != "OFF";
    }
    if (forMe && s.name == "STRING_RTRUNCATION") {
        if (iequals(user, user_) || s.temporary) strictLength_ = upper(value) != "OFF";
    }
}

void Options::flush() {
    // The cached stored settings are trusted only inside a read transaction whose data version is
    // still the one noteStoredVersion recorded, and only while no other statement has written
    // _sa_option.
    if (pendingOptions_.empty()) return;
    // The data version is current only inside a read transaction; outside one, look the settings up.
    bool trust = storedValid_ && !optionsWrittenElsewhere_ && sqlite3_txn_state(sqlite_.db(), "main") != SQLITE_TXN_NONE &&
                 sqlite_.dataVersion() == storedVersion_;
    if (!trust) storedOptions_.clear();
    // Kept false until the loop ends, so a throw leaves the cache untrusted.
    storedValid_ = false;
    bool reload = false;
    for (const auto& p : pendingOptions_) {
        const StoredOption* known = nullptr;
        for (const auto& k : storedOptions_)
            if (k.user == p.user && k.name == p.name) known = &k;
        bool same = false, present = false;
        if (known) {
            present = known->present;
            same = present && known->value == p.value;
        } else {
            sqlite3_stmt* st = sqlite_.own("SELECT setting FROM _sa_option WHERE user_name = ?1 AND option_name = ?2");
            sqlite3_bind_text(st, 1, p.user.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 2, p.name.c_str(), -1, SQLITE_TRANSIENT);
            StoredOption k{p.user, p.name, {}, false};
            bool hasValue = false;
            if (sqlite3_step(st) == SQLITE_ROW) {
                present = true;
                const unsigned char* v = sqlite3_column_text(st, 0);
                same = v && p.value == reinterpret_cast<const char*>(v);
                hasValue = v != nullptr;
                if (v) k.value = reinterpret_cast<const char*>(v);
            }
            sqlite3_reset(st);
            // a stored NULL is not cached: it compares unlike every value, which the cache cannot say
            if (!present || hasValue) {
                k.present = present;
                storedOptions_.push_back(std::move(k));
            }
        }
        // Nothing is written when the value already matches, or when an empty value would clear a
        // row that does not exist.
        if (same || (!present && p.value.empty())) continue;
        sqlite3_stmt* st = sqlite_.own(p.value.empty() ? "DELETE FROM _sa_option WHERE user_name = ?1 AND option_name = ?2"
                                 : "INSERT OR REPLACE INTO _sa_option(user_name, option_name, setting) VALUES (?1, ?2, ?3)");
        sqlite3_bind_text(st, 1, p.user.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, p.name.c_str(), -1, SQLITE_TRANSIENT);
        if (!p.value.empty()) sqlite3_bind_text(st, 3, p.value.c_str(), -1, SQLITE_TRANSIENT);
        int rc = sqlite_.stepOwn(st);
        sqlite3_reset(st);
        if (rc != SQLITE_DONE) {
            // A failed write drops every pending option, including those not written yet, and the
            // cache, before the error reaches the caller.
            pendingOptions_.clear();
            storedOptions_.clear();
            throw DbError(sqlite3_errmsg(sqlite_.db()));
        }
        // Recorded for keepSwitchesOn, textUndone and transactionRolledBack.
        written_.push_back(p);
        // names compare without regard to case in the table: the row written may be one cached under
        // another spelling
        storedOptions_.clear();
        storedOptions_.push_back({p.user, p.name, p.value, !p.value.empty()});
        // The flags fall back on the PUBLIC row, so they are read again.
        if (iequals(p.user, "PUBLIC")) reload = true;
    }
    pendingOptions_.clear();
    storedValid_ = true;
    if (reload) load();
}

// For each option, the user's own row sorts first (0) and the PUBLIC row after it (1), and LIMIT 1
// takes the first of them. With no row, or a NULL setting, the option stays on; only OFF in any
// case turns it off.
void Options::load() {
    sqlite3_stmt* st = sqlite_.own("SELECT setting FROM _sa_option WHERE option_name = 'FIRE_TRIGGERS' AND user_name IN (?1, 'PUBLIC') "
                           "ORDER BY CASE WHEN user_name = 'PUBLIC' THEN 1 ELSE 0 END LIMIT 1");
    sqlite3_bind_text(st, 1, user_.c_str(), -1, SQLITE_TRANSIENT);
    fireTriggers_ = true;
    if (sqlite3_step(st) == SQLITE_ROW) {
        const unsigned char* v = sqlite3_column_text(st, 0);
        fireTriggers_ = !(v && iequals(reinterpret_cast<const char*>(v), "OFF"));
    }
    sqlite3_reset(st);
    st = sqlite_.own("SELECT setting FROM _sa_option WHERE option_name = 'STRING_RTRUNCATION' AND user_name IN (?1, 'PUBLIC') "
             "ORDER BY CASE WHEN user_name = 'PUBLIC' THEN 1 ELSE 0 END LIMIT 1");
    sqlite3_bind_text(st, 1, user_.c_str(), -1, SQLITE_TRANSIENT);
    strictLength_ = true;
    if (sqlite3_step(st) == SQLITE_ROW) {
        const unsigned char* v = sqlite3_column_text(st, 0);
        strictLength_ = !(v && iequals(reinterpret_cast<const char*>(v), "OFF"));
    }
    sqlite3_reset(st);
}

// A switch of FIRE_TRIGGERS back on that was lost with its transaction (a full disk, an I/O error)
// would leave the triggers off for good: it is kept in a file beside the database and stored at the
// next opening.
void Options::keepSwitchesOn() {
    std::string kept;
    // Only FIRE_TRIGGERS switched ON is kept, one tab-separated line for each write; every other
    // write is dropped along with the list.
    for (const auto& w : written_)
        if (w.name == "FIRE_TRIGGERS" && iequals(w.value, "ON")) kept += w.user + '\t' + w.name + '\t' + w.value + '\n';
    written_.clear();
    if (kept.empty()) return;
    const std::string keptFile = sqlite_.file().string() + "-options";
    // Appended, so switches kept at earlier failures stay in the file. If the file cannot be
    // opened, the switches are lost without an error.
    const int fd = ::open(keptFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (fd < 0) return;
    [[maybe_unused]] const auto n = ::write(fd, kept.data(), kept.size());
    ::close(fd);
}

void Options::storeKept() {
    const std::filesystem::path keptFile = sqlite_.file().string() + "-options";
    std::ifstream in(keptFile);
    if (!in) return;
    std::vector<PendingOption> kept;
    for (std::string line; std::getline(in, line);) {
        // A line needs two tabs: "u\tFIRE_TRIGGERS\tON" gives a = 1 and b = 15, so the user is
        // "u", the name the 13 characters between the tabs, and the value "ON". A line with fewer
        // tabs gives b = npos and is skipped.
        const auto a = line.find('\t'), b = line.find('\t', a == std::string::npos ? a : a + 1);
        if (b != std::string::npos) kept.push_back({line.substr(0, a), line.substr(a + 1, b - a - 1), line.substr(b + 1)});
    }
    in.close();
    try {
        // Every kept row goes in one transaction. The file is removed only after COMMIT, so a
        // failure leaves all the switches for the next opening.
        sqlite_.beginImmediate();
        for (const auto& k : kept) {
            sqlite3_stmt* st = sqlite_.own("INSERT OR REPLACE INTO _sa_option(user_name, option_name, setting) VALUES (?1, ?2, ?3)");
            sqlite3_bind_text(st, 1, k.user.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 2, k.name.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 3, k.value.c_str(), -1, SQLITE_TRANSIENT);
            const int rc = sqlite3_step(st);
            sqlite3_reset(st);
            if (rc != SQLITE_DONE) throw DbError(sqlite3_errmsg(sqlite_.db()));
        }
        sqlite_.exec("COMMIT");
        std::error_code ec;
        std::filesystem::remove(keptFile, ec);
    } catch (const DbError&) {
        // still no room: kept for the next opening
        if (!sqlite3_get_autocommit(sqlite_.db())) sqlite3_exec(sqlite_.db(), "ROLLBACK", nullptr, nullptr, nullptr);
    }
}

// Passes this object to SQLite, so it has to live as long as the authorizer stays installed.
void Options::watchWrites() { sqlite3_set_authorizer(sqlite_.db(), &Options::authorize, this); }

// Allows everything; only notes a statement other than the engine's own that could change _sa_option.
int Options::authorize(void* self, int action, const char* a, const char*, const char*, const char*) {
    auto* e = static_cast<Options*>(self);
    // The engine's own statements are not counted. Once the flag is set, nothing here clears it,
    // and flush stops trusting its cache.
    if (e->sqlite_.preparingOwn() || e->optionsWrittenElsewhere_) return SQLITE_OK;
    switch (action) {
        case SQLITE_INSERT:
        case SQLITE_UPDATE:
        case SQLITE_DELETE:
        case SQLITE_DROP_TABLE:
        case SQLITE_ALTER_TABLE:
            if (a && sqlite3_stricmp(a, "_sa_option") == 0) e->optionsWrittenElsewhere_ = true;
            break;
        case SQLITE_ATTACH:
        case SQLITE_DETACH:
            break;
        default: break;
    }
    return SQLITE_OK;
}

void Options::noteStoredVersion() {
    // Sets the version that flush compares against; nothing is recorded while the cache is
    // untrusted.
    if (storedValid_) storedVersion_ = sqlite_.dataVersion();
}

// `written` is how many writes were recorded before the undone text began; later ones are dropped
// so that keepSwitchesOn will not keep them.
void Options::textUndone(std::size_t written) {
    pendingOptions_.clear();
    written_.resize(written);
    storedValid_ = false;
}

void Options::transactionRolledBack() {
    storedValid_ = false;
    // txWritten_ is bounded by the current size, so resize only ever shortens the list.
    written_.resize(std::min(txWritten_, written_.size()));
}

// Returns whether the cache was trusted and leaves it untrusted, so the next flush looks the
// settings up again.
bool Options::suspendStored() { return std::exchange(storedValid_, false); }

}  // namespace talvex::db::embedded
