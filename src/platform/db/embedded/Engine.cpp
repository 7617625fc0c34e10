#include "platform/db/embedded/Engine.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

namespace talvex::db::embedded {

Compiled::~Compiled() {
    if (stmt) sqlite3_finalize(stmt);
}

namespace {
// Takes the list position `it` out of the index of `key`.
template <class Index, class Key, class It>
void unindex(Index& index, const Key& key, It it) {
    for (auto [a, b] = index.equal_range(key); a != b; ++a)
        if (a->second == it) {
            index.erase(a);
            return;
        }
}
}  // namespace

sqlite3_stmt* StatementPool::take(const std::string& sql, std::size_t hash, std::size_t& bytes) {
    for (auto [a, b] = byHash_.equal_range(hash); a != b; ++a) {
        const auto it = a->second;
        if (it->sql != sql) continue;
        byHash_.erase(a);
        sqlite3_stmt* st = it->st;
        bytes = it->bytes;
        bytes_ -= it->bytes;
        if (spare_.size() < 64) spare_.splice(spare_.begin(), idle_, it);
        else idle_.erase(it);
        return st;
    }
    return nullptr;
}

void StatementPool::give(const std::string& sql, std::size_t hash, sqlite3_stmt* st, std::size_t bytes) {
    sqlite3_reset(st);
    if (spare_.empty()) spare_.emplace_front();
    idle_.splice(idle_.begin(), spare_, spare_.begin());
    Idle& e = idle_.front();
    e.sql.assign(sql);
    e.hash = hash;
    e.st = st;
    e.bytes = bytes;
    byHash_.emplace(hash, idle_.begin());
    bytes_ += bytes;
}

void StatementPool::trim(std::size_t budget) {
    while (bytes_ > budget && !idle_.empty()) {
        const auto last = std::prev(idle_.end());
        unindex(byHash_, last->hash, last);
        sqlite3_finalize(last->st);
        bytes_ -= last->bytes;
        idle_.erase(last);
    }
}

const TableColumn* TableInfo::column(std::string_view n) const {
    for (const auto& c : columns)
        if (iequals(c.name, n)) return &c;
    return nullptr;
}

namespace {
// The text of the exception being handled.
std::string currentMessage() {
    try {
        throw;
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "erro desconhecido";
    }
}
}  // namespace

namespace {

const char* kBootstrap = R"SQL(
CREATE TABLE IF NOT EXISTS _sa_option(user_name TEXT NOT NULL COLLATE SA_NOCASE, option_name TEXT NOT NULL COLLATE SA_NOCASE,
  setting TEXT, PRIMARY KEY(user_name, option_name));
CREATE TABLE IF NOT EXISTS _sa_procedure(name TEXT PRIMARY KEY COLLATE SA_NOCASE, kind TEXT NOT NULL, source TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS _sa_domain(domain_id INTEGER PRIMARY KEY, domain_name TEXT NOT NULL);
INSERT OR IGNORE INTO _sa_domain VALUES (1,'smallint'),(2,'integer'),(3,'numeric'),(4,'float'),(5,'double'),(6,'date'),
  (7,'char'),(8,'long varchar'),(9,'varchar'),(10,'binary'),(11,'long binary'),(12,'varbinary'),(13,'timestamp'),
  (14,'time'),(19,'tinyint'),(20,'bigint'),(24,'bit'),(27,'decimal');
CREATE VIEW IF NOT EXISTS SYSTABLE AS
  SELECT s.rowid AS TABLE_ID, s.name COLLATE SA_NOCASE AS TABLE_NAME, 1 AS CREATOR,
         CASE s.type WHEN 'view' THEN 'VIEW' ELSE 'BASE' END AS TABLE_TYPE
  FROM sqlite_schema s
  WHERE s.type IN ('table','view') AND s.name NOT LIKE 'sqlite\_%' ESCAPE '\' AND s.name NOT LIKE '\_sa\_%' ESCAPE '\'
    AND s.name NOT IN ('SYSTABLE','SYSCOLUMN','SYSDOMAIN','SYSOBJECTS','SYSOPTIONS');
CREATE VIEW IF NOT EXISTS SYSCOLUMN AS
  SELECT t.TABLE_ID AS TABLE_ID, c.cid + 1 AS COLUMN_ID, c.name COLLATE SA_NOCASE AS COLUMN_NAME,
         CASE WHEN c.pk > 0 THEN 'Y' ELSE 'N' END AS PKEY, sa_domain(c.type) AS DOMAIN_ID,
         CASE WHEN c."notnull" THEN 'N' ELSE 'Y' END AS NULLS, sa_width(c.type) AS WIDTH, sa_scale(c.type) AS SCALE,
         c.dflt_value AS "DEFAULT"
  FROM SYSTABLE t JOIN pragma_table_info(t.TABLE_NAME) c;
CREATE VIEW IF NOT EXISTS SYSDOMAIN AS SELECT domain_id AS DOMAIN_ID, domain_name COLLATE SA_NOCASE AS DOMAIN_NAME FROM _sa_domain;
CREATE VIEW IF NOT EXISTS SYSOBJECTS AS
  SELECT TABLE_ID AS ID, TABLE_NAME AS NAME, CASE TABLE_TYPE WHEN 'VIEW' THEN 'V' ELSE 'U' END AS TYPE, 1 AS UID FROM SYSTABLE
  UNION ALL SELECT 100000 + rowid, name COLLATE SA_NOCASE, CASE kind WHEN 'FUNCTION' THEN 'FN' ELSE 'P' END, 1 FROM _sa_procedure
  UNION ALL SELECT 200000 + rowid, name COLLATE SA_NOCASE, 'TR', 1 FROM sqlite_schema
    WHERE type = 'trigger' AND name NOT LIKE '\_sa\_%' ESCAPE '\';
CREATE VIEW IF NOT EXISTS SYSOPTIONS AS
  SELECT user_name AS USER_NAME, option_name AS "OPTION", setting AS SETTING FROM _sa_option;
)SQL";

// The statement whose translations the engine makes, for the count of its memory.
struct Running {
    ParsedStatement*& slot;
    ParsedStatement* saved;
    Running(ParsedStatement*& s, ParsedStatement* now) : slot(s), saved(s) { slot = now; }
    ~Running() { slot = saved; }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;
};

struct StmtGuard {
    Engine& eng;
    Compiled& c;
    sqlite3_stmt* st;
    ~StmtGuard() { eng.releaseStatement(c, st); }
};

}  // namespace

// ---------------------------------------------------------------- results

class MaterialResult : public ResultSet {
public:
    explicit MaterialResult(MaterialRows rows) : rows_(std::move(rows)) {
        for (std::size_t i = 0; i < rows_.columns.size(); ++i) {
            SqlType& t = rows_.columns[i].type;
            if (t.type == FieldType::Unknown) {
                for (const auto& r : rows_.rows) {
                    const Cell& c = r[i];
                    if (c.k == Cell::Null) continue;
                    t.type = c.k == Cell::Int ? FieldType::Integer : c.k == Cell::Real ? FieldType::Decimal
                             : c.k == Cell::Blob ? FieldType::Binary : FieldType::Text;
                    if (c.k == Cell::Real) t.scale = -1;
                    break;
                }
                if (t.type == FieldType::Unknown) t.type = FieldType::Text;
            }
            Column col;
            col.name = rows_.columns[i].name;
            col.type = t.type;
            col.size = t.size;
            col.scale = std::max(0, t.scale);
            cols_.push_back(std::move(col));
        }
    }
    const std::vector<Column>& columns() const override { return cols_; }
    bool next() override {
        if (pos_ >= rows_.rows.size()) {
            row_.clear();
            return false;
        }
        auto& r = rows_.rows[pos_++];  // each row is read once
        row_.clear();
        for (std::size_t i = 0; i < r.size(); ++i) row_.push_back(valueFromCell(std::move(r[i]), rows_.columns[i].type));
        return true;
    }
    const Value& value(std::size_t column) const override {
        static const Value null;
        return column < row_.size() ? row_[column] : null;
    }

private:
    MaterialRows rows_;
    std::vector<Column> cols_;
    std::vector<Value> row_;
    std::size_t pos_ = 0;
};

class StreamingResult : public ResultSet {
public:
    StreamingResult(Engine& eng, std::shared_ptr<Compiled> c, sqlite3_stmt* st, std::vector<Cell> bound)
        : eng_(eng), c_(std::move(c)), st_(st), bound_(std::move(bound)) {
        int rc = sqlite3_step(st_);
        if (rc == SQLITE_ROW) {
            pending_ = true;
        } else if (rc != SQLITE_DONE) {
            std::string msg = sqlite3_errmsg(eng_.db());
            eng_.releaseStatement(*c_, st_);
            st_ = nullptr;
            throw DbError(msg);
        }
        std::string kinds;
        for (std::size_t i = 0; i < c_->columns.size(); ++i)
            if (c_->columns[i].type.type == FieldType::Unknown)
                kinds += static_cast<char>(pending_ ? sqlite3_column_type(st_, static_cast<int>(i)) : SQLITE_TEXT);
        if (!c_->resultShape || c_->resultShape->kinds != kinds) {
            auto shape = std::make_shared<Compiled::ResultShape>();
            shape->kinds = kinds;
            shape->types.reserve(c_->columns.size());
            shape->columns.reserve(c_->columns.size());
            std::size_t k = 0;
            for (const auto& col : c_->columns) {
                SqlType& t = shape->types.emplace_back(col.type);
                if (t.type == FieldType::Unknown) {
                    // a column of no declared type takes the type of what its first row holds
                    const int ct = static_cast<unsigned char>(kinds[k++]);
                    t.type = ct == SQLITE_INTEGER ? FieldType::Integer : ct == SQLITE_FLOAT ? FieldType::Decimal
                             : ct == SQLITE_BLOB ? FieldType::Binary : FieldType::Text;
                    if (ct == SQLITE_FLOAT) t.scale = -1;
                    if (ct == SQLITE_NULL) t.type = FieldType::Text;
                }
                shape->columns.push_back({col.name, t.type, t.size, std::max(0, t.scale)});
                shape->bytes += sizeof(SqlType) + sizeof(Column) + 2 * col.name.size() + t.name.size();
            }
            const long long grown = static_cast<long long>(shape->bytes) -
                                    (c_->resultShape ? static_cast<long long>(c_->resultShape->bytes) : 0);
            eng_.grow(*c_, grown);
            c_->resultShape = std::move(shape);
        }
        shape_ = c_->resultShape;
        if (!pending_) finish();
    }
    ~StreamingResult() override { finish(); }
    const std::vector<Column>& columns() const override { return shape_->columns; }
    bool next() override {
        if (!st_) {
            row_.clear();
            return false;
        }
        if (!pending_) {
            int rc = sqlite3_step(st_);
            if (rc != SQLITE_ROW) {
                std::string msg = rc == SQLITE_DONE ? std::string() : sqlite3_errmsg(eng_.db());
                finish();
                row_.clear();
                if (!msg.empty()) throw DbError(msg);
                return false;
            }
        }
        pending_ = false;
        ++number_;
        const std::vector<SqlType>& types = shape_->types;
        row_.resize(types.size());
        for (std::size_t i = 0; i < types.size(); ++i) {
            const SqlType& t = types[i];
            int col = static_cast<int>(i);
            if ((t.type == FieldType::Date || t.type == FieldType::DateTime || t.type == FieldType::Time) &&
                sqlite3_column_type(st_, col) == SQLITE_TEXT) {
                // read in place: no copy of the text on the way
                const char* p = reinterpret_cast<const char*>(sqlite3_column_text(st_, col));
                row_[i] = valueFromDateText(std::string_view(p, static_cast<std::size_t>(sqlite3_column_bytes(st_, col))), t);
                continue;
            }
            row_[i] = valueFromCell(columnCell(st_, col), t);
        }
        for (int i : c_->numberColumns) row_[static_cast<std::size_t>(i)] = Value(number_);
        return true;
    }
    const Value& value(std::size_t column) const override {
        static const Value null;
        return column < row_.size() ? row_[column] : null;
    }
    // The statement run again beside this one, with the same values: on one connection, while this
    // one is open, both read the same state of the database. Not when running it could write (a
    // routine of the database called from it).
    std::optional<long long> rowsLeft() override {
        if (!st_) return 0;
        if (!sqlite3_stmt_readonly(st_) || c_->sql.find("sa_udf") != std::string::npos) return std::nullopt;
        std::size_t bytes = 0;
        std::string erro;
        sqlite3_stmt* again = eng_.takeOrPrepare(*c_, bytes, erro);
        if (!again) throw DbError(erro);
        struct Devolve {
            Engine& eng;
            const Compiled& c;
            sqlite3_stmt* st;
            std::size_t bytes;
            ~Devolve() { eng.pool_.give(c.sql, c.hash, st, bytes); }
        } devolve{eng_, *c_, again, bytes};
        for (std::size_t i = 0; i < bound_.size(); ++i) bindCell(again, static_cast<int>(i + 1), bound_[i]);
        long long rows = 0;
        int rc;
        while ((rc = sqlite3_step(again)) == SQLITE_ROW) ++rows;
        if (rc != SQLITE_DONE) throw DbError(sqlite3_errmsg(eng_.db()));
        return rows - number_;
    }

private:
    void finish() {
        if (st_) eng_.releaseStatement(*c_, st_);
        st_ = nullptr;
    }
    Engine& eng_;
    std::shared_ptr<Compiled> c_;
    sqlite3_stmt* st_;
    std::vector<Cell> bound_;
    std::shared_ptr<const Compiled::ResultShape> shape_;
    std::vector<Value> row_;
    bool pending_ = false;
    std::int64_t number_ = 0;
};

// ---------------------------------------------------------------- engine

Engine::Engine(const std::filesystem::path& file, std::string user) : file_(file), user_(std::move(user)) {
    if (user_.empty()) user_ = "DBA";
    db_ = openDatabaseFile(file);
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    sqlite3_extended_result_codes(db_, 0);
    registerFunctions(db_, this);
    try {
        upgradeCollation(db_, file);
        exec("PRAGMA journal_mode=WAL");
        exec("PRAGMA synchronous=NORMAL");
        exec("PRAGMA foreign_keys=ON");
        exec("PRAGMA wal_autocheckpoint=8192");
        exec("PRAGMA recursive_triggers=OFF");
        beginImmediate();
        try {
            exec(kBootstrap);
            indexAutoincrements();
            exec("COMMIT");
        } catch (...) {
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
        storeKeptOptions();
        loadOptions();
        sqlite3_set_authorizer(db_, &Engine::authorize, this);
        sqlite3_prepare_v2(db_, "SAVEPOINT sa_text", -1, &savepoint_, nullptr);
        sqlite3_prepare_v2(db_, "RELEASE sa_text", -1, &release_, nullptr);
        sqlite3_prepare_v2(db_, "ROLLBACK TO sa_text", -1, &rollbackTo_, nullptr);
    } catch (...) {
        sqlite3_close_v2(db_);
        throw;
    }
}

sqlite3_stmt* Engine::own(const char* sql) {
    auto it = own_.find(sql);
    if (it != own_.end()) {
        sqlite3_reset(it->second);
        sqlite3_clear_bindings(it->second);
        return it->second;
    }
    sqlite3_stmt* st = nullptr;
    preparingOwn_ = true;
    int rc = sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr);
    preparingOwn_ = false;
    if (rc != SQLITE_OK) throw DbError(sqlite3_errmsg(db_));
    own_[sql] = st;
    return st;
}

// Allows everything; only notes a statement other than the engine's own that could change _sa_option.
int Engine::authorize(void* self, int action, const char* a, const char*, const char*, const char*) {
    auto* e = static_cast<Engine*>(self);
    if (e->preparingOwn_ || e->optionsWrittenElsewhere_) return SQLITE_OK;
    switch (action) {
        case SQLITE_INSERT:
        case SQLITE_UPDATE:
        case SQLITE_DELETE:
        case SQLITE_DROP_TABLE:
        case SQLITE_ALTER_TABLE:
            if (a && sqlite3_stricmp(a, "_sa_option") == 0) e->optionsWrittenElsewhere_ = true;
            break;
        case SQLITE_ATTACH:
        case SQLITE_DETACH:
            break;
        default: break;
    }
    return SQLITE_OK;
}

unsigned Engine::dataVersion() const {
    unsigned v = 0;
    sqlite3_file_control(db_, "main", SQLITE_FCNTL_DATA_VERSION, &v);
    return v;
}

void Engine::noteStoredVersion() {
    if (storedValid_) storedVersion_ = dataVersion();
}

Engine::~Engine() {
    for (auto& [sql, st] : own_) sqlite3_finalize(st);
    cache_.clear();
    lru_.clear();
    routines_.clear();
    shared_.clear();
    sharedLru_.clear();
    pool_.trim(0);
    sqlite3_finalize(savepoint_);
    sqlite3_finalize(release_);
    sqlite3_finalize(rollbackTo_);
    if (explicitTx_ && !txInGroup_) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    } else {
        if (txInGroup_) sqlite3_exec(db_, "ROLLBACK TO sa_tran; RELEASE sa_tran", nullptr, nullptr, nullptr);
        // Every text of an open group went through whole: it is kept.
        if (group_.open && sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) keepSwitchesOn();
    }
    sqlite3_close_v2(db_);
}

void Engine::exec(const std::string& sql) {
    char* err = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        std::string msg = err ? err : sqlite3_errmsg(db_);
        sqlite3_free(err);
        throw DbError(msg);
    }
}

void Engine::execOwn(const char* sql) {
    sqlite3_stmt* st = own(sql);
    const int rc = sqlite3_step(st);
    if (rc == SQLITE_DONE || rc == SQLITE_ROW) {
        sqlite3_reset(st);
        return;
    }
    std::string msg = sqlite3_errmsg(db_);
    sqlite3_reset(st);
    throw DbError(msg);
}

void Engine::execAt(const std::string& sql, Exec& ex, std::size_t pos) {
    char* err = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        std::string msg = err ? err : sqlite3_errmsg(db_);
        sqlite3_free(err);
        fail(ex, pos, msg);
    }
}

void Engine::fail(std::string_view sql, std::size_t pos, const std::string& what) const {
    if (sql.empty()) throw DbError(what);
    throw DbError(what + " (" + positionText(sql, pos) + ")");
}

void Engine::bumpCatalog() {
    ++catalogVersion_;
    routines_.clear();
    routineKinds_.clear();
}

void Engine::loadOptions() {
    sqlite3_stmt* st = own("SELECT setting FROM _sa_option WHERE option_name = 'FIRE_TRIGGERS' AND user_name IN (?1, 'PUBLIC') "
                           "ORDER BY CASE WHEN user_name = 'PUBLIC' THEN 1 ELSE 0 END LIMIT 1");
    sqlite3_bind_text(st, 1, user_.c_str(), -1, SQLITE_TRANSIENT);
    fireTriggers_ = true;
    if (sqlite3_step(st) == SQLITE_ROW) {
        const unsigned char* v = sqlite3_column_text(st, 0);
        fireTriggers_ = !(v && iequals(reinterpret_cast<const char*>(v), "OFF"));
    }
    sqlite3_reset(st);
    st = own("SELECT setting FROM _sa_option WHERE option_name = 'STRING_RTRUNCATION' AND user_name IN (?1, 'PUBLIC') "
             "ORDER BY CASE WHEN user_name = 'PUBLIC' THEN 1 ELSE 0 END LIMIT 1");
    sqlite3_bind_text(st, 1, user_.c_str(), -1, SQLITE_TRANSIENT);
    strictLength_ = true;
    if (sqlite3_step(st) == SQLITE_ROW) {
        const unsigned char* v = sqlite3_column_text(st, 0);
        strictLength_ = !(v && iequals(reinterpret_cast<const char*>(v), "OFF"));
    }
    sqlite3_reset(st);
}

const TableInfo* Engine::table(std::string_view name) {
    if (tablesVersion_ != catalogVersion_) {
        tables_.clear();
        tablesVersion_ = catalogVersion_;
    }
    std::string key = upper(name);
    auto it = tables_.find(key);
    if (it != tables_.end()) return it->second.get();
    std::shared_ptr<TableInfo> info;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db_, "SELECT name, type FROM sqlite_schema WHERE name = ?1 COLLATE SA_NOCASE AND type IN ('table','view')", -1,
                       &st, nullptr);
    sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(st) == SQLITE_ROW) {
        info = std::make_shared<TableInfo>();
        info->name = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        info->isView = std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 1))) == "view";
    }
    sqlite3_finalize(st);
    if (info) {
        std::string q = "PRAGMA table_info(" + quoteIdent(info->name) + ")";
        sqlite3_prepare_v2(db_, q.c_str(), -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW) {
            TableColumn c;
            c.name = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
            const unsigned char* t = sqlite3_column_text(st, 2);
            c.type = typeFromName(t ? reinterpret_cast<const char*>(t) : "");
            c.notNull = sqlite3_column_int(st, 3) != 0;
            c.pk = sqlite3_column_int(st, 5);
            info->columns.push_back(std::move(c));
        }
        sqlite3_finalize(st);
        q = "PRAGMA foreign_key_list(" + quoteIdent(info->name) + ")";
        sqlite3_prepare_v2(db_, q.c_str(), -1, &st, nullptr);
        int lastId = -1;
        while (sqlite3_step(st) == SQLITE_ROW) {
            int id = sqlite3_column_int(st, 0);
            if (id != lastId) {
                info->fks.emplace_back();
                info->fks.back().refTable = reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
                lastId = id;
            }
            const unsigned char* from = sqlite3_column_text(st, 3);
            const unsigned char* to = sqlite3_column_text(st, 4);
            info->fks.back().from.emplace_back(from ? reinterpret_cast<const char*>(from) : "");
            info->fks.back().to.emplace_back(to ? reinterpret_cast<const char*>(to) : "");
        }
        sqlite3_finalize(st);
    }
    // a missing table is asked for again next time: another connection may create it
    if (info) tables_[key] = info;
    return info.get();
}

bool Engine::routineExists(const std::string& name, bool function) {
    std::string key = upper(name);
    auto it = routineKinds_.find(key);
    int kind = 0;
    if (it != routineKinds_.end()) {
        kind = it->second;
    } else {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db_, "SELECT kind FROM _sa_procedure WHERE name = ?1", -1, &st, nullptr);
        sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(st) == SQLITE_ROW)
            kind = std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) == "FUNCTION" ? 2 : 1;
        sqlite3_finalize(st);
        if (kind) routineKinds_[key] = kind;
    }
    return function ? kind == 2 : kind != 0;
}

SqlType Engine::functionType(const std::string& name) {
    auto r = routine(name, true);
    return r ? r->returns : SqlType{};
}

std::shared_ptr<Routine> Engine::routine(const std::string& name, bool function) {
    std::string key = upper(name);
    auto it = routines_.find(key);
    if (it != routines_.end()) return it->second;
    if (!routineExists(key, function)) return nullptr;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db_, "SELECT source FROM _sa_procedure WHERE name = ?1", -1, &st, nullptr);
    sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
    std::string source;
    if (sqlite3_step(st) == SQLITE_ROW) source = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
    auto r = parseRoutine(source);
    routines_[key] = r;
    return r;
}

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
}  // namespace

std::shared_ptr<ParsedStatement> Engine::find(const Lexed& lexed, std::size_t at, bool head) {
    const std::size_t left = lexed.marks.size() - at;  // the end of the text counts as a token
    for (std::size_t n = std::min(kBucketTokens, left); n > 0; --n) {
        for (auto [a, b] = cache_.equal_range(bucketOf(lexed, at, n)); a != b; ++a) {
            const auto it = a->second;
            if (it->parsed->head != head || !parsesAt(*it->parsed, lexed, at)) continue;
            lru_.splice(lru_.begin(), lru_, it);
            ++it->parsed->uses;
            return it->parsed;
        }
    }
    return nullptr;
}

void Engine::keep(const Lexed& lexed, std::size_t at, const std::shared_ptr<ParsedStatement>& parsed) {
    ++statementParses_;
    // A stored object keeps the text it was created from: another text of its shape holds other
    // literals, so it is parsed for each text (such statements are rare).
    const Stmt::Kind k = parsed->stmt->kind;
    if (k == Stmt::CreateRoutine || k == Stmt::CreateTrigger || k == Stmt::CreateView) return;
    parsed->cached = true;
    cacheBytes_ += parsed->bytes;
    const std::size_t bucket = bucketOf(lexed, at, std::min<std::size_t>(kBucketTokens, parsed->keyTokens));
    lru_.push_front({parsed, bucket});
    cache_.emplace(bucket, lru_.begin());
}

std::shared_ptr<Program> Engine::program(std::string_view sql, const Lexed& lexed) {
    auto p = assemble(
        sql, lexed, [this](const Lexed& l, std::size_t at, bool head) { return find(l, at, head); },
        [this](const Lexed& l, std::size_t at, const std::shared_ptr<ParsedStatement>& parsed) { keep(l, at, parsed); });
    if (p->parsed) {
        ++parses_;
        evict();
    }
    return p;
}

void Engine::evict() {
    pool_.trim(cacheBudget_ / 2);
    trimShared(cacheBudget_ / 4);
    const auto total = [&] { return cacheBytes_ + pool_.bytes() + sharedBytes_; };
    const auto drop = [&](std::list<Kept>::iterator it) {
        unindex(cache_, it->bucket, it);
        cacheBytes_ -= it->parsed->bytes;
        it->parsed->cached = false;  // a text that holds it keeps it
        return lru_.erase(it);
    };
    // Statements met once go first, the oldest first; then statements in steady use down to a
    // quarter of the budget; then the idle statements and the shared translations give way; then the
    // statements again. The newest stays.
    for (auto it = lru_.end(); total() > cacheBudget_ && it != lru_.begin();) {
        --it;
        if (it == lru_.begin()) break;
        if (it->parsed->uses == 1) it = drop(it);
    }
    while (total() > cacheBudget_ && lru_.size() > 1 && cacheBytes_ > cacheBudget_ / 4) drop(std::prev(lru_.end()));
    if (total() > cacheBudget_) pool_.trim(pool_.bytes() - std::min(pool_.bytes(), total() - cacheBudget_));
    if (total() > cacheBudget_) trimShared(sharedBytes_ - std::min(sharedBytes_, total() - cacheBudget_));
    while (total() > cacheBudget_ && lru_.size() > 1) drop(std::prev(lru_.end()));
}

void Engine::grow(Compiled& c, long long delta) {
    c.bytes = static_cast<std::size_t>(static_cast<long long>(c.bytes) + delta);
    if (c.sharedKept) sharedBytes_ = static_cast<std::size_t>(static_cast<long long>(sharedBytes_) + delta);
    else if (!c.shared) countBytes(delta);
}

void Engine::countBytes(long long delta) {
    if (!running_) return;  // a routine's statements live with the routine
    running_->bytes = static_cast<std::size_t>(static_cast<long long>(running_->bytes) + delta);
    if (running_->cached) cacheBytes_ = static_cast<std::size_t>(static_cast<long long>(cacheBytes_) + delta);
}

void Engine::setCacheBudget(std::size_t bytes) {
    cacheBudget_ = bytes;
    evict();
}

Engine::CacheStats Engine::cacheStats() const {
    CacheStats c;
    c.shapes = lru_.size();
    c.bytes = cacheBytes_ + pool_.bytes() + sharedBytes_;
    c.parses = parses_;
    c.statementParses = statementParses_;
    c.prepares = prepares_;
    c.translations = translations_;
    for (sqlite3_stmt* st = sqlite3_next_stmt(db_, nullptr); st; st = sqlite3_next_stmt(db_, st)) ++c.statements;
    return c;
}

void Engine::releaseStatement(Compiled& c, sqlite3_stmt* st) {
    if (!st) return;
    if (watchScans_) {
        Scans& n = scans_[c.sql];
        ++n.executions;
        n.fullScanSteps += sqlite3_stmt_status(st, SQLITE_STMTSTATUS_FULLSCAN_STEP, 1);
        n.autoIndexRows += sqlite3_stmt_status(st, SQLITE_STMTSTATUS_AUTOINDEX, 1);
        n.vmSteps += sqlite3_stmt_status(st, SQLITE_STMTSTATUS_VM_STEP, 1);
    }
    if (st == c.stmt) {
        pool_.give(c.sql, c.hash, st, c.stmtBytes);
        c.stmt = nullptr;
        c.busy = false;
    } else {
        sqlite3_finalize(st);
    }
}

namespace {
// A NULL binding fits any translation: it converts to NULL whatever the place expects, so a row
// with a NULL where the last one had a value is not translated again.
bool sameBindingKinds(const std::string& cached, const std::string& now) {
    if (cached == now) return true;
    // An entry: the kind's letter, a decimal's scale, the name.
    auto nome = [](std::string_view e) {
        std::size_t k = 1;
        while (k < e.size() && e[k] >= '0' && e[k] <= '9') ++k;
        return e.substr(std::min(k, e.size()));
    };
    std::size_t i = 0, j = 0;
    while (i < cached.size() && j < now.size()) {
        const std::size_t ei = cached.find(',', i), ej = now.find(',', j);
        if (ei == std::string::npos || ej == std::string::npos) return false;
        const std::string_view a(cached.data() + i, ei - i), b(now.data() + j, ej - j);
        const bool nulo = !b.empty() && b[0] == 'a';  // the null alternative of a value
        if (a != b && !(nulo && nome(a) == nome(b))) return false;
        i = ei + 1;
        j = ej + 1;
    }
    return i == cached.size() && j == now.size();
}
}  // namespace

namespace {
// A translation's places of literals and "?" are relative to its statement's first ones: the same
// statement in another text takes them from there.
void relativize(std::vector<ParamSrc>& params, const Stmt& s) {
    for (ParamSrc& p : params) {
        if (p.kind == ParamSrc::Slot || p.kind == ParamSrc::AnyLiteral) p.index -= s.literalBase;
        else if (p.kind == ParamSrc::Native) p.index -= s.nativeBase;
        relativize(p.byKind, s);
    }
}
}  // namespace

std::string Engine::sharedKey(const Stmt& s, Exec& ex) const {
    std::string key = s.shapeKey;
    key += '\0';
    if (ex.frame) key += ex.frame->declarations();
    return key;
}

Variable& Frame::declare(const std::string& name, Variable v) {
    changed_ = true;
    return vars[name] = std::move(v);
}

const std::string& Frame::declarations() const {
    if (!changed_) return declarations_;
    changed_ = false;
    std::vector<std::pair<std::string_view, std::string_view>> declared;
    for (const auto& [nome, v] : vars)
        if (!nome.starts_with("@@") && nome != "SQLCODE" && nome != "SQLSTATE") declared.emplace_back(nome, v.type.name);
    std::sort(declared.begin(), declared.end());
    declarations_.clear();
    for (const auto& [nome, tipo] : declared) ((declarations_ += nome) += ' ') += tipo, declarations_ += ',';
    return declarations_;
}

void Engine::trimShared(std::size_t budget) {
    while (sharedBytes_ > budget && !sharedLru_.empty()) {
        const auto last = std::prev(sharedLru_.end());
        unindex(shared_, last->key, last);
        sharedBytes_ -= last->compiled->bytes;
        last->compiled->sharedKept = false;
        sharedLru_.erase(last);  // a text that holds it keeps it
    }
}

std::shared_ptr<Compiled> Engine::compiled(const Stmt& s, Exec& ex) {
    // A statement still being read (an open cursor, a result, a recursive call) keeps its holder;
    // the new translation goes into a fresh one.
    // a native binding's type decides the translation (a number compared with a text converts the text);
    // a statement of a text bound by position needs only its own bindings' types
    const bool partilha = !s.shapeKey.empty() && ex.positional;
    std::string& kinds = kinds_;  // one buffer: a copier's row batch binds tens of values per row
    kinds.clear();
    std::span<const Binding> proprias = ex.bindings;
    if (partilha) {
        const std::size_t de = std::min(static_cast<std::size_t>(s.nativeBase + ex.nativeShift), proprias.size());
        proprias = proprias.subspan(de, std::min(static_cast<std::size_t>(s.nativeCount), proprias.size() - de));
    }
    for (const auto& b : proprias) {
        kinds += static_cast<char>('a' + b.value.storage().index());
        if (b.value.is<Decimal>()) kinds += std::to_string(b.value.get<Decimal>().scale);
        kinds += b.name;
        kinds += ',';
    }
    static const std::string kNone;
    const std::string& declared = ex.frame ? ex.frame->declarations() : kNone;
    const auto serve = [&](const Compiled& c) {
        return c.version == catalogVersion_ && !c.busy && c.declared == declared && sameBindingKinds(c.bindingKinds, kinds);
    };
    if (s.compiled && serve(*s.compiled)) return s.compiled;
    const auto programBytes = [](const std::shared_ptr<Compiled>& c) {
        return c && !c->shared ? static_cast<long long>(c->bytes) : 0LL;
    };
    std::string key;
    if (partilha) {
        key = sharedKey(s, ex);
        for (auto [a, b] = shared_.equal_range(key); a != b; ++a)
            if (serve(*a->second->compiled)) {
                sharedLru_.splice(sharedLru_.begin(), sharedLru_, a->second);
                countBytes(-programBytes(s.compiled));
                s.compiled = a->second->compiled;
                return s.compiled;
            }
    }
    auto c = std::make_shared<Compiled>();
    translate(*this, s, ex, *c);
    ++translations_;
    relativize(c->params, s);
    c->hash = std::hash<std::string>{}(c->sql);
    c->version = catalogVersion_;
    c->bindingKinds = kinds;
    c->declared = declared;
    c->bytes = sizeof(Compiled) + c->sql.size() + c->bindingKinds.size() + c->declared.size();
    for (const auto& p : c->params) c->bytes += sizeof(ParamSrc) * (1 + p.byKind.size()) + p.name.size() + p.column.size();
    if (partilha) {
        c->shared = c->sharedKept = true;
        c->bytes += key.size();
        sharedLru_.push_front({key, c});
        shared_.emplace(std::move(key), sharedLru_.begin());
        sharedBytes_ += c->bytes;
        trimShared(cacheBudget_ / 4);
    }
    countBytes(programBytes(c) - programBytes(s.compiled));
    s.compiled = c;
    return s.compiled;
}

sqlite3_stmt* Engine::takeOrPrepare(const Compiled& c, std::size_t& bytes, std::string& error) {
    if (sqlite3_stmt* idle = pool_.take(c.sql, c.hash, bytes)) return idle;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v3(db_, c.sql.c_str(), static_cast<int>(c.sql.size()), SQLITE_PREPARE_PERSISTENT, &st, nullptr) !=
        SQLITE_OK) {
        error = sqlite3_errmsg(db_);
        sqlite3_finalize(st);
        return nullptr;
    }
    bytes = static_cast<std::size_t>(sqlite3_stmt_status(st, SQLITE_STMTSTATUS_MEMUSED, 0));
    ++prepares_;
    return st;
}

sqlite3_stmt* Engine::acquire(Compiled& c, Exec& ex, const Stmt& s) {
    if (!c.busy) {
        std::string erro;
        c.stmt = takeOrPrepare(c, c.stmtBytes, erro);
        if (!c.stmt) fail(ex, s.pos, erro);
        c.busy = true;
        return c.stmt;
    }
    // the same statement read further up (a cursor, a result, a recursive call): one of its own
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, c.sql.c_str(), static_cast<int>(c.sql.size()), &st, nullptr) != SQLITE_OK) fail(ex, s.pos, sqlite3_errmsg(db_));
    ++prepares_;
    return st;
}

Variable* Engine::findVar(Exec& ex, const std::string& name) {
    if (!ex.frame) return nullptr;
    auto it = ex.frame->vars.find(name);
    if (it != ex.frame->vars.end()) return &it->second;
    if (name.starts_with("@@") || name == "SQLCODE" || name == "SQLSTATE") {
        static const SqlType kInteger = typeFromName("INTEGER"), kState = typeFromName("CHAR(5)");
        Variable v;
        v.type = name == "SQLSTATE" ? kState : kInteger;
        v.value = name == "SQLSTATE" ? Cell::text("00000") : Cell::integer(0);
        return &ex.frame->vars.emplace(name, std::move(v)).first->second;
    }
    return nullptr;
}

const ParamSrc* slotSource(const ParamSrc& p, const Literal& l) {
    if (l.isNull) return nullptr;
    return &p.byKind[l.isString ? 0 : l.text.front() == '-' ? 2 : 1];
}

Cell Engine::paramValue(const ParamSrc& p, Exec& ex, const Stmt& s) {
    Cell v;
    switch (p.kind) {
        case ParamSrc::AnyLiteral: {
            const ParamSrc* q = slotSource(p, ex.literal(s.literalBase + p.index));
            return q ? paramValue(*q, ex, s) : Cell::null();
        }
        case ParamSrc::Slot: v = slotCell(ex.literal(s.literalBase + p.index), p); break;
        case ParamSrc::Variable: {
            Variable* var = findVar(ex, p.name);
            if (!var) fail(ex, s.pos, "Variable '" + p.name + "' not found");
            if (p.conv == Conv::None) return var->value;
            v = var->value;
            break;
        }
        case ParamSrc::Native: {
            const int index = s.nativeBase + p.index + ex.nativeShift;
            if (ex.positional) {
                if (static_cast<std::size_t>(index) < ex.bindings.size()) v = nativeCell(ex.bindings[static_cast<std::size_t>(index)].value, p);
                break;
            }
            int k = 0;
            for (const auto& b : ex.bindings) {
                if (!b.name.empty()) continue;
                if (k++ == index) {
                    v = nativeCell(b.value, p);
                    break;
                }
            }
            break;
        }
        case ParamSrc::NativeNamed:
            for (const auto& b : ex.bindings)
                if (iequals(b.name, p.name)) v = nativeCell(b.value, p);
            break;
        case ParamSrc::Constant: return p.constant;
    }
    if (p.conv == Conv::None) return v;
    try {
        return convert(std::move(v), p.conv, p.scale, p.size, strictLength_);
    } catch (const DbError& e) {
        fail(ex, s.pos, std::string(e.what()) + (p.column.empty() ? "" : " for column '" + p.column + "'"));
    }
}

void Engine::bind(Compiled& c, sqlite3_stmt* st, Exec& ex, const Stmt& s, std::vector<Cell>* kept) {
    int i = 1;
    const auto bindKept = [&](Cell v) {
        bindCell(st, i++, v);
        kept->push_back(std::move(v));
    };
    for (const auto& source : c.params) {
        const ParamSrc* q = &source;
        if (source.kind == ParamSrc::AnyLiteral) {
            q = slotSource(source, ex.literal(s.literalBase + source.index));
            if (!q) {
                if (kept) bindKept(Cell::null());
                else sqlite3_bind_null(st, i++);
                continue;
            }
        }
        const ParamSrc& p = *q;
        if (p.kind == ParamSrc::Slot && (p.conv == Conv::None || p.conv == Conv::StoredText)) {
            const Literal& l = ex.literal(s.literalBase + p.index);
            // a text that fits (counted in bytes, never fewer than characters) needs no conversion
            if (l.isString && (p.conv == Conv::None || l.text.size() <= static_cast<std::size_t>(p.size))) {
                if (kept) bindKept(Cell::text(std::string(l.text)));
                else sqlite3_bind_text(st, i++, l.text.data(), static_cast<int>(l.text.size()), SQLITE_STATIC);
                continue;
            }
        }
        if (kept) bindKept(paramValue(p, ex, s));
        else bindCell(st, i++, paramValue(p, ex, s));
    }
}

std::string Engine::sqliteError(const std::string& raw, Exec& ex, const Stmt& s) {
    std::string msg = raw;
    auto tableOfCols = [](const std::string& cols) { return cols.substr(0, cols.find('.')); };
    if (raw.starts_with("UNIQUE constraint failed: ")) {
        std::string cols = raw.substr(26);
        std::string t = tableOfCols(cols);
        bool isPk = false;
        if (const TableInfo* info = table(t)) {
            std::size_t pkCount = 0, listed = 0;
            for (const auto& c : info->columns)
                if (c.pk) {
                    ++pkCount;
                    if (cols.find(t + "." + c.name) != std::string::npos) ++listed;
                }
            isPk = pkCount > 0 && pkCount == listed;
        }
        msg = isPk ? "Primary key for table '" + t + "' is not unique" : "Index in table '" + t + "' would not be unique (" + cols + ")";
    } else if (raw.starts_with("NOT NULL constraint failed: ")) {
        std::string col = raw.substr(28);
        auto dot = col.find('.');
        msg = "Column '" + col.substr(dot + 1) + "' in table '" + col.substr(0, dot) + "' cannot be NULL";
    } else if (raw.starts_with("FOREIGN KEY constraint failed")) {
        msg = "Foreign key constraint violated";
        if (!s.name.empty()) msg += " on table '" + s.name + "'";
    }
    return msg + " (" + positionText(ex.sql, ex.at(s.pos)) + ")";
}

bool Engine::stepRow(sqlite3_stmt* st, Exec& ex, const Stmt& s) {
    int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    std::string raw = sqlite3_errmsg(db_);
    throw DbError(sqliteError(raw, ex, s));
}

bool Engine::simpleValue(const Expr& e, Exec& ex, Cell& out) {
    switch (e.kind) {
        case Expr::Lit: out = cellFromLiteral(ex.literal(e.slot)); return true;
        case Expr::Null: out = Cell::null(); return true;
        case Expr::Var: {
            Variable* v = findVar(ex, e.op);
            if (!v) return false;
            out = v->value;
            return true;
        }
        case Expr::Unary:
            if (e.op == "-" && e.args[0]->kind == Expr::Lit && !e.args[0]->isString) {
                out = cellFromLiteral(ex.literal(e.args[0]->slot));
                if (out.k == Cell::Int) out.i = -out.i;
                else if (out.k == Cell::Real) out.r = -out.r;
                return true;
            }
            return false;
        default: return false;
    }
}

std::vector<Cell> Engine::evalList(const Stmt& s, Exec& ex) {
    auto hold = compiled(s, ex);
    Compiled& c = *hold;
    sqlite3_stmt* st = acquire(c, ex, s);
    StmtGuard g{*this, c, st};
    bind(c, st, ex, s);
    std::vector<Cell> out;
    if (stepRow(st, ex, s)) {
        int n = sqlite3_column_count(st);
        for (int i = 0; i < n; ++i) out.push_back(columnCell(st, i));
    }
    return out;
}

Cell Engine::evalExpr(const Stmt& s, Exec& ex) {
    const Expr* e = s.expr ? s.expr.get() : s.cond.get();
    Cell v;
    if (e && s.kind != Stmt::If && s.kind != Stmt::While && simpleValue(*e, ex, v)) return v;
    auto list = evalList(s, ex);
    return list.empty() ? Cell::null() : list.front();
}

void Engine::assign(Exec& ex, const std::string& var, const Cell& v, const Stmt& s) {
    Variable* target = findVar(ex, var);
    if (!target) fail(ex, s.pos, "Variable '" + var + "' not found");
    try {
        const SqlType& t = target->type;
        target->value = convert(v, convFor(t), t.type == FieldType::Decimal ? t.scale : -1, t.isText() ? t.size : 0);
    } catch (const DbError& e) {
        fail(ex, s.pos, e.what());
    }
}

// ---------------------------------------------------------------- running

std::unique_ptr<ResultSet> Engine::execute(std::string_view sql, std::span<const Binding> bindings) {
    // A text sent again as it was (a copier's row batch, its values bound) is not lexed again.
    if (sql != lastText_) {
        lastText_.assign(sql);
        try {
            lex(lastText_, false, lastLexed_);
        } catch (...) {
            // the same text sent again fails again, never running the lexing of the text before it
            lastText_.clear();
            lastLexed_ = lex({}, false);
            throw;
        }
    }
    const Lexed& lexed = lastLexed_;
    auto prog = program(lastText_, lexed);
    // what this text prepared counts from its next use on
    struct Evict {
        Engine& e;
        ~Evict() { e.evict(); }
    } evictAfter{*this};
    Frame frame;
    std::optional<MaterialRows> result;
    Exec ex;
    ex.sql = sql;
    ex.literals = &lexed.literals;
    ex.bindings = bindings;
    ex.positional = std::all_of(bindings.begin(), bindings.end(), [](const Binding& b) { return b.name.empty(); });
    ex.frame = &frame;
    ex.result = &result;

    if (prog->statements.empty()) return nullptr;
    if (prog->statements.size() == 1 && prog->statements.front().kind == Placed::Statement) {
        const Placed& only = prog->statements.front();
        const Stmt& s = *only.stmt;
        const Running running(running_, only.parsed.get());
        ex.literalShift = only.literalShift;
        ex.nativeShift = only.nativeShift;
        ex.posShift = only.posShift;
        switch (s.kind) {
            case Stmt::BeginTran: begin(); return nullptr;
            case Stmt::Commit: commit(); return nullptr;
            case Stmt::Rollback: rollback(); return nullptr;
            case Stmt::Select: {
                auto hold = compiled(s, ex);
                Compiled& c = *hold;
                if (c.assignVars.empty()) {
                    sqlite3_stmt* st = acquire(c, ex, s);
                    std::vector<Cell> bound;
                    try {
                        bound.reserve(c.params.size());
                        bind(c, st, ex, s, &bound);
                    } catch (...) {
                        releaseStatement(c, st);
                        throw;
                    }
                    try {
                        return std::make_unique<StreamingResult>(*this, hold, st, std::move(bound));
                    } catch (const DbError& e) {
                        throw DbError(std::string(e.what()) + " (" + positionText(sql, ex.at(s.pos)) + ")");
                    }
                }
                break;
            }
            default: break;
        }
    }
    const bool own = openTextTransaction();
    const std::size_t written = written_.size();
    sqlite3_step(savepoint_);
    sqlite3_reset(savepoint_);
    try {
        run(prog->statements, ex);
        flushOptions();
    } catch (...) {
        pendingOptions_.clear();
        written_.resize(written);
        storedValid_ = false;
        sqlite3_step(rollbackTo_);
        sqlite3_reset(rollbackTo_);
        sqlite3_step(release_);
        sqlite3_reset(release_);
        endTextTransaction(own, false);
        loadOptions();
        bumpCatalog();  // a rolled back DDL leaves the catalogue as it was
        checkTransactionAlive(currentMessage());
        throw;
    }
    if (sqlite3_step(release_) != SQLITE_DONE) {
        std::string msg = sqlite3_errmsg(db_);
        sqlite3_reset(release_);
        written_.resize(written);
        storedValid_ = false;
        endTextTransaction(own, false);
        checkTransactionAlive(msg);
        throw DbError(msg);
    }
    sqlite3_reset(release_);
    endTextTransaction(own, true);
    noteStoredVersion();
    if (result) return std::make_unique<MaterialResult>(std::move(*result));
    return nullptr;
}

// A switch of FIRE_TRIGGERS back on that was lost with its transaction (a full disk, an I/O error)
// would leave the triggers off for good: it is kept in a file beside the database and stored at the
// next opening.
void Engine::keepSwitchesOn() {
    std::string kept;
    for (const auto& w : written_)
        if (w.name == "FIRE_TRIGGERS" && iequals(w.value, "ON")) kept += w.user + '\t' + w.name + '\t' + w.value + '\n';
    written_.clear();
    if (kept.empty()) return;
    const std::string arquivo = file_.string() + "-options";
    const int fd = ::open(arquivo.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (fd < 0) return;
    [[maybe_unused]] const auto n = ::write(fd, kept.data(), kept.size());
    ::close(fd);
}

void Engine::storeKeptOptions() {
    const std::filesystem::path arquivo = file_.string() + "-options";
    std::ifstream in(arquivo);
    if (!in) return;
    std::vector<PendingOption> kept;
    for (std::string linha; std::getline(in, linha);) {
        const auto a = linha.find('\t'), b = linha.find('\t', a == std::string::npos ? a : a + 1);
        if (b != std::string::npos) kept.push_back({linha.substr(0, a), linha.substr(a + 1, b - a - 1), linha.substr(b + 1)});
    }
    in.close();
    try {
        beginImmediate();
        for (const auto& k : kept) {
            sqlite3_stmt* st = own("INSERT OR REPLACE INTO _sa_option(user_name, option_name, setting) VALUES (?1, ?2, ?3)");
            sqlite3_bind_text(st, 1, k.user.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 2, k.name.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 3, k.value.c_str(), -1, SQLITE_TRANSIENT);
            const int rc = sqlite3_step(st);
            sqlite3_reset(st);
            if (rc != SQLITE_DONE) throw DbError(sqlite3_errmsg(db_));
        }
        exec("COMMIT");
        std::error_code ec;
        std::filesystem::remove(arquivo, ec);
    } catch (const DbError&) {
        // still no room: kept for the next opening
        if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
}

void Engine::beginImmediate() {
    char* err = nullptr;
    const int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, &err);
    if (rc == SQLITE_OK) return;
    std::string msg = err ? err : sqlite3_errmsg(db_);
    sqlite3_free(err);
    if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
        msg = "O banco de dados " + file_.filename().string() + " continua bloqueado por outro processo depois de " +
              std::to_string(kBusyTimeoutMs / 1000) + " s de espera (" + msg + ")";
    throw DbError(msg);
}

void Engine::reportGroupLoss() {
    if (!groupLost_.empty()) throw TransactionLost(std::exchange(groupLost_, {}));
}

bool Engine::openTextTransaction() {
    if (explicitTx_) return false;
    reportGroupLoss();
    if (!group_.active) {
        beginImmediate();
        return true;
    }
    if (!group_.open) {
        beginImmediate();
        group_.open = true;
        group_.done = 0;
        group_.opened = std::chrono::steady_clock::now();
    }
    return false;
}

void Engine::endTextTransaction(bool own, bool ok) {
    if (own) {
        if (ok) {
            try {
                execOwn("COMMIT");
                written_.clear();
            } catch (...) {
                if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
                keepSwitchesOn();
                throw;
            }
        } else if (!sqlite3_get_autocommit(db_)) {
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        }
        return;
    }
    // inside an explicit transaction the texts count as one, when it ends
    if (!ok || !group_.open || explicitTx_) return;
    groupTextDone();
}

void Engine::groupTextDone() {
    if (!group_.active || ++group_.done >= group_.texts || std::chrono::steady_clock::now() - group_.opened >= group_.every)
        commitGroup();
}

void Engine::commitGroup() {
    if (!group_.open) return;
    group_.open = false;
    const bool known = std::exchange(storedValid_, false);
    try {
        execOwn("COMMIT");
        written_.clear();
    } catch (const DbError& e) {
        if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        ++groupLosses_;
        keepSwitchesOn();
        throw TransactionLost(std::string("A transação em grupo não pôde ser gravada e foi desfeita: ") + e.what());
    }
    ++groupCommits_;
    storedValid_ = known;
    noteStoredVersion();
}

void Engine::checkTransactionAlive(const std::string& what) {
    if (!sqlite3_get_autocommit(db_)) return;
    keepSwitchesOn();
    if (txInGroup_) {
        explicitTx_ = txInGroup_ = false;
        group_.open = false;
        ++groupLosses_;
        throw TransactionLost("O banco de dados desfez a transação em grupo: " + what);
    }
    if (group_.open && !explicitTx_) {
        group_.open = false;
        ++groupLosses_;
        throw TransactionLost("O banco de dados desfez a transação em grupo: " + what);
    }
    if (explicitTx_) {
        explicitTx_ = false;
        throw TransactionLost("O banco de dados desfez a transação: " + what);
    }
}

bool Engine::beginGroup(int texts, std::chrono::milliseconds every) {
    if (group_.active) return false;  // a copy inside another keeps the outer one's group
    group_.active = true;
    group_.texts = texts > 0 ? texts : 1;
    group_.every = every;
    return true;
}

void Engine::endGroup() {
    if (!group_.active) return;
    group_.active = false;
    if (!explicitTx_) commitGroup();
    reportGroupLoss();
}

void Engine::begin() {
    if (explicitTx_) throw DbError("A transaction is already open");
    txWritten_ = written_.size();
    if (group_.active) {
        // A savepoint of the group's transaction: the group goes on, uncommitted.
        openTextTransaction();
        execOwn("SAVEPOINT sa_tran");
        explicitTx_ = txInGroup_ = true;
        return;
    }
    beginImmediate();
    explicitTx_ = true;
}

void Engine::commit() {
    if (!explicitTx_) return;
    // The settings known stay true once the commit has happened: a copier commits every batch.
    const bool known = std::exchange(storedValid_, false);
    if (txInGroup_) {
        // Its texts become the group's: committed with it, as one text of it.
        if (sqlite3_get_autocommit(db_)) checkTransactionAlive("COMMIT");
        execOwn("RELEASE sa_tran");
        explicitTx_ = txInGroup_ = false;
        storedValid_ = known;
        groupTextDone();
        return;
    }
    try {
        execOwn("COMMIT");
        written_.clear();
    } catch (const DbError& e) {
        if (!sqlite3_get_autocommit(db_)) throw;  // still open: the caller may roll back
        explicitTx_ = false;
        keepSwitchesOn();
        throw TransactionLost(std::string("O banco de dados desfez a transação: ") + e.what());
    }
    explicitTx_ = false;
    storedValid_ = known;
    noteStoredVersion();
}

void Engine::rollback() {
    if (!explicitTx_) return;
    storedValid_ = false;
    explicitTx_ = false;
    written_.resize(std::min(txWritten_, written_.size()));
    if (txInGroup_) {
        txInGroup_ = false;
        if (sqlite3_get_autocommit(db_)) {
            group_.open = false;  // lost with the group's transaction, which the failing text reported
        } else {
            exec("ROLLBACK TO sa_tran; RELEASE sa_tran");
            // What the group held before the transaction is whole: kept now, as a failure point. A
            // rollback is mostly called on the way out of an error and its errors ignored: a loss
            // here is told by the group's next text or its end.
            try {
                commitGroup();
            } catch (const TransactionLost& e) {
                groupLost_ = e.what();
            }
        }
    } else if (!sqlite3_get_autocommit(db_)) {
        exec("ROLLBACK");
    }
    loadOptions();
    bumpCatalog();
}

Engine::Flow Engine::run(const std::vector<StmtP>& stmts, Exec& ex) {
    for (const auto& s : stmts) {
        Flow f = runOne(*s, ex);
        if (f != Flow::Normal) return f;
    }
    return Flow::Normal;
}

Engine::Flow Engine::run(const std::vector<Placed>& stmts, Exec& ex) {
    for (const Placed& p : stmts) {
        Flow f = Flow::Normal;
        if (p.kind == Placed::Block) {
            f = run(p.body, ex);
        } else {
            bool yes = false;
            {
                const Running running(running_, p.parsed.get());
                ex.literalShift = p.literalShift;
                ex.nativeShift = p.nativeShift;
                ex.posShift = p.posShift;
                if (p.kind == Placed::Statement) f = runOne(*p.stmt, ex);
                else yes = holds(*p.stmt, ex);
            }
            if (p.kind == Placed::If) f = run(yes ? p.body : p.elseBody, ex);
        }
        if (f != Flow::Normal) return f;
    }
    return Flow::Normal;
}

bool Engine::holds(const Stmt& s, Exec& ex) {
    Cell c = evalExpr(s, ex);
    return c.k == Cell::Int ? c.i != 0 : c.k == Cell::Real ? c.r != 0 : false;
}

Engine::Flow Engine::runOne(const Stmt& s, Exec& ex) {
    switch (s.kind) {
        case Stmt::Block: return run(s.body, ex);
        case Stmt::If: return run(holds(s, ex) ? s.body : s.elseBody, ex);
        case Stmt::While:
        case Stmt::Loop: {
            int guard = 0;
            while (true) {
                if (s.kind == Stmt::While) {
                    Cell c = evalExpr(s, ex);
                    if (!(c.k == Cell::Int && c.i != 0)) break;
                }
                Flow f = run(s.body, ex);
                if (f == Flow::Break) break;
                if (f == Flow::Return) return f;
                if (++guard > 100000000) fail(ex, s.pos, "Loop does not end");
            }
            return Flow::Normal;
        }
        case Stmt::Break: return Flow::Break;
        case Stmt::Continue: return Flow::Continue;
        case Stmt::Declare: {
            Variable v;
            v.type = s.type;
            ex.frame->declare(s.name, v);
            if (s.expr) assign(ex, s.name, evalExpr(s, ex), s);
            return Flow::Normal;
        }
        case Stmt::DeclareCursor: {
            Cursor c;
            c.decl = &s;
            c.literalShift = ex.literalShift;
            c.nativeShift = ex.nativeShift;
            c.posShift = ex.posShift;
            ex.frame->cursors[s.name] = c;
            return Flow::Normal;
        }
        case Stmt::Set: assign(ex, s.name, evalExpr(s, ex), s); return Flow::Normal;
        case Stmt::SetOption: setOption(s, ex); return Flow::Normal;
        case Stmt::Select: runSelect(s, ex); return Flow::Normal;
        case Stmt::Insert:
        case Stmt::Update:
        case Stmt::Delete: {
            auto hold = compiled(s, ex);
            Compiled& c = *hold;
            sqlite3_stmt* st = acquire(c, ex, s);
            StmtGuard g{*this, c, st};
            bind(c, st, ex, s);
            while (stepRow(st, ex, s)) {
            }
            static const std::string kRowCount = "@@ROWCOUNT", kIdentity = "@@IDENTITY";
            findVar(ex, kRowCount)->value = Cell::integer(sqlite3_changes(db_));
            if (s.kind == Stmt::Insert) findVar(ex, kIdentity)->value = Cell::integer(sqlite3_last_insert_rowid(db_));
            return Flow::Normal;
        }
        case Stmt::CreateTable:
        case Stmt::CreateIndex:
        case Stmt::CreateView:
        case Stmt::CreateRoutine:
        case Stmt::CreateTrigger:
        case Stmt::Drop:
        case Stmt::AlterTable: runDdl(s, ex); return Flow::Normal;
        case Stmt::Execute: runExecute(s, ex); return Flow::Normal;
        case Stmt::Return:
            if (s.expr) ex.frame->returnValue = evalExpr(s, ex);
            ex.frame->returned = true;
            return Flow::Return;
        case Stmt::Raiserror: {
            auto vals = evalList(s, ex);
            std::string msg;
            if (s.expr && !vals.empty()) {
                msg = convert(vals.back(), Conv::Text).s;
                // %1!, %2! ... take the extra arguments
                for (std::size_t k = 1; k + 1 < vals.size(); ++k) {
                    std::string mark = "%" + std::to_string(k) + "!";
                    auto p = msg.find(mark);
                    if (p != std::string::npos) msg.replace(p, mark.size(), convert(vals[k], Conv::Text).s);
                }
            } else if (!vals.empty()) {
                msg = "RAISERROR executed: " + convert(vals.front(), Conv::Text).s;
            }
            throw RaisedError(msg);
        }
        case Stmt::Message: {
            auto vals = evalList(s, ex);
            std::string msg;
            for (const auto& v : vals) msg += convert(v, Conv::Text).s;
            messages_.push_back(std::move(msg));
            if (messages_.size() > 1000) messages_.erase(messages_.begin());
            return Flow::Normal;
        }
        case Stmt::Open: {
            auto it = ex.frame->cursors.find(s.name);
            if (it == ex.frame->cursors.end()) fail(ex, s.pos, "Cursor '" + s.name + "' not found");
            Cursor& cur = it->second;
            if (cur.open) fail(ex, s.pos, "Cursor '" + s.name + "' is already open");
            Exec declared = ex;
            declared.literalShift = cur.literalShift;
            declared.nativeShift = cur.nativeShift;
            declared.posShift = cur.posShift;
            cur.result = readAll(*cur.decl, declared);
            cur.next = 0;
            cur.open = true;
            return Flow::Normal;
        }
        case Stmt::Fetch: {
            auto it = ex.frame->cursors.find(s.name);
            if (it == ex.frame->cursors.end() || !it->second.open) fail(ex, s.pos, "Cursor '" + s.name + "' is not open");
            Cursor& cur = it->second;
            Variable* status = findVar(ex, "@@SQLSTATUS");
            Variable* fetch = findVar(ex, "@@FETCH_STATUS");
            Variable* code = findVar(ex, "SQLCODE");
            if (cur.next < cur.result.rows.size()) {
                const std::vector<Cell>& row = cur.result.rows[cur.next++];
                if (row.size() != s.names.size())
                    fail(ex, s.pos, "FETCH INTO names " + std::to_string(s.names.size()) + " variables for " +
                                            std::to_string(row.size()) + " columns");
                for (std::size_t i = 0; i < row.size(); ++i) assign(ex, s.names[i], row[i], s);
                status->value = Cell::integer(0);
                fetch->value = Cell::integer(0);
                code->value = Cell::integer(0);
            } else {
                status->value = Cell::integer(2);
                fetch->value = Cell::integer(-1);
                code->value = Cell::integer(100);
            }
            return Flow::Normal;
        }
        case Stmt::Close: {
            auto it = ex.frame->cursors.find(s.name);
            if (it == ex.frame->cursors.end() || !it->second.open) fail(ex, s.pos, "Cursor '" + s.name + "' is not open");
            it->second.result = {};
            it->second.open = false;
            return Flow::Normal;
        }
        case Stmt::Commit:
        case Stmt::Rollback:
        case Stmt::BeginTran:
            fail(ex, s.pos, "COMMIT, ROLLBACK and BEGIN TRANSACTION must be sent on their own");
        case Stmt::ForCursor: {
            MaterialRows all = readAll(s, ex);
            std::vector<std::string> names;
            for (const auto& col : all.columns) {
                std::string n = upper(col.name);
                names.push_back(n);
                if (!ex.frame->vars.count(n)) ex.frame->declare(n, Variable{col.type, Cell::null()});
            }
            for (std::vector<Cell>& row : all.rows) {
                for (std::size_t i = 0; i < names.size(); ++i) ex.frame->vars[names[i]].value = std::move(row[i]);
                Flow f = run(s.body, ex);
                if (f == Flow::Break) break;
                if (f == Flow::Return) return f;
            }
            return Flow::Normal;
        }
        case Stmt::Nothing: return Flow::Normal;
    }
    return Flow::Normal;
}

void Engine::runSelect(const Stmt& s, Exec& ex) {
    auto hold = compiled(s, ex);
    Compiled& c = *hold;
    sqlite3_stmt* st = acquire(c, ex, s);
    StmtGuard g{*this, c, st};
    bind(c, st, ex, s);
    if (!c.assignVars.empty()) {
        bool any = false;
        std::int64_t number = 0;
        while (stepRow(st, ex, s)) {
            any = true;
            ++number;
            for (std::size_t i = 0; i < c.assignVars.size(); ++i) {
                bool numbered = std::find(c.numberColumns.begin(), c.numberColumns.end(), static_cast<int>(i)) != c.numberColumns.end();
                assign(ex, c.assignVars[i], numbered ? Cell::integer(number) : columnCell(st, static_cast<int>(i)), s);
            }
        }
        if (Variable* code = findVar(ex, "SQLCODE")) code->value = Cell::integer(any ? 0 : 100);
        return;
    }
    if (ex.result && !*ex.result) {
        MaterialRows rows;
        rows.columns = c.columns;
        const int n = sqlite3_column_count(st);
        while (stepRow(st, ex, s)) {
            std::vector<Cell> r;
            r.reserve(static_cast<std::size_t>(n));
            for (int i = 0; i < n; ++i) r.push_back(columnCell(st, i));
            for (int i : c.numberColumns) r[static_cast<std::size_t>(i)] = Cell::integer(static_cast<std::int64_t>(rows.rows.size()) + 1);
            rows.rows.push_back(std::move(r));
        }
        *ex.result = std::move(rows);
        return;
    }
    while (stepRow(st, ex, s)) {
    }
}

MaterialRows Engine::readAll(const Stmt& s, Exec& ex) {
    std::optional<MaterialRows> rows;
    Exec reading = ex;
    reading.result = &rows;
    runSelect(s, reading);
    return rows ? std::move(*rows) : MaterialRows{};
}

void Engine::runExecute(const Stmt& s, Exec& ex) {
    if (s.expr) {
        Cell text = convert(evalExpr(s, ex), Conv::Text);
        if (text.k == Cell::Null) return;
        Lexed lexed = lex(text.s, false);
        auto prog = program(text.s, lexed);
        Exec inner = ex;
        inner.sql = text.s;
        inner.literals = &lexed.literals;
        inner.bindings = {};
        try {
            run(prog->statements, inner);
        } catch (const RaisedError&) {
            throw;
        } catch (const DbError& e) {
            fail(ex, s.pos, std::string(e.what()) + " in the executed text");
        }
        return;
    }
    std::vector<std::pair<std::string, Cell>> args;
    bool allSimple = true;
    for (const auto& e : s.exprs) {
        Cell v;
        if (!simpleValue(*e, ex, v)) {
            allSimple = false;
            break;
        }
        args.emplace_back(std::string(), v);
    }
    if (!allSimple) {
        args.clear();
        for (auto& v : evalList(s, ex)) args.emplace_back(std::string(), std::move(v));
    }
    for (std::size_t i = 0; i < args.size() && i < s.names.size(); ++i) args[i].first = s.names[i];
    std::size_t pos = static_cast<std::size_t>(std::stoul(s.alias));
    if (!routineExists(s.name, false)) fail(ex, pos, "Procedure '" + s.name + "' not found");
    std::vector<Cell> finalParams;
    Cell rc = callRoutine(s.name, std::move(args), pos, ex, false, &finalParams);
    // variables passed to OUTPUT parameters receive their final values
    if (auto r = routine(s.name, false)) {
        for (std::size_t i = 0; i < s.exprs.size() && i < r->params.size() && i < finalParams.size(); ++i) {
            if (r->params[i].output && s.exprs[i]->kind == Expr::Var && s.names[i].empty())
                assign(ex, s.exprs[i]->op, finalParams[i], s);
        }
    }
    if (!s.retVar.empty()) assign(ex, s.retVar, rc, s);
}

Cell Engine::callFunction(const std::string& name, std::vector<Cell> args) {
    std::vector<std::pair<std::string, Cell>> named;
    for (auto& a : args) named.emplace_back(std::string(), std::move(a));
    Exec dummy;
    return callRoutine(name, std::move(named), 0, dummy, true, nullptr);
}

Cell Engine::callRoutine(const std::string& name, std::vector<std::pair<std::string, Cell>> args, std::size_t pos, Exec& caller,
                         bool function, std::vector<Cell>* finalParams) {
    auto r = routine(name, function);
    if (!r) fail(caller, pos, std::string(function ? "Function '" : "Procedure '") + name + "' not found");
    if (++depth_ > 64) {
        --depth_;
        fail(caller, pos, "Procedures nested too deeply in '" + name + "'");
    }
    struct Depth {
        int& d;
        ~Depth() { --d; }
    } depthGuard{depth_};
    const Running running(running_, nullptr);
    Frame frame;
    Exec ex;
    ex.sql = r->source;
    ex.literals = &r->lexed.literals;
    ex.frame = &frame;
    ex.result = function ? nullptr : caller.result;
    std::size_t positional = 0;
    std::vector<bool> given(r->params.size(), false);
    for (auto& [argName, value] : args) {
        std::size_t idx = r->params.size();
        if (!argName.empty()) {
            for (std::size_t i = 0; i < r->params.size(); ++i) {
                std::string pn = r->params[i].name;
                if (iequals(pn, argName) || (pn.starts_with("@") && iequals(pn.substr(1), argName)) ||
                    (argName.starts_with("@") && iequals(argName.substr(1), pn)))
                    idx = i;
            }
            if (idx == r->params.size()) fail(caller, pos, "Parameter '" + argName + "' not found in procedure '" + name + "'");
        } else {
            idx = positional++;
            if (idx >= r->params.size()) fail(caller, pos, "Wrong number of parameters to '" + name + "'");
        }
        const ParamDef& p = r->params[idx];
        Variable v;
        v.type = p.type;
        try {
            v.value = convert(value, convFor(p.type), p.type.type == FieldType::Decimal ? p.type.scale : -1, p.type.isText() ? p.type.size : 0);
        } catch (const DbError& e) {
            fail(caller, pos, std::string(e.what()) + " for parameter '" + p.name + "' of '" + name + "'");
        }
        frame.declare(p.name, std::move(v));
        given[idx] = true;
    }
    for (std::size_t i = 0; i < r->params.size(); ++i) {
        if (given[i]) continue;
        const ParamDef& p = r->params[i];
        Variable v;
        v.type = p.type;
        if (p.defaultExpr) {
            Cell d;
            if (simpleValue(*p.defaultExpr, ex, d)) v.value = convert(d, convFor(p.type));
        } else if (!p.output) {
            fail(caller, pos, "Parameter '" + p.name + "' of '" + name + "' has no value");
        }
        frame.declare(p.name, std::move(v));
    }
    try {
        run(r->body, ex);
    } catch (const RaisedError&) {
        throw;
    } catch (const DbError& e) {
        throw DbError(std::string(e.what()) + " in " + (function ? "function '" : "procedure '") + r->name + "'");
    }
    if (finalParams)
        for (const auto& p : r->params) finalParams->push_back(frame.vars[p.name].value);
    Cell ret = frame.returnValue;
    if (function && r->returns.type != FieldType::Unknown)
        ret = convert(ret, convFor(r->returns), r->returns.type == FieldType::Decimal ? r->returns.scale : -1,
                      r->returns.isText() ? r->returns.size : 0);
    if (!function && ret.k == Cell::Null) ret = Cell::integer(0);
    return ret;
}

void Engine::setOption(const Stmt& s, Exec& ex) {
    std::string value;
    if (s.expr) {
        if (s.expr->kind == Expr::Lit) value = ex.literal(s.expr->slot).text;
        else value = s.expr->op;
    }
    std::string user = s.user.empty() ? user_ : s.user;
    if (s.name == "FIRE_TRIGGERS") {
        value = upper(value);
        if (value != "ON" && value != "OFF" && !value.empty())
            fail(ex, s.pos, "Invalid setting '" + value + "' for option 'FIRE_TRIGGERS'");
    }
    bool forMe = iequals(user, user_) || iequals(user, "PUBLIC");
    if (!s.temporary) {
        bool found = false;
        for (auto& p : pendingOptions_)
            if (iequals(p.user, user) && p.name == s.name) {
                p.value = value;
                found = true;
            }
        if (!found) pendingOptions_.push_back({user, s.name, value});
    }
    if (forMe && s.name == "FIRE_TRIGGERS") {
        if (iequals(user, user_) || s.temporary) fireTriggers_ = value != "OFF";
    }
    if (forMe && s.name == "STRING_RTRUNCATION") {
        if (iequals(user, user_) || s.temporary) strictLength_ = upper(value) != "OFF";
    }
}

void Engine::flushOptions() {
    if (pendingOptions_.empty()) return;
    // The data version is current only inside a read transaction; outside one, look the settings up.
    bool trust = storedValid_ && !optionsWrittenElsewhere_ && sqlite3_txn_state(db_, "main") != SQLITE_TXN_NONE &&
                 dataVersion() == storedVersion_;
    if (!trust) storedOptions_.clear();
    storedValid_ = false;
    bool reload = false;
    for (const auto& p : pendingOptions_) {
        const StoredOption* known = nullptr;
        for (const auto& k : storedOptions_)
            if (k.user == p.user && k.name == p.name) known = &k;
        bool same = false, present = false;
        if (known) {
            present = known->present;
            same = present && known->value == p.value;
        } else {
            sqlite3_stmt* st = own("SELECT setting FROM _sa_option WHERE user_name = ?1 AND option_name = ?2");
            sqlite3_bind_text(st, 1, p.user.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 2, p.name.c_str(), -1, SQLITE_TRANSIENT);
            StoredOption k{p.user, p.name, {}, false};
            bool hasValue = false;
            if (sqlite3_step(st) == SQLITE_ROW) {
                present = true;
                const unsigned char* v = sqlite3_column_text(st, 0);
                same = v && p.value == reinterpret_cast<const char*>(v);
                hasValue = v != nullptr;
                if (v) k.value = reinterpret_cast<const char*>(v);
            }
            sqlite3_reset(st);
            // a stored NULL is not cached: it compares unlike every value, which the cache cannot say
            if (!present || hasValue) {
                k.present = present;
                storedOptions_.push_back(std::move(k));
            }
        }
        if (same || (!present && p.value.empty())) continue;
        sqlite3_stmt* st = own(p.value.empty() ? "DELETE FROM _sa_option WHERE user_name = ?1 AND option_name = ?2"
                                 : "INSERT OR REPLACE INTO _sa_option(user_name, option_name, setting) VALUES (?1, ?2, ?3)");
        sqlite3_bind_text(st, 1, p.user.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, p.name.c_str(), -1, SQLITE_TRANSIENT);
        if (!p.value.empty()) sqlite3_bind_text(st, 3, p.value.c_str(), -1, SQLITE_TRANSIENT);
        preparingOwn_ = true;  // a step may prepare the statement again after a schema change
        int rc = sqlite3_step(st);
        preparingOwn_ = false;
        sqlite3_reset(st);
        if (rc != SQLITE_DONE) {
            pendingOptions_.clear();
            storedOptions_.clear();
            throw DbError(sqlite3_errmsg(db_));
        }
        written_.push_back(p);
        // names compare without regard to case in the table: the row written may be one cached under
        // another spelling
        storedOptions_.clear();
        storedOptions_.push_back({p.user, p.name, p.value, !p.value.empty()});
        if (iequals(p.user, "PUBLIC")) reload = true;
    }
    pendingOptions_.clear();
    storedValid_ = true;
    if (reload) loadOptions();
}

// ---------------------------------------------------------------- DDL

void Engine::runDdl(const Stmt& s, Exec& ex) {
    switch (s.kind) {
        case Stmt::CreateTable: createTable(s, ex); break;
        case Stmt::CreateIndex: {
            const TableInfo* t = table(s.table);
            if (!t) fail(ex, s.pos, "Table '" + s.table + "' not found");
            std::string q = std::string("CREATE ") + (s.temporary ? "UNIQUE " : "") + "INDEX " + quoteIdent(s.name) + " ON " + quoteIdent(t->name) + " (";
            for (std::size_t i = 0; i < s.names.size(); ++i) {
                if (!t->column(s.names[i])) fail(ex, s.pos, "Column '" + s.names[i] + "' not found in table '" + t->name + "'");
                q += (i ? "," : "") + quoteIdent(s.names[i]);
            }
            execAt(q + ")", ex, s.pos);
            break;
        }
        case Stmt::CreateView: {
            if (table(s.name)) fail(ex, s.pos, "Table or view '" + s.name + "' already exists");
            Compiled c;
            translate(*this, s, ex, c);
            execAt(c.sql, ex, s.pos);
            break;
        }
        case Stmt::CreateRoutine: {
            if (routineExists(s.name, false)) fail(ex, s.pos, "Procedure '" + s.name + "' already exists");
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(db_, "INSERT INTO _sa_procedure(name, kind, source) VALUES (?1, ?2, ?3)", -1, &st, nullptr);
            sqlite3_bind_text(st, 1, s.name.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 2, s.routineKind.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 3, s.source.c_str(), -1, SQLITE_TRANSIENT);
            int rc = sqlite3_step(st);
            sqlite3_finalize(st);
            if (rc != SQLITE_DONE) fail(ex, s.pos, sqlite3_errmsg(db_));
            break;
        }
        case Stmt::CreateTrigger: createTrigger(s, ex); break;
        case Stmt::Drop: {
            const std::string& k = s.objectKind;
            if (k == "TABLE" || k == "VIEW") {
                const TableInfo* t = table(s.name);
                if (!t) {
                    if (s.ifNotExists) break;
                    fail(ex, s.pos, (k == "TABLE" ? "Table '" : "View '") + s.name + "' not found");
                }
                execAt("DROP " + std::string(t->isView ? "VIEW " : "TABLE ") + quoteIdent(t->name), ex, s.pos);
            } else if (k == "PROCEDURE" || k == "FUNCTION") {
                if (!routineExists(s.name, false)) {
                    if (s.ifNotExists) break;
                    fail(ex, s.pos, "Procedure '" + s.name + "' not found");
                }
                sqlite3_stmt* st = nullptr;
                sqlite3_prepare_v2(db_, "DELETE FROM _sa_procedure WHERE name = ?1", -1, &st, nullptr);
                sqlite3_bind_text(st, 1, s.name.c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_step(st);
                sqlite3_finalize(st);
            } else if (k == "TRIGGER" || k == "INDEX") {
                execAt("DROP " + k + (s.ifNotExists ? " IF EXISTS " : " ") + quoteIdent(s.name), ex, s.pos);
            } else {
                fail(ex, s.pos, "DROP " + k + " is not supported");
            }
            break;
        }
        case Stmt::AlterTable: {
            const TableInfo* t = table(s.name);
            if (!t) fail(ex, s.pos, "Table '" + s.name + "' not found");
            if (s.objectKind == "ADD") {
                const ColumnDef& c = s.columns.front();
                if (t->column(c.name)) fail(ex, s.pos, "Column '" + c.name + "' already exists in table '" + t->name + "'");
                std::string q = "ALTER TABLE " + quoteIdent(t->name) + " ADD COLUMN " + quoteIdent(c.name) + " " + c.type.name;
                if (c.type.isText()) q += " COLLATE SA_NOCASE";
                if (c.defaultExpr) {
                    Cell d;
                    if (!simpleValue(*c.defaultExpr, ex, d)) fail(ex, s.pos, "Only constant defaults are supported");
                    q += " DEFAULT " + cellSqlLiteral(convert(d, convFor(c.type), c.type.scale));
                }
                if (c.notNull) q += " NOT NULL";
                execAt(q, ex, s.pos);
            } else {
                if (!t->column(s.names.front())) fail(ex, s.pos, "Column '" + s.names.front() + "' not found in table '" + t->name + "'");
                const std::string sufixo = t->name + "_" + t->column(s.names.front())->name;
                execAt("DROP TRIGGER IF EXISTS " + quoteIdent("_sa_ai_" + sufixo), ex, s.pos);
                execAt("DROP INDEX IF EXISTS " + quoteIdent("_sa_aix_" + sufixo), ex, s.pos);
                execAt("ALTER TABLE " + quoteIdent(t->name) + " DROP COLUMN " + quoteIdent(s.names.front()), ex, s.pos);
            }
            break;
        }
        default: break;
    }
    bumpCatalog();
}

void Engine::createTable(const Stmt& s, Exec& ex) {
    if (table(s.name)) {
        if (s.ifNotExists) return;
        fail(ex, s.pos, "Table '" + s.name + "' already exists");
    }
    std::vector<std::string> pk = s.primaryKey;
    for (const auto& c : s.columns)
        if (c.primaryKey) pk.push_back(c.name);
    auto inPk = [&](const std::string& n) {
        return std::any_of(pk.begin(), pk.end(), [&](const std::string& p) { return iequals(p, n); });
    };
    std::string q = "CREATE TABLE " + quoteIdent(s.name) + " (";
    std::vector<std::string> autoinc;
    bool rowidPk = false;
    for (std::size_t i = 0; i < s.columns.size(); ++i) {
        const ColumnDef& c = s.columns[i];
        if (i) q += ", ";
        bool ai = c.defaultSpecial == "AUTOINCREMENT";
        if (ai && pk.size() == 1 && inPk(c.name) && c.type.type == FieldType::Integer) {
            q += quoteIdent(c.name) + " INTEGER PRIMARY KEY";
            rowidPk = true;
            continue;
        }
        q += quoteIdent(c.name) + " " + c.type.name;
        if (c.type.isText()) q += " COLLATE SA_NOCASE";
        if ((c.notNull || inPk(c.name)) && !ai) q += " NOT NULL";
        if (c.unique) q += " UNIQUE";
        if (ai) autoinc.push_back(c.name);
        if (c.defaultExpr) {
            Cell d;
            if (!simpleValue(*c.defaultExpr, ex, d)) fail(ex, s.pos, "Only constant defaults are supported (column '" + c.name + "')");
            try {
                q += " DEFAULT " + cellSqlLiteral(convert(d, convFor(c.type), c.type.type == FieldType::Decimal ? c.type.scale : -1));
            } catch (const DbError& e) {
                fail(ex, s.pos, std::string(e.what()) + " (default of column '" + c.name + "')");
            }
        } else if (c.defaultSpecial == "CURRENT TIMESTAMP" || c.defaultSpecial == "CURRENT UTC TIMESTAMP") {
            q += " DEFAULT (sa_now())";
        } else if (c.defaultSpecial == "CURRENT DATE") {
            q += " DEFAULT (sa_today())";
        } else if (c.defaultSpecial == "CURRENT TIME") {
            q += " DEFAULT (sa_curtime())";
        } else if (c.defaultSpecial == "USER" || c.defaultSpecial == "CURRENT USER") {
            q += " DEFAULT " + sqlQuote(user_);
        }
    }
    for (const auto& n : pk)
        if (!std::any_of(s.columns.begin(), s.columns.end(), [&](const ColumnDef& c) { return iequals(c.name, n); }))
            fail(ex, s.pos, "Column '" + n + "' of the primary key not found in table '" + s.name + "'");
    if (!pk.empty() && !rowidPk) {
        q += ", PRIMARY KEY (";
        for (std::size_t i = 0; i < pk.size(); ++i) q += (i ? "," : "") + quoteIdent(pk[i]);
        q += ")";
    }
    for (const auto& u : s.uniques) {
        q += ", UNIQUE (";
        for (std::size_t i = 0; i < u.size(); ++i) q += (i ? "," : "") + quoteIdent(u[i]);
        q += ")";
    }
    for (const auto& fk : s.foreignKeys) {
        q += ", FOREIGN KEY (";
        for (std::size_t i = 0; i < fk.columns.size(); ++i) q += (i ? "," : "") + quoteIdent(fk.columns[i]);
        q += ") REFERENCES " + quoteIdent(fk.refTable);
        if (!fk.refColumns.empty()) {
            q += " (";
            for (std::size_t i = 0; i < fk.refColumns.size(); ++i) q += (i ? "," : "") + quoteIdent(fk.refColumns[i]);
            q += ")";
        }
        if (!fk.onDelete.empty()) q += " ON DELETE " + fk.onDelete;
    }
    q += ")";
    execAt(q, ex, s.pos);
    for (const auto& c : autoinc) {
        std::string trig = "CREATE TRIGGER " + quoteIdent("_sa_ai_" + s.name + "_" + c) + " AFTER INSERT ON " + quoteIdent(s.name) +
                           " FOR EACH ROW WHEN NEW." + quoteIdent(c) + " IS NULL BEGIN UPDATE " + quoteIdent(s.name) + " SET " +
                           quoteIdent(c) + " = (SELECT COALESCE(MAX(" + quoteIdent(c) + "),0)+1 FROM " + quoteIdent(s.name) +
                           ") WHERE rowid = NEW.rowid; END";
        execAt(trig, ex, s.pos);
        execAt(autoincrementIndex(s.name, c), ex, s.pos);
    }
}

// The largest value of an autoincrement column that is not the key, which every insert without one
// asks for, read from an index of its own instead of a scan of the table.
std::string Engine::autoincrementIndex(const std::string& table, const std::string& column) {
    return "CREATE INDEX IF NOT EXISTS " + quoteIdent("_sa_aix_" + table + "_" + column) + " ON " + quoteIdent(table) + " (" +
           quoteIdent(column) + ")";
}

// Files written before autoincrement columns had their index get it.
void Engine::indexAutoincrements() {
    std::vector<std::string> missing;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db_,
                       "SELECT t.tbl_name, t.sql FROM sqlite_schema t WHERE t.type = 'trigger' AND t.name LIKE '\\_sa\\_ai\\_%' "
                       "ESCAPE '\\' AND NOT EXISTS (SELECT NULL FROM sqlite_schema i WHERE i.type = 'index' AND "
                       "i.name = '_sa_aix_' || substr(t.name, 8))",
                       -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
        const std::string table = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        const std::string sql = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
        // the column is named in "WHEN NEW."<column>" IS NULL"
        const auto from = sql.find("NEW.\"");
        if (from == std::string::npos) continue;
        std::string column;
        for (std::size_t i = from + 5; i < sql.size(); ++i) {
            if (sql[i] == '"' && !(i + 1 < sql.size() && sql[i + 1] == '"')) break;
            if (sql[i] == '"') ++i;
            column += sql[i];
        }
        missing.push_back(autoincrementIndex(table, column));
    }
    sqlite3_finalize(st);
    for (const auto& q : missing) exec(q);
}

void Engine::createTrigger(const Stmt& s, Exec& ex) {
    const TableInfo* t = table(s.table);
    if (!t) fail(ex, s.pos, "Table '" + s.table + "' not found");
    std::string body = translateTriggerBody(*this, s, ex);
    auto sep = body.find('\x1f');
    std::string cond = body.substr(0, sep);
    body = body.substr(sep + 1);
    std::string q = "CREATE TRIGGER " + quoteIdent(s.name) + " " + s.timing + " " + s.event;
    if (!s.names.empty()) {
        q += " OF ";
        for (std::size_t i = 0; i < s.names.size(); ++i) q += (i ? "," : "") + quoteIdent(s.names[i]);
    }
    q += " ON " + quoteIdent(t->name) + " FOR EACH ROW WHEN sa_fire_triggers()";
    if (!cond.empty()) q += " AND (" + cond + ")";
    q += " BEGIN " + body + " END";
    execAt(q, ex, s.pos);
}

}  // namespace talvex::db::embedded
