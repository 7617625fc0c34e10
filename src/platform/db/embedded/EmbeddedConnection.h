#pragma once
// The embedded engine: a SQLite file spoken to in the SQL Anywhere dialect the system writes.
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/db/Connection.h"

namespace talvex::db {

namespace embedded {
class Engine;
}

class EmbeddedConnection : public Connection {
public:
    // Opens the database file, creating it (and its folder) readable by its owner only when missing;
    // an empty file is no database (DbError). `user` is the database user.
    EmbeddedConnection(const std::filesystem::path& dbFile, const std::string& user);
    ~EmbeddedConnection() override;

    // Result sets returned here must be released before the connection.
    std::unique_ptr<ResultSet> execute(std::string_view sql, std::span<const Binding> bindings = {}) override;
    void begin() override;
    void commit() override;
    void rollback() override;
    bool inTransaction() const override;
    const std::string& user() const override;
    bool beginGroup(int texts, std::chrono::milliseconds every) override;
    void endGroup() override;
    GroupState groupState() const override;

    // Texts sent by MESSAGE statements since the last call.
    std::vector<std::string> takeMessages();

    // The parsed statements the connection keeps for their shapes, and its budget of bytes for them;
    // `parses`: texts that needed a statement parsed since it opened, `statementParses` the statements;
    // `prepares`: SQLite statements prepared; `translations`: statements translated.
    struct CacheStats {
        std::size_t shapes = 0, bytes = 0, parses = 0, statements = 0, prepares = 0, translations = 0, statementParses = 0;
    };
    CacheStats cacheStats() const;
    void setCacheBudget(std::size_t bytes);

    // While watched, SQLite's steps of whole-table scans and automatic-index rows, and all the
    // steps of its virtual machine, by translated statement: how a probe without an index, or one
    // that reads a whole range of its key, shows.
    struct Scans {
        long long executions = 0, fullScanSteps = 0, autoIndexRows = 0, vmSteps = 0;
    };
    void watchScans(bool on);
    std::map<std::string, Scans> scans() const;

private:
    std::unique_ptr<embedded::Engine> engine_;
};

std::unique_ptr<Connection> openEmbedded(const std::filesystem::path& dbFile, const std::string& user);

}  // namespace talvex::db
