#pragma once
// The SQL functions the translated statements call, and the collation of texts.
#include <sqlite3.h>

#include <string>
#include <vector>

#include "platform/db/embedded/Cell.h"

namespace talvex::db::embedded {

// What the functions ask of the engine whose statements call them.
class FunctionHost {
public:
    virtual ~FunctionHost() = default;
    virtual bool fireTriggers() const = 0;
    virtual bool strictLength() const = 0;
    virtual Cell callFunction(const std::string& name, std::vector<Cell> args) = 0;
};

// The functions and the collation (kNoCase) on a connection; `host` answers the functions that read
// its options or call its routines (none: a file only read).
void registerFunctions(sqlite3* db, FunctionHost* host);

}  // namespace talvex::db::embedded
