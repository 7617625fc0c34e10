#pragma once
// Rows held in memory behind the data-set interface: what a selection over an in-memory table
// read, for a report to walk.
#include <string>
#include <vector>

#include "platform/db/DataSet.h"

namespace talvex::db {

class RowSet final : public DataSet {
public:
    RowSet(std::vector<Column> fields, std::vector<std::vector<Value>> rows)
        : fields_(std::move(fields)), rows_(std::move(rows)) {}
    const std::vector<Column>& fields() const override { return fields_; }
    int recordCount() const override { return static_cast<int>(rows_.size()); }
    Value value(int row, std::string_view field) const override;
    void setValue(int row, std::string_view field, const Value& v) override;

private:
    int index(std::string_view field) const;  // -1 when missing
    std::vector<Column> fields_;
    std::vector<std::vector<Value>> rows_;
};

}  // namespace talvex::db
