// The engine's SQLite connection and its own fixed statements.
#include "platform/db/embedded/Sqlite.h"

#include "platform/db/Connection.h"
#include "platform/db/embedded/File.h"

namespace talvex::db::embedded {

// The busy timeout makes a statement wait up to kBusyTimeoutMs for another process's lock before
// failing. With extended result codes off, results stay primary codes, so beginImmediate can
// compare them with SQLITE_BUSY and SQLITE_LOCKED directly.
Sqlite::Sqlite(const std::filesystem::path& file) : file_(file), db_(openDatabaseFile(file)) {
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    sqlite3_extended_result_codes(db_, 0);
}

Sqlite::~Sqlite() {
    // Own statements are finalized first, so that closing the connection does not leave it waiting
    // on unfinalized statements.
    for (auto& [sql, st] : own_) sqlite3_finalize(st);
    sqlite3_close_v2(db_);
}

// The map is keyed by the text's pointer, not its content: callers pass the same literal each
// time, and two equal texts at different addresses are prepared separately.
sqlite3_stmt* Sqlite::own(const char* sql) {
    auto it = own_.find(sql);
    if (it != own_.end()) {
        sqlite3_reset(it->second);
        sqlite3_clear_bindings(it->second);
        return it->second;
    }
    sqlite3_stmt* st = nullptr;
    // The flag is raised only while SQLite compiles this statement, so preparingOwn() is true just
    // for the engine's own texts.
    preparingOwn_ = true;
    int rc = sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr);
    preparingOwn_ = false;
    if (rc != SQLITE_OK) throw DbError(sqlite3_errmsg(db_));
    own_[sql] = st;
    return st;
}

int Sqlite::stepOwn(sqlite3_stmt* st) {
    // A step can recompile the statement after a schema change, so the flag is raised around it as
    // around the prepare.
    preparingOwn_ = true;
    const int rc = sqlite3_step(st);
    preparingOwn_ = false;
    return rc;
}

void Sqlite::exec(const std::string& sql) {
    char* err = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        std::string msg = err ? err : sqlite3_errmsg(db_);
        sqlite3_free(err);
        throw DbError(msg);
    }
}

void Sqlite::execOwn(const char* sql) {
    sqlite3_stmt* st = own(sql);
    const int rc = sqlite3_step(st);
    // Only the first step runs, and a row is accepted as success. The reset releases the statement
    // for its next use.
    if (rc == SQLITE_DONE || rc == SQLITE_ROW) {
        sqlite3_reset(st);
        return;
    }
    // The message is copied before the reset, which can replace the connection's error text.
    std::string msg = sqlite3_errmsg(db_);
    sqlite3_reset(st);
    throw DbError(msg);
}

void Sqlite::beginImmediate() {
    char* err = nullptr;
    const int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, &err);
    if (rc == SQLITE_OK) return;
    std::string msg = err ? err : sqlite3_errmsg(db_);
    sqlite3_free(err);
    if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
        msg = "O banco de dados " + file_.filename().string() + " continua bloqueado por outro processo depois de " +
              std::to_string(kBusyTimeoutMs / 1000) + " s de espera (" + msg + ")";
    // With the 10000 ms timeout, the message reads "10 s".
    throw DbError(msg);
}

unsigned Sqlite::dataVersion() const {
    unsigned v = 0;
    // If the file control fails, v keeps 0.
    sqlite3_file_control(db_, "main", SQLITE_FCNTL_DATA_VERSION, &v);
    return v;
}

}  // namespace talvex::db::embedded
