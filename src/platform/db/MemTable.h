#pragma once
// A table in an in-memory SQLite database behind the data-set interface: made empty by
// recreate(), rows appended and edited in place, sums and counts asked of SQLite itself.
// Texts, whole numbers, floats and dates are the field types it keeps.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/db/DataSet.h"
#include "platform/db/RowSet.h"

struct sqlite3;

namespace talvex::db {

class MemTable final : public DataSet {
public:
    MemTable(std::string tableName, std::vector<Column> fields);
    ~MemTable() override;
    MemTable(const MemTable&) = delete;
    MemTable& operator=(const MemTable&) = delete;

    const std::string& tableName() const { return table_; }
    // Dropped and made again, empty and open.
    void recreate();
    // Closed: no rows until it is made again.
    void close();
    bool active() const { return active_; }
    // A new last row; fields not named are null.
    void append(const std::vector<std::pair<std::string, Value>>& values);

    const std::vector<Column>& fields() const override { return fields_; }
    int recordCount() const override { return static_cast<int>(rows_.size()); }
    Value value(int row, std::string_view field) const override;
    void setValue(int row, std::string_view field, const Value& v) override;
    double sum(std::string_view field) const override;
    // The rows of "SELECT * FROM <table> " + `resto` (a WHERE and an ORDER BY over the fields,
    // with `?` for the values bound), read once. DbError for a text SQLite refuses.
    RowSet select(const std::string& resto, const std::vector<Value>& valores = {}) const;
    // Deletes the rows of "WHERE " + `condicao` (over the fields, `?` for the values bound); the
    // others keep their order. Returns how many went.
    int erase(const std::string& condicao, const std::vector<Value>& valores = {});
    int count(std::string_view field) const override;

private:
    const Column& field(std::string_view name) const;  // DbError when missing
    void exec(const std::string& sql) const;
    std::string table_;
    std::vector<Column> fields_;
    sqlite3* db_ = nullptr;
    std::vector<std::int64_t> rows_;  // rowids in append order
    bool active_ = false;
};

}  // namespace talvex::db
