#pragma once
// The statements of a text on their way to SQLite: found parsed or parsed, translated, prepared
// (or an idle one taken) and bound; what the connection keeps between texts for it (Caches) and the
// work it saved.
#include <sqlite3.h>

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/embedded/Caches.h"
#include "platform/db/embedded/Cell.h"

namespace talvex::db::embedded {

class Catalog;
class Options;
class Sqlite;
class Translator;
struct Compiled;
struct Exec;
struct Lexed;
struct ParamSrc;
struct Program;
struct Stmt;

class Statements {
public:
    Statements(Sqlite& sqlite, Catalog& catalog, Options& options, Translator& translator);

    // A text's statements, found among those kept or parsed.
    std::shared_ptr<Program> program(std::string_view sql, const Lexed& lexed);
    // The statement's translation for this run, kept or made.
    std::shared_ptr<Compiled> compiled(const Stmt& s, Exec& ex);
    // The prepared statement `c` runs with, until it is released.
    sqlite3_stmt* acquire(Compiled& c, Exec& ex, const Stmt& s);
    // An idle statement of `c`'s SQL, or a new one; nullptr and SQLite's message when it does not prepare.
    sqlite3_stmt* takeOrPrepare(const Compiled& c, std::size_t& bytes, std::string& error);
    void release(Compiled& c, sqlite3_stmt* st);
    // `kept`: the statement outlives the text (a streamed result): texts are copied into it, and the
    // values bound are kept there, to bind again.
    void bind(Compiled& c, sqlite3_stmt* st, Exec& ex, const Stmt& s, std::vector<Cell>* kept = nullptr);
    // A row, false at the end; a failure in the dialect's words, at the statement's place.
    bool stepRow(sqlite3_stmt* st, Exec& ex, const Stmt& s);
    sqlite3* db() const;
    Caches& caches() { return caches_; }

    void setCacheBudget(std::size_t bytes);
    struct CacheStats {
        std::size_t shapes = 0;      // parsed statements kept
        std::size_t bytes = 0;       // the charge of everything kept (Caches)
        std::size_t parses = 0;      // texts that needed a statement parsed since the connection opened
        std::size_t statementParses = 0;  // statements parsed since then
        std::size_t statements = 0;  // SQLite statements prepared on the connection now
        std::size_t prepares = 0;    // statements of texts prepared since the connection opened
        std::size_t translations = 0;  // statements of texts translated since then
    };
    CacheStats cacheStats() const;

    // SQLite's own count of the steps each statement spent scanning whole tables and filling
    // automatic indexes, and of all its virtual-machine steps, by translated statement, while watched:
    // what grows with the square of the rows when a probe finds no index, or reads a whole range of a
    // key for one row.
    struct Scans {
        long long executions = 0, fullScanSteps = 0, autoIndexRows = 0, vmSteps = 0;
    };
    void watchScans(bool on) { watchScans_ = on; }
    const std::map<std::string, Scans>& scans() const { return scans_; }

private:
    Cell paramValue(const ParamSrc& p, Exec& ex, const Stmt& s);
    std::string sqliteError(const std::string& raw, Exec& ex, const Stmt& s);
    // The statement's shape and the variables declared where it runs: its translations' key.
    std::string translationKey(const Stmt& s, Exec& ex) const;
    Sqlite& sqlite_;
    Catalog& catalog_;
    Options& options_;
    Translator& translator_;
    Caches caches_;
    CacheStats stats_;  // the counts of work done; what is kept is the caches' to say
    std::string kinds_;  // the bindings' kinds, one buffer for every statement
    bool watchScans_ = false;
    std::map<std::string, Scans> scans_;
};

}  // namespace talvex::db::embedded
