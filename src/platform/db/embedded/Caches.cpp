#include "platform/db/embedded/Caches.h"

#include <algorithm>

#include "platform/db/embedded/Compiled.h"
#include "platform/db/embedded/Parser.h"

namespace talvex::db::embedded {

namespace {
// Statements are found by the shape of their first tokens (up to kBucketTokens; fewer when the
// parse looked at fewer): enough to reach the table of an INSERT INTO DBA.X (...) or of an
// IF NOT EXISTS (SELECT ... FROM DBA.X, so that the statements of a copier do not share one.
constexpr std::size_t kBucketTokens = 12;

std::size_t bucketOf(const Lexed& lexed, std::size_t at, std::size_t tokens) {
    const std::size_t last = at + tokens - 1;
    const std::size_t from = lexed.marks[at].shape;
    const std::size_t to = last + 1 < lexed.marks.size() ? lexed.marks[last + 1].shape : lexed.shape.size();
    return std::hash<std::string_view>{}(std::string_view(lexed.shape).substr(from, to - from)) * 31 + tokens;
}

std::size_t hashOf(const std::string& text) { return std::hash<std::string>{}(text); }
}  // namespace

std::shared_ptr<ParsedStatement> Caches::statement(const Lexed& lexed, std::size_t at, bool head) {
    const std::size_t left = lexed.marks.size() - at;  // the end of the text counts as a token
    const auto fits = [&](const std::shared_ptr<ParsedStatement>& p) { return p->head == head && parsesAt(*p, lexed, at); };
    for (std::size_t n = std::min(kBucketTokens, left); n > 0; --n)
        if (const auto* p = statements_.find(bucketOf(lexed, at, n), fits)) return *p;
    return nullptr;
}

void Caches::keep(const Lexed& lexed, std::size_t at, const std::shared_ptr<ParsedStatement>& parsed) {
    // A stored object keeps the text it was created from: another text of its shape holds other
    // literals, so it is parsed for each text (such statements are rare).
    const Stmt::Kind k = parsed->stmt->kind;
    if (k == Stmt::CreateRoutine || k == Stmt::CreateTrigger || k == Stmt::CreateView) return;
    statements_.put(bucketOf(lexed, at, std::min<std::size_t>(kBucketTokens, parsed->keyTokens)), parsed, parsed->bytes);
}

std::shared_ptr<Compiled> Caches::translation(const std::string& key, int version, const std::string& declared,
                                              const std::string& kinds) {
    const auto* found = translations_.find(hashOf(key), [&](const std::shared_ptr<Compiled>& c) {
        return c->shared && c->key == key && c->serves(version, declared, kinds);
    });
    return found ? *found : nullptr;
}

void Caches::keep(const std::shared_ptr<Compiled>& c) {
    translations_.put(hashOf(c->key), c, c->bytes);
    translations_.trim(budget_ / 4);
}

void Caches::recharge(const Compiled& c) {
    if (!c.key.empty()) translations_.recharge(hashOf(c.key), [&](const std::shared_ptr<Compiled>& e) { return e.get() == &c; }, c.bytes);
}

void Caches::forget(const Compiled& c) {
    if (!c.key.empty()) translations_.take(hashOf(c.key), [&](const std::shared_ptr<Compiled>& e) { return e.get() == &c; });
}

sqlite3_stmt* Caches::takeIdle(const Compiled& c, std::size_t& bytes) {
    auto idle = idle_.take(c.hash, [&](const Idle& st) { return c.sql == sqlite3_sql(st.get()); });
    if (!idle) return nullptr;
    bytes = idle->cost;
    return idle->value.release();
}

void Caches::giveIdle(const Compiled& c, sqlite3_stmt* st, std::size_t bytes) {
    sqlite3_reset(st);
    idle_.put(c.hash, Idle(st), bytes);
}

void Caches::trim() {
    idle_.trim(budget_ / 2);
    translations_.trim(budget_ / 4);
    // Past the budget, each gives way in turn by as much as the budget is exceeded.
    const auto within = [&](std::size_t charge) { return charge - std::min(charge, bytes() - std::min(bytes(), budget_)); };
    statements_.trim(within(statements_.charge()), 1, true);
    statements_.trim(std::max(budget_ / 4, within(statements_.charge())), 1);
    idle_.trim(within(idle_.charge()));
    translations_.trim(within(translations_.charge()));
    statements_.trim(within(statements_.charge()), 1);
}

void Caches::clear() {
    statements_.clear();
    translations_.clear();
    idle_.clear();
}

}  // namespace talvex::db::embedded
