#pragma once
// The embedded engine's inner workings: one SQLite connection and the parts that run a text on it.
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/db/Connection.h"
#include "platform/db/embedded/Catalog.h"
#include "platform/db/embedded/Cell.h"
#include "platform/db/embedded/Ddl.h"
#include "platform/db/embedded/Functions.h"
#include "platform/db/embedded/Interpreter.h"
#include "platform/db/embedded/Lexer.h"
#include "platform/db/embedded/Options.h"
#include "platform/db/embedded/Routines.h"
#include "platform/db/embedded/Sqlite.h"
#include "platform/db/embedded/Statements.h"
#include "platform/db/embedded/Transactions.h"
#include "platform/db/embedded/Translator.h"

namespace talvex::db::embedded {

// Each part is given the parts below it when made; the SQL functions ask the engine (FunctionHost).
class Engine : private FunctionHost {
public:
    Engine(const std::filesystem::path& file, std::string user);
    ~Engine() override;
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // ---- texts, whole or not at all, and transactions
    std::unique_ptr<ResultSet> execute(std::string_view sql, std::span<const Binding> bindings);
    void begin() { transactions_.begin(); }
    void commit() { transactions_.commit(); }
    void rollback();
    bool inTransaction() const { return transactions_.inTransaction(); }
    bool beginGroup(int texts, std::chrono::milliseconds every) { return transactions_.beginGroup(texts, every); }
    void endGroup() { transactions_.endGroup(); }
    GroupState groupState() const { return transactions_.groupState(); }
    const std::string& user() const { return user_; }
    std::vector<std::string> takeMessages() { return interpreter_.takeMessages(); }

    // ---- what the connection keeps between texts and the work it saved
    void setCacheBudget(std::size_t bytes) { statements_.setCacheBudget(bytes); }
    Statements::CacheStats cacheStats() const { return statements_.cacheStats(); }
    void watchScans(bool on) { statements_.watchScans(on); }
    const std::map<std::string, Statements::Scans>& scans() const { return statements_.scans(); }

private:
    bool fireTriggers() const override { return options_.fireTriggers(); }
    bool strictLength() const override { return options_.strictLength(); }
    Cell callFunction(const std::string& name, std::vector<Cell> args) override {
        return interpreter_.callFunction(name, std::move(args));
    }

    // Declared in the order they are made, each on those before it; the connection is closed last.
    Sqlite sqlite_;
    std::string user_;
    Options options_;
    Transactions transactions_;
    Catalog catalog_;
    Routines routines_;
    Translator translator_;
    Statements statements_;
    Ddl ddl_;
    Interpreter interpreter_;
    // Each text is atomic: a savepoint around it.
    sqlite3_stmt* savepoint_ = nullptr;
    sqlite3_stmt* release_ = nullptr;
    sqlite3_stmt* rollbackTo_ = nullptr;
    // A text sent again as it was is not lexed again.
    std::string lastText_;
    Lexed lastLexed_;
};

}  // namespace talvex::db::embedded
