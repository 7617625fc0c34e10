#pragma once
// The database component: an alias, a database name and login parameters; opened, it holds one
// connection that the query components bound to its name use.
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/Connection.h"
#include "platform/db/PackedRows.h"

namespace talvex::db {

class Query;

class Database {
public:
    explicit Database(std::string name = {});
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    const std::string& Name() const { return name_; }

    std::string AliasName;
    // The name query components bind to; also the embedded engine's file name.
    std::string DatabaseName;
    bool LoginPrompt = false;
    // "KEY=VALUE" lines; "USER NAME" and "PASSWORD" are used to log in.
    std::vector<std::string> Params;
    // A database of the program's own in a local file, whatever the alias: served by the embedded
    // engine, the file (and its folder) made when missing. Empty: the alias decides.
    std::filesystem::path File;

    // Chooses the engine by the alias's data-source entry and logs in. Throws DbError, also
    // when another open component has the same DatabaseName.
    void Open();
    void Close();
    bool Connected() const { return conn_ != nullptr; }
    void setConnected(bool on) { on ? Open() : Close(); }

    void StartTransaction();
    void Commit();
    void Rollback();
    bool InTransaction() const;
    // How the connection's group commit stands (nothing pending when closed).
    GroupState groupState() const;

    // The open connection; throws DbError when closed or lost.
    Connection& connection();
    // Grows at every open: a query opened on an earlier connection must not read on.
    unsigned long generation() const { return generation_; }
    // The connection as lost by the server: every later use fails until it is opened again.
    void breakConnection() { broken_ = true; }
    bool broken() const { return broken_; }

    // Texts the query components sent through this component since it was made.
    unsigned long long textsSent() const { return textsSent_; }
    // The trips to the server since it was made: each text (a batch is one) and each start, commit
    // and rollback of a transaction. With TALVEX_VIAGENS naming a file, each close adds a line to it
    // ("<DatabaseName>\t<texts>\t<transactions>"), and with TALVEX_VIAGENS_FORMAS set one line per
    // shape of text (its literals lifted out) with its count: what a benchmark reports of a run.
    unsigned long long transactionsSent() const { return transactionsSent_; }
    // Sees every text the query components send, with its bound values, before it goes: the
    // benchmarks keep a digest of them, so that a change for speed shows it sends the same texts.
    using TextWatcher = std::function<void(std::string_view, std::span<const Binding>)>;
    void setTextWatcher(TextWatcher w) { watcher_ = std::move(w); }
    void sent(std::string_view text, std::span<const Binding> bindings) {
        ++textsSent_;
        if (shapes_) ++(*shapes_)[ShapeOfText(text)];
        if (watcher_) watcher_(text, bindings);
    }
    // The text with its string and number literals as "?": its shape.
    static std::string ShapeOfText(std::string_view text);

    // Rows read ahead: the answer of a text this component would send (one without bound values),
    // read before in a statement that read many such answers at once. A query sending that exact text
    // gets the rows from memory, once, and no trip is made. A text sent that reads nothing (one that
    // may change the database) drops every answer held, as does dropReadAhead().
    // A text sent with bound values is answered only with those values, in that order.
    // The rows wait packed (PackedRows): what a block read ahead is held in a fraction of the memory.
    void readAhead(std::string_view text, std::span<const Binding> bindings,
                   std::shared_ptr<const std::vector<Column>> columns, PackedRows rows);
    void readAhead(std::string_view text, std::shared_ptr<const std::vector<Column>> columns, PackedRows rows) {
        readAhead(text, {}, std::move(columns), std::move(rows));
    }
    void dropReadAhead() { readAhead_.clear(); }
    std::size_t readAheadHeld() const { return readAhead_.size(); }
    // The rows read ahead for `text` with `bindings`, taken out; none when none are held.
    std::unique_ptr<ResultSet> takeReadAhead(std::string_view text, std::span<const Binding> bindings = {});

    // The value of a "KEY=VALUE" parameter (key without regard to case), empty when missing.
    std::string paramValue(std::string_view key) const;

    // The open database component whose DatabaseName is `name` (without regard to case).
    static Database* find(std::string_view name);

private:
    friend class Query;
    // Queries holding rows of the open connection: closing lets go of those rows first.
    void addReader(Query* q) { readers_.push_back(q); }
    void removeReader(Query* q) { std::erase(readers_, q); }

    std::string name_;
    std::unique_ptr<Connection> conn_;
    std::vector<Query*> readers_;
    unsigned long generation_ = 0;
    bool broken_ = false;
    unsigned long long textsSent_ = 0, transactionsSent_ = 0;
    unsigned long long textsReported_ = 0, transactionsReported_ = 0;
    std::unique_ptr<std::map<std::string, unsigned long long>> shapes_;
    struct Antecipado {
        std::shared_ptr<const std::vector<Column>> columns;
        PackedRows rows;
    };
    std::map<std::string, Antecipado, std::less<>> readAhead_;
    TextWatcher watcher_;
    void reportTrips();
};

// Runs `passos` in a transaction of `d`: committed when they end, rolled back when they throw (their
// error goes on; a rollback that fails too does not hide it).
void EmTransacao(Database& d, const std::function<void()>& passos);

// The texts the database's connection runs while the scope lasts share one transaction, committed
// every `texts` texts or `every`, whichever comes first, and when the scope ends; each text stays
// atomic. Nothing changes where the engine cannot, or inside an explicit transaction (which keeps
// its own).
class CommitGroup {
public:
    explicit CommitGroup(Database& d, int texts = 1000, std::chrono::milliseconds every = std::chrono::milliseconds(100));
    ~CommitGroup();
    CommitGroup(const CommitGroup&) = delete;
    CommitGroup& operator=(const CommitGroup&) = delete;
    // Commits and ends the group now (before progress is recorded outside the database);
    // TransactionLost when the database had undone it.
    void end();

private:
    Database& d_;
    unsigned long generation_ = 0;
    bool active_ = false;
};

// Where the embedded engine keeps its files and which data-source file names the engines.
struct DatabaseEnvironment {
    std::filesystem::path dataFolder;     // one "<DatabaseName>.db" per database
    std::filesystem::path dataSourceFile;  // the user's odbc.ini; empty: the default one
};
void SetDatabaseEnvironment(DatabaseEnvironment env);
const DatabaseEnvironment& GetDatabaseEnvironment();

}  // namespace talvex::db
