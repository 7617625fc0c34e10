/*
 * Keeps every Database object in one list so queries can find the open one by DatabaseName, and
 * opens its connection through the embedded engine (a File, or an alias the data-source file
 * serves that way) or ODBC. It counts texts and transaction trips and writes them to the
 * TALVEX_VIAGENS file on close. It holds rows read ahead, keyed by text plus bound values and
 * handed out once as a stream. Close lets go of those rows and of the readers' results before
 * dropping the connection, and generation_ lets a CommitGroup tell that the connection was opened
 * again.
 */
#include "platform/db/Database.h"

#include <algorithm>
#include <optional>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "platform/db/Query.h"
#include "platform/db/embedded/EmbeddedConnection.h"
#include "platform/db/odbc/OdbcConnection.h"
#include "platform/odbcini/OdbcDataSources.h"
#include "platform/text/Ascii.h"

namespace talvex::db {

namespace {
std::vector<Database*>& instances() {
    // Each Database adds itself when made and leaves when destroyed; find() walks this list.
    static std::vector<Database*> all;
    return all;
}

DatabaseEnvironment& environment() {
    static DatabaseEnvironment env;
    return env;
}

bool sameText(std::string_view a, std::string_view b) { return text::sameAscii(a, b); }
}  // namespace

void SetDatabaseEnvironment(DatabaseEnvironment env) { environment() = std::move(env); }
const DatabaseEnvironment& GetDatabaseEnvironment() { return environment(); }

Database::Database(std::string name) : name_(std::move(name)) {
    instances().push_back(this);
    if (std::getenv("TALVEX_VIAGENS") && std::getenv("TALVEX_VIAGENS_FORMAS"))
        shapes_ = std::make_unique<std::map<std::string, unsigned long long>>();
}

// Example: "SELECT * FROM T1 WHERE ID = 42 AND NOME = 'D''A'" becomes "SELECT * FROM T1 WHERE ID =
// ? AND NOME = ?": a digit right after a letter, digit or underscore stays, and tabs and line ends
// become spaces.
std::string Database::ShapeOfText(std::string_view text) {
    std::string s;
    s.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c == '\'') {
            // A literal, its doubled apostrophes inside it.
            for (++i; i < text.size(); ++i)
                if (text[i] == '\'' && !(i + 1 < text.size() && text[i + 1] == '\'' && ++i)) break;
            // Steps past the closing apostrophe; an unclosed literal leaves i past the end, which
            // ends the outer loop too.
            ++i;
            s += '?';
        } else if (std::isdigit(static_cast<unsigned char>(c)) &&
                   (s.empty() || !(std::isalnum(static_cast<unsigned char>(s.back())) || s.back() == '_'))) {
            while (i < text.size() && (std::isdigit(static_cast<unsigned char>(text[i])) || text[i] == '.')) ++i;
            s += '?';
        } else {
            s += c == '\n' || c == '\r' || c == '\t' ? ' ' : c;
            ++i;
        }
    }
    return s;
}

namespace {
// The rows of a read-ahead answer, handed out as a stream.
class RowsReadAhead final : public ResultSet {
public:
    RowsReadAhead(std::shared_ptr<const std::vector<Column>> columns, PackedRows rows)
        : columns_(std::move(columns)), rows_(std::move(rows)) {}
    const std::vector<Column>& columns() const override { return *columns_; }
    bool next() override {
        // at_ starts at the largest size_t, so the first call wraps it to 0 and unpacks row 0.
        if (++at_ >= rows_.size()) return false;
        rows_.row(at_, row_);
        return true;
    }
    const Value& value(std::size_t column) const override { return row_[column]; }
    // With 3 rows: 3 before the first next, 2 on row 0, 0 on row 2 and after the end.
    std::optional<long long> rowsLeft() override {
        return static_cast<long long>(rows_.size() - std::min(rows_.size(), at_ + 1));
    }

private:
    std::shared_ptr<const std::vector<Column>> columns_;
    PackedRows rows_;
    std::vector<Value> row_;  // the current row, unpacked
    std::size_t at_ = static_cast<std::size_t>(-1);
};
}  // namespace

namespace {
// A text with its bound values as one key: each value by its type and its text.
std::string chaveLida(std::string_view text, std::span<const Binding> bindings) {
    // Type index and text per value, set off by NUL bytes, so an integer 1 and a text "1" give
    // different keys.
    std::string k(text);
    for (const Binding& b : bindings) {
        k += '\0';
        k += std::to_string(b.value.storage().index());
        k += ':';
        k += b.value.toText();
    }
    return k;
}
}  // namespace

void Database::readAhead(std::string_view text, std::span<const Binding> bindings,
                         std::shared_ptr<const std::vector<Column>> columns, PackedRows rows) {
    // A later read-ahead of the same key replaces the rows held.
    readAhead_.insert_or_assign(chaveLida(text, bindings), Antecipado{std::move(columns), std::move(rows)});
}

std::unique_ptr<ResultSet> Database::takeReadAhead(std::string_view text, std::span<const Binding> bindings) {
    const auto it = readAhead_.find(chaveLida(text, bindings));
    if (it == readAhead_.end()) return nullptr;
    auto r = std::make_unique<RowsReadAhead>(std::move(it->second.columns), std::move(it->second.rows));
    // Taken once: the next request for the same key finds nothing and goes to the server.
    readAhead_.erase(it);
    return r;
}

void Database::reportTrips() {
    const char* arquivo = std::getenv("TALVEX_VIAGENS");
    // Nothing is written without a file name or when nothing was sent since the last report.
    if (!arquivo || (textsSent_ == textsReported_ && transactionsSent_ == transactionsReported_)) return;
    if (std::FILE* f = std::fopen(arquivo, "a")) {
        std::fprintf(f, "%s\t%llu\t%llu\n", DatabaseName.c_str(), textsSent_ - textsReported_,
                     transactionsSent_ - transactionsReported_);
        if (shapes_)
            for (const auto& [forma, n] : *shapes_) std::fprintf(f, "forma\t%s\t%llu\t%s\n", DatabaseName.c_str(), n, forma.c_str());
        std::fclose(f);
    }
    // Marked reported even when the file could not be opened, so the next report holds only later
    // trips.
    textsReported_ = textsSent_;
    transactionsReported_ = transactionsSent_;
    if (shapes_) shapes_->clear();
}

Database::~Database() {
    Close();
    std::erase(instances(), this);
}

std::string Database::paramValue(std::string_view key) const {
    for (const auto& p : Params) {
        const auto eq = p.find('=');
        // Compares the key up to the first '='; the first matching line wins and its value may
        // hold '='.
        if (eq != std::string::npos && sameText(std::string_view(p).substr(0, eq), key)) return p.substr(eq + 1);
    }
    return {};
}

void Database::Open() {
    if (Connected()) return;
    if (DatabaseName.empty()) throw DbError("Nome do banco de dados não informado (" + name_ + ")");
    // Queries find their connection by this name: a second one would be served by the first.
    if (find(DatabaseName)) throw DbError("Nome de banco de dados duplicado: '" + DatabaseName + "'");
    const std::string user = paramValue("USER NAME");
    const auto& env = environment();
    // A File set wins over whatever the alias names.
    if (!File.empty()) {
        conn_ = openEmbedded(File, user.empty() ? "DBA" : user);
    } else if (const odbcini::OdbcDataSources sources = env.dataSourceFile.empty()
                                                            ? odbcini::OdbcDataSources()
                                                            : odbcini::OdbcDataSources(env.dataSourceFile);
               sources.servedByEmbeddedEngine(AliasName)) {
        // DatabaseName "VENDAS" is dataFolder/VENDAS.db.
        const auto file = env.dataFolder / (DatabaseName + ".db");
        // A missing file is a database that does not exist, not a new empty one.
        if (!std::filesystem::exists(file))
            throw DbError("Banco de dados " + DatabaseName + " não encontrado: o arquivo " + file.string() +
                          " não existe");
        conn_ = openEmbedded(file, user.empty() ? "DBA" : user);
    } else {
        conn_ = odbc::openOdbc(AliasName, DatabaseName, user, paramValue("PASSWORD"));
    }
    // An open again clears a lost state and bumps generation, so queries and commit groups of the
    // earlier connection can tell.
    broken_ = false;
    ++generation_;
}

void Database::Close() {
    if (conn_) reportTrips();
    readAhead_.clear();
    // A result reads through its connection: the rows go first.
    for (Query* q : std::exchange(readers_, {})) q->releaseResult();
    conn_.reset();
    broken_ = false;
}

Connection& Database::connection() {
    // A closed component is reported before a lost connection.
    if (!conn_) throw DbError("Banco de dados " + (DatabaseName.empty() ? name_ : DatabaseName) + " não está aberto");
    if (broken_) throw DbError("Conexão com o banco de dados " + DatabaseName + " perdida");
    return *conn_;
}

void Database::StartTransaction() {
    // Counted before the call, so a start that fails still counts as a trip.
    ++transactionsSent_;
    connection().begin();
}
void Database::Commit() {
    ++transactionsSent_;
    connection().commit();
}
void Database::Rollback() {
    ++transactionsSent_;
    connection().rollback();
}
bool Database::InTransaction() const { return conn_ && conn_->inTransaction(); }

GroupState Database::groupState() const {
    GroupState s = conn_ ? conn_->groupState() : GroupState{};
    // The count of opens is the component's, whatever the connection reports.
    s.generation = generation_;
    return s;
}

Database* Database::find(std::string_view name) {
    for (Database* d : instances())
        if (d->Connected() && sameText(d->DatabaseName, name)) return d;
    return nullptr;
}

void EmTransacao(Database& d, const std::function<void()>& passos) {
    // A failed start throws before the try: there is nothing to roll back.
    d.StartTransaction();
    try {
        passos();
        d.Commit();
    } catch (...) {
        try {
            d.Rollback();
        } catch (...) {
            // The steps' own error is the one to report.
        }
        throw;
    }
}

CommitGroup::CommitGroup(Database& d, int texts, std::chrono::milliseconds every) : d_(d) {
    if (!d_.Connected() || d_.InTransaction()) return;
    // False when the engine cannot or a group already runs; then this object ends nothing, leaving
    // the group to its opener.
    active_ = d_.connection().beginGroup(texts, every);
    generation_ = d_.generation();
}

void CommitGroup::end() {
    if (!active_) return;
    // Cleared first, so an endGroup that throws is not tried again by the destructor.
    active_ = false;
    // A connection opened again meanwhile never saw this group.
    if (d_.Connected() && d_.generation() == generation_) d_.connection().endGroup();
}

CommitGroup::~CommitGroup() {
    try {
        end();
    } catch (...) {
        // Left on the way of an error: that error is the one to report.
    }
}

}  // namespace talvex::db
