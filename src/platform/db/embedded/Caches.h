#pragma once
// What a connection keeps between texts, within one budget of bytes.
#include <sqlite3.h>

#include <cstddef>
#include <memory>
#include <string>

#include "platform/db/embedded/Lexer.h"
#include "platform/db/embedded/Parser.h"
#include "platform/db/embedded/Lru.h"

namespace talvex::db::embedded {

struct Compiled;

// The parsed statements, found by the shape of their first tokens; the translations of their
// statements, found by the statement's shape and the variables declared where it runs; and the idle
// prepared statements, found by their SQL, each taken for one execution and given back when it ends,
// so that every text whose statement translates to the same SQL runs one prepared statement (a
// copier's order batches have hundreds of layouts and a few dozen statements between them).
// The rule: the charge of the three together stays within the budget once a text has run, and a
// translation is charged once, where it is kept, however many statements hold it. The idle statements
// take at most half of the budget and the translations a quarter; past the budget the parsed
// statements met only once give way, then those in steady use down to a quarter of the budget, then
// the idle statements, the translations and the parsed statements again, each the least recently
// used first; the newest parsed statement stays.
class Caches {
public:
    static constexpr std::size_t kBudget = 4u << 20;

    Caches() = default;
    Caches(const Caches&) = delete;
    Caches& operator=(const Caches&) = delete;

    // The parse of the statement at token `at` (`head`: an IF and its condition only); nullptr when none.
    std::shared_ptr<ParsedStatement> statement(const Lexed& lexed, std::size_t at, bool head);
    void keep(const Lexed& lexed, std::size_t at, const std::shared_ptr<ParsedStatement>& parsed);

    // A shared translation of `key` that serves (Compiled::serves) a run of these; nullptr when none.
    std::shared_ptr<Compiled> translation(const std::string& key, int version, const std::string& declared,
                                          const std::string& kinds);
    // Charged under its key; found by other statements when it is shared.
    void keep(const std::shared_ptr<Compiled>& c);
    // Its memory changed.
    void recharge(const Compiled& c);
    // No statement holds it any longer.
    void forget(const Compiled& c);

    // An idle statement of c's SQL and its memory; nullptr when none.
    sqlite3_stmt* takeIdle(const Compiled& c, std::size_t& bytes);
    // `st`, prepared for c's SQL, reset and kept for its next execution.
    void giveIdle(const Compiled& c, sqlite3_stmt* st, std::size_t bytes);

    // Holds the rule.
    void trim();
    void setBudget(std::size_t bytes) {
        budget_ = bytes;
        trim();
    }
    std::size_t statements() const { return statements_.size(); }
    std::size_t bytes() const { return statements_.charge() + translations_.charge() + idle_.charge(); }
    void clear();

private:
    struct Finalize {
        void operator()(sqlite3_stmt* st) const { sqlite3_finalize(st); }
    };
    using Idle = std::unique_ptr<sqlite3_stmt, Finalize>;

    std::size_t budget_ = kBudget;
    Lru<std::size_t, std::shared_ptr<ParsedStatement>> statements_;
    Lru<std::size_t, std::shared_ptr<Compiled>> translations_;  // by the hash of their key
    Lru<std::size_t, Idle> idle_;                                // by the hash of their SQL
};

}  // namespace talvex::db::embedded
