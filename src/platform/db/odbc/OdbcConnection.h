#pragma once
// A connection to a database server through unixODBC, found by its data-source name.
#include <memory>
#include <string>
#include <string_view>

#include "platform/db/Connection.h"

namespace talvex::db::odbc {

struct OdbcHandles;  // environment and connection handles, shared with the open results

class OdbcConnection : public Connection {
public:
    // Connects to the data source `dsn` of the odbc.ini files; `database` (may be empty) is
    // passed as DatabaseName and overrides the one of the data source. Throws DbError with the
    // driver's text when the connection is refused.
    OdbcConnection(std::string dsn, std::string database, std::string user, std::string password);
    ~OdbcConnection() override;
    OdbcConnection(const OdbcConnection&) = delete;
    OdbcConnection& operator=(const OdbcConnection&) = delete;

    // Runs the text through SQLExecDirect. Bindings go to the `?` markers in their order; when
    // they are named, `:NAME` markers of the text that name one of them are turned into `?`
    // (the same name may occur several times). Runs in autocommit outside begin()..commit().
    std::unique_ptr<ResultSet> execute(std::string_view sql, std::span<const Binding> bindings = {}) override;

    void begin() override;
    void commit() override;
    // Outside a transaction it does nothing, so error paths may call it unconditionally.
    void rollback() override;
    bool inTransaction() const override { return inTransaction_; }
    const std::string& user() const override { return user_; }

    const std::string& dsn() const { return dsn_; }
    bool isOpen() const;
    // Open and not reported dead by the driver (a server gone away or a broken link); asks
    // the driver only, sends nothing to the server.
    bool isAlive() const;
    // Rolls back an open transaction and disconnects. Results still open fail on their next
    // read with a clear error instead of reading from a dead handle.
    void close();

private:
    std::shared_ptr<OdbcHandles> handles_;
    std::string dsn_;
    std::string user_;
    bool inTransaction_ = false;
};

std::unique_ptr<OdbcConnection> openOdbc(const std::string& dsn, const std::string& database, const std::string& user,
                                         const std::string& password);

// A driver's text of a number ("12.5", "-0.125", "1e-3") brought to `scale` decimals, rounding
// half away from zero: money read through a driver that hands out floats keeps its scale.
Decimal decimalFromText(std::string_view text, int scale);

// The connection text SQLDriverConnect receives: DSN, then SQL Anywhere's DatabaseName (a
// database running on the data source's server), UID and PWD, each only when given; values with
// ';', braces or blanks at the ends are enclosed in braces.
std::string odbcConnectionString(std::string_view dsn, std::string_view database, std::string_view user,
                                 std::string_view password);

}  // namespace talvex::db::odbc
