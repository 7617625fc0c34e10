#pragma once
// The data-set interface grids read and edit: rows by number, fields by name, each change posted
// at once and told to whoever follows the data set.
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/db/Connection.h"
#include "platform/db/Value.h"

namespace talvex::db {

class DataSet {
public:
    virtual ~DataSet() = default;
    virtual const std::vector<Column>& fields() const = 0;
    virtual int recordCount() const = 0;
    // Null when the row or the field does not exist.
    virtual Value value(int row, std::string_view field) const = 0;
    // Posted at once. Throws DbError for a row or field that does not exist.
    virtual void setValue(int row, std::string_view field, const Value& v) = 0;
    // Over every row: the sum of a number field (0 without rows) and the rows where the field is not null.
    virtual double sum(std::string_view field) const;
    virtual int count(std::string_view field) const;

    // Followers hear of every change; while controls are disabled, once when they are enabled again.
    int subscribe(std::function<void()> f);
    void unsubscribe(int id);
    void disableControls() { ++disabled_; }
    void enableControls();

    // Runs before each change setValue posts, with the change's row (the original's BeforePost);
    // what it sets on that row is part of the same post and does not run it again.
    std::function<void(int row)> beforePost;

protected:
    void changed();
    // Called by setValue before it writes.
    void runBeforePost(int row);

private:
    std::vector<std::pair<int, std::function<void()>>> followers_;
    int next_ = 1;
    int disabled_ = 0;
    bool pending_ = false;
    bool posting_ = false;
};

}  // namespace talvex::db
