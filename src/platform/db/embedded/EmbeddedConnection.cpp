/*
 * Adapts the Connection interface to an embedded Engine, which the connection owns from its
 * constructor to its destruction; each call is passed straight to the engine. Cache statistics and
 * scan counts are copied field by field into the connection's own structures, so callers never see
 * the engine's types. openEmbedded hands the result back as a plain Connection.
 */
#include "platform/db/embedded/EmbeddedConnection.h"

#include "platform/db/embedded/Engine.h"

namespace talvex::db {

EmbeddedConnection::EmbeddedConnection(const std::filesystem::path& dbFile, const std::string& user)
    : engine_(std::make_unique<embedded::Engine>(dbFile, user)) {}

// Defaulted here, where Engine is a complete type, because the unique_ptr's deleter needs its full
// definition.
EmbeddedConnection::~EmbeddedConnection() = default;

std::unique_ptr<ResultSet> EmbeddedConnection::execute(std::string_view sql, std::span<const Binding> bindings) {
    return engine_->execute(sql, bindings);
}

void EmbeddedConnection::begin() { engine_->begin(); }
void EmbeddedConnection::commit() { engine_->commit(); }
void EmbeddedConnection::rollback() { engine_->rollback(); }
bool EmbeddedConnection::inTransaction() const { return engine_->inTransaction(); }
const std::string& EmbeddedConnection::user() const { return engine_->user(); }
bool EmbeddedConnection::beginGroup(int texts, std::chrono::milliseconds every) {
    return engine_->beginGroup(texts, every);
}
void EmbeddedConnection::endGroup() { engine_->endGroup(); }
GroupState EmbeddedConnection::groupState() const { return engine_->groupState(); }
std::vector<std::string> EmbeddedConnection::takeMessages() { return engine_->takeMessages(); }
EmbeddedConnection::CacheStats EmbeddedConnection::cacheStats() const {
    const auto c = engine_->cacheStats();
    // The braced list follows CacheStats' field order (shapes, bytes, parses, statements,
    // prepares, translations, statementParses); reordering either side silently swaps counts.
    return {c.shapes, c.bytes, c.parses, c.statements, c.prepares, c.translations, c.statementParses};
}
void EmbeddedConnection::setCacheBudget(std::size_t bytes) { engine_->setCacheBudget(bytes); }
void EmbeddedConnection::watchScans(bool on) { engine_->watchScans(on); }
std::map<std::string, EmbeddedConnection::Scans> EmbeddedConnection::scans() const {
    std::map<std::string, Scans> out;
    // One entry per translated statement text, with the same four counts copied under that text as
    // key.
    for (const auto& [sql, n] : engine_->scans()) out[sql] = {n.executions, n.fullScanSteps, n.autoIndexRows, n.vmSteps};
    return out;
}

std::unique_ptr<Connection> openEmbedded(const std::filesystem::path& dbFile, const std::string& user) {
    return std::make_unique<EmbeddedConnection>(dbFile, user);
}

}  // namespace talvex::db
