#pragma once
// Rows kept as one buffer of tagged values rather than as Values: a NULL is one byte, a text its
// length and bytes. Rows read ahead wait in memory for their turn, most of their columns empty or
// short; held as Values each column would cost the size of the largest alternative.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/db/Value.h"

namespace talvex::db {

class PackedRows {
public:
    PackedRows() = default;
    explicit PackedRows(const std::vector<std::vector<Value>>& rows);

    void add(std::span<const Value> row);
    std::size_t size() const { return starts_.size(); }
    bool empty() const { return starts_.empty(); }
    // Row `i` unpacked into `out` (its values replaced).
    void row(std::size_t i, std::vector<Value>& out) const;
    std::vector<Value> row(std::size_t i) const;

private:
    std::string data_;
    std::vector<std::uint32_t> starts_;
};

}  // namespace talvex::db
