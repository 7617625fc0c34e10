#pragma once
// The one SQLite connection of an engine to its database file: opened and closed, texts of its own
// run for their effect, its own fixed statements prepared once, the write lock taken.
#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <unordered_map>

namespace talvex::db::embedded {

class Sqlite {
public:
    // How long a text waits for another process's lock before it fails.
    static constexpr int kBusyTimeoutMs = 10000;

    // Opens the file (openDatabaseFile) with the busy timeout. Throws DbError.
    explicit Sqlite(const std::filesystem::path& file);
    // Its own statements finalized, then the connection closed.
    ~Sqlite();
    Sqlite(const Sqlite&) = delete;
    Sqlite& operator=(const Sqlite&) = delete;

    sqlite3* db() const { return db_; }
    const std::filesystem::path& file() const { return file_; }

    // Throws DbError with SQLite's message.
    void exec(const std::string& sql);
    // A fixed text, prepared once (a transaction's frequent steps).
    void execOwn(const char* sql);
    // Fixed statements of the engine's own bookkeeping, prepared once; reset and unbound when given.
    sqlite3_stmt* own(const char* sql);
    // A step of an own statement that may prepare it again after a schema change.
    int stepOwn(sqlite3_stmt* st);
    // An own statement is being prepared: what it writes is the engine's.
    bool preparingOwn() const { return preparingOwn_; }
    // Takes the write lock now, waiting for another process up to the busy timeout: a reader that
    // upgrades later is refused at once when another process wrote meanwhile.
    void beginImmediate();
    // SQLite's data version of the file: it changes when another connection commits.
    unsigned dataVersion() const;

private:
    std::filesystem::path file_;
    sqlite3* db_ = nullptr;
    std::unordered_map<const char*, sqlite3_stmt*> own_;
    bool preparingOwn_ = false;
};

}  // namespace talvex::db::embedded
