#pragma once
// What every database engine offers the query layer: run a text, read its result as a stream.
#include <chrono>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/Value.h"

namespace talvex::db {

// A failure reported by the database; the message is the server's text.
class DbError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The text of the exception being handled ("erro desconhecido" for one that is no std::exception);
// call it inside a catch block.
inline std::string currentErrorText() {
    try {
        throw;
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "erro desconhecido";
    }
}

// The database ended an open transaction by itself (an I/O error, a full disk): every text since
// its last commit is undone.
class TransactionLost : public DbError {
public:
    using DbError::DbError;
};

// Where group commit stands on a connection: the commits of its groups and the groups the database
// undid since it opened, and whether texts wait for the group's next commit. `generation` is the
// database component's (an open again starts the counts anew).
struct GroupState {
    unsigned long commits = 0;
    unsigned long losses = 0;
    bool pending = false;
    unsigned long generation = 0;
};

struct Column {
    std::string name;
    FieldType type = FieldType::Unknown;
    int size = 0;   // declared length of texts, precision of decimals
    int scale = 0;  // decimals of a NUMERIC column
};

// Rows of one result, read forward one at a time; memory does not grow with the row count.
class ResultSet {
public:
    virtual ~ResultSet() = default;
    virtual const std::vector<Column>& columns() const = 0;
    // Moves to the next row; false after the last one.
    virtual bool next() = 0;
    virtual const Value& value(std::size_t column) const = 0;
    // The rows after the current one, when the result can count them without handing them out
    // (the same state of the database the stream reads); nothing when it cannot.
    virtual std::optional<long long> rowsLeft() { return std::nullopt; }
};

// A value bound to a `?` or a named marker natively, for the few statements that bind.
struct Binding {
    std::string name;  // without the colon; empty for positional
    Value value;
};

// One open connection to one database.
class Connection {
public:
    virtual ~Connection() = default;

    // Runs a statement text (one statement or a batch). Returns the batch's result set, or
    // nullptr when it produced none. Outside an explicit transaction the text runs atomically.
    virtual std::unique_ptr<ResultSet> execute(std::string_view sql, std::span<const Binding> bindings = {}) = 0;

    virtual void begin() = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
    virtual bool inTransaction() const = 0;
    // The database user the connection logged in as.
    virtual const std::string& user() const = 0;

    // Group commit, where the engine offers it: texts outside an explicit transaction share one
    // transaction, committed after `texts` texts or `every`, whichever comes first, and when the
    // group ends; each text stays atomic. False: the engine runs each text on its own as before,
    // or a group already runs (only the call that began it ends it).
    virtual bool beginGroup(int /*texts*/, std::chrono::milliseconds /*every*/) { return false; }
    // Commits what the group holds and ends it; TransactionLost when the database had undone it.
    virtual void endGroup() {}
    // Without groups nothing ever waits for a commit.
    virtual GroupState groupState() const { return {}; }
};

}  // namespace talvex::db
