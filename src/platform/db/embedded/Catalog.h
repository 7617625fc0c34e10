#pragma once
// The catalogue: the private tables and catalogue views, and what a table is made of.
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/db/embedded/SqlType.h"

namespace talvex::db::embedded {

class Sqlite;

struct TableColumn {
    std::string name;
    SqlType type;
    bool notNull = false;
    int pk = 0;
};

struct TableInfo {
    std::string name;
    std::vector<TableColumn> columns;
    struct Fk {
        std::string refTable;
        std::vector<std::string> from, to;
    };
    std::vector<Fk> fks;
    bool isView = false;
    const TableColumn* column(std::string_view n) const;
};

class Catalog {
public:
    explicit Catalog(Sqlite& sqlite);

    // The private tables and the catalogue views, made where missing.
    void bootstrap();
    // Changes with every DDL and every undo: what was read or translated under an older version is
    // read or translated again.
    int version() const { return version_; }
    void changed();
    // nullptr when there is no such table or view.
    const TableInfo* table(std::string_view name);
    // The index that an autoincrement column which is not the key reads its largest value from.
    static std::string autoincrementIndex(const std::string& table, const std::string& column);

private:
    void indexAutoincrements();
    Sqlite& sqlite_;
    int version_ = 0;
    std::unordered_map<std::string, std::shared_ptr<TableInfo>> tables_;
    int tablesVersion_ = -1;
};

}  // namespace talvex::db::embedded
