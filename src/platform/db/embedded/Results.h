#pragma once
// The result sets a text hands out.
#include <sqlite3.h>

#include <memory>
#include <vector>

#include "platform/db/Connection.h"
#include "platform/db/embedded/Cell.h"
#include "platform/db/embedded/Compiled.h"
#include "platform/db/embedded/Frame.h"

namespace talvex::db::embedded {

class Statements;

// A result read whole (the first result set of a batch): a column of no declared type takes the
// type of its first value that is not NULL.
std::unique_ptr<ResultSet> materialResult(MaterialRows rows);
// The rows of a text that is one plain SELECT, stepped as they are read: `st`, prepared for `c` with
// the values in `bound`, is given back when the result ends. A column of no declared type takes the
// type of the first row's value. Throws DbError when the first step fails.
std::unique_ptr<ResultSet> streamingResult(Statements& statements, std::shared_ptr<Compiled> c, sqlite3_stmt* st,
                                           std::vector<Cell> bound);

}  // namespace talvex::db::embedded
