#include "platform/db/MemTable.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>

namespace talvex::db {

namespace {

std::string quoted(const std::string& name) { return "\"" + name + "\""; }

const char* sqlType(FieldType t) {
    switch (t) {
    case FieldType::Integer: return "INTEGER";
    case FieldType::Decimal: return "REAL";
    default: return "TEXT";
    }
}

class Statement {
public:
    Statement(sqlite3* db, const std::string& sql) : db_(db) {
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st_, nullptr) != SQLITE_OK) throw DbError(sqlite3_errmsg(db));
    }
    ~Statement() { sqlite3_finalize(st_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    sqlite3_stmt* get() const { return st_; }
    bool step() {
        const int rc = sqlite3_step(st_);
        if (rc == SQLITE_ROW) return true;
        if (rc != SQLITE_DONE) throw DbError(sqlite3_errmsg(db_));
        return false;
    }

private:
    sqlite3* db_;
    sqlite3_stmt* st_ = nullptr;
};

std::string dateText(const Date& d) {
    char s[16];
    std::snprintf(s, sizeof s, "%04d-%02d-%02d", d.year, d.month, d.day);
    return s;
}

void bind(sqlite3_stmt* st, int i, const Value& v) {
    if (v.isNull()) sqlite3_bind_null(st, i);
    else if (v.is<std::int64_t>()) sqlite3_bind_int64(st, i, v.get<std::int64_t>());
    else if (v.is<double>()) sqlite3_bind_double(st, i, v.get<double>());
    else if (v.is<Decimal>()) sqlite3_bind_double(st, i, v.get<Decimal>().toDouble());
    else if (v.is<bool>()) sqlite3_bind_int64(st, i, v.get<bool>() ? 1 : 0);
    else if (v.is<Date>()) sqlite3_bind_text(st, i, dateText(v.get<Date>()).c_str(), -1, SQLITE_TRANSIENT);
    else if (v.is<Timestamp>()) sqlite3_bind_text(st, i, dateText(v.get<Timestamp>().date).c_str(), -1, SQLITE_TRANSIENT);
    else sqlite3_bind_text(st, i, v.toText().c_str(), -1, SQLITE_TRANSIENT);
}

Value read(sqlite3_stmt* st, int i, FieldType t) {
    if (sqlite3_column_type(st, i) == SQLITE_NULL) return {};
    switch (t) {
    case FieldType::Integer: return Value(static_cast<std::int64_t>(sqlite3_column_int64(st, i)));
    case FieldType::Decimal: return Value(sqlite3_column_double(st, i));
    case FieldType::Date: {
        Date d;
        const std::string s = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
        if (std::sscanf(s.c_str(), "%d-%d-%d", &d.year, &d.month, &d.day) != 3) return {};
        return Value(d);
    }
    default: return Value(std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, i))));
    }
}

}  // namespace

MemTable::MemTable(std::string tableName, std::vector<Column> fields)
    : table_(std::move(tableName)), fields_(std::move(fields)) {
    if (sqlite3_open_v2(":memory:", &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        const std::string erro = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        throw DbError(erro);
    }
}

MemTable::~MemTable() { sqlite3_close(db_); }

void MemTable::exec(const std::string& sql) const {
    char* erro = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &erro) != SQLITE_OK) {
        const std::string texto = erro ? erro : "erro";
        sqlite3_free(erro);
        throw DbError(texto);
    }
}

void MemTable::recreate() {
    std::string ddl = "CREATE TABLE " + quoted(table_) + " (";
    for (std::size_t i = 0; i < fields_.size(); ++i)
        ddl += (i ? ", " : "") + quoted(fields_[i].name) + " " + sqlType(fields_[i].type);
    exec("DROP TABLE IF EXISTS " + quoted(table_));
    exec(ddl + ")");
    rows_.clear();
    active_ = true;
    changed();
}

void MemTable::close() {
    exec("DROP TABLE IF EXISTS " + quoted(table_));
    rows_.clear();
    active_ = false;
    changed();
}

const Column& MemTable::field(std::string_view name) const {
    for (const Column& c : fields_)
        if (c.name.size() == name.size() &&
            std::equal(c.name.begin(), c.name.end(), name.begin(),
                       [](char a, char b) { return (a | 0x20) == (b | 0x20); }))
            return c;
    throw DbError("Campo '" + std::string(name) + "' não encontrado");
}

void MemTable::append(const std::vector<std::pair<std::string, Value>>& values) {
    if (!active_) throw DbError("Não é possível executar esta operação em um conjunto de dados fechado");
    std::string cols, marks;
    for (std::size_t i = 0; i < values.size(); ++i) {
        cols += (i ? ", " : "") + quoted(field(values[i].first).name);
        marks += i ? ", ?" : "?";
    }
    Statement st(db_, values.empty() ? "INSERT INTO " + quoted(table_) + " DEFAULT VALUES"
                                     : "INSERT INTO " + quoted(table_) + " (" + cols + ") VALUES (" + marks + ")");
    for (std::size_t i = 0; i < values.size(); ++i) bind(st.get(), static_cast<int>(i + 1), values[i].second);
    st.step();
    rows_.push_back(sqlite3_last_insert_rowid(db_));
    changed();
}

Value MemTable::value(int row, std::string_view name) const {
    if (row < 0 || row >= recordCount()) return {};
    const Column& c = field(name);
    Statement st(db_, "SELECT " + quoted(c.name) + " FROM " + quoted(table_) + " WHERE rowid = ?");
    sqlite3_bind_int64(st.get(), 1, rows_[static_cast<std::size_t>(row)]);
    return st.step() ? read(st.get(), 0, c.type) : Value{};
}

void MemTable::setValue(int row, std::string_view name, const Value& v) {
    if (row < 0 || row >= recordCount()) throw DbError("Linha " + std::to_string(row) + " não encontrada");
    const Column& c = field(name);
    runBeforePost(row);
    Statement st(db_, "UPDATE " + quoted(table_) + " SET " + quoted(c.name) + " = ? WHERE rowid = ?");
    bind(st.get(), 1, v);
    sqlite3_bind_int64(st.get(), 2, rows_[static_cast<std::size_t>(row)]);
    st.step();
    changed();
}

double MemTable::sum(std::string_view name) const {
    if (!active_) return 0;
    Statement st(db_, "SELECT TOTAL(" + quoted(field(name).name) + ") FROM " + quoted(table_));
    return st.step() ? sqlite3_column_double(st.get(), 0) : 0;
}

RowSet MemTable::select(const std::string& resto, const std::vector<Value>& valores) const {
    if (!active_) throw DbError("Não é possível executar esta operação em um conjunto de dados fechado");
    Statement st(db_, "SELECT * FROM " + quoted(table_) + " " + resto);
    for (std::size_t i = 0; i < valores.size(); ++i) bind(st.get(), static_cast<int>(i + 1), valores[i]);
    std::vector<std::vector<Value>> rows;
    while (st.step()) {
        std::vector<Value>& r = rows.emplace_back();
        for (std::size_t i = 0; i < fields_.size(); ++i) r.push_back(read(st.get(), static_cast<int>(i), fields_[i].type));
    }
    return RowSet(fields_, std::move(rows));
}

int MemTable::erase(const std::string& condicao, const std::vector<Value>& valores) {
    if (!active_) throw DbError("Não é possível executar esta operação em um conjunto de dados fechado");
    Statement st(db_, "DELETE FROM " + quoted(table_) + " WHERE " + condicao + " RETURNING rowid");
    for (std::size_t i = 0; i < valores.size(); ++i) bind(st.get(), static_cast<int>(i + 1), valores[i]);
    std::vector<std::int64_t> foram;
    while (st.step()) foram.push_back(sqlite3_column_int64(st.get(), 0));
    std::erase_if(rows_, [&](std::int64_t r) { return std::find(foram.begin(), foram.end(), r) != foram.end(); });
    if (!foram.empty()) changed();
    return static_cast<int>(foram.size());
}

int MemTable::count(std::string_view name) const {
    if (!active_) return 0;
    Statement st(db_, "SELECT COUNT(" + quoted(field(name).name) + ") FROM " + quoted(table_));
    return st.step() ? sqlite3_column_int(st.get(), 0) : 0;
}

}  // namespace talvex::db
