#pragma once
// The stored procedures and functions: their texts looked up by name, parsed when first asked for.
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/db/embedded/SqlType.h"

namespace talvex::db::embedded {

class Sqlite;
struct Routine;

class Routines {
public:
    explicit Routines(Sqlite& sqlite);

    bool exists(const std::string& name, bool function);
    // A function's declared result; no type when there is no such function.
    SqlType functionType(const std::string& name);
    // The routine parsed; nullptr when there is none of that kind.
    std::shared_ptr<Routine> routine(const std::string& name, bool function);
    // The catalogue changed: every routine is looked up and parsed again.
    void forget();

private:
    Sqlite& sqlite_;
    std::unordered_map<std::string, std::shared_ptr<Routine>> routines_;
    std::unordered_map<std::string, int> kinds_;  // upper name -> 1 procedure, 2 function, 0 none
};

}  // namespace talvex::db::embedded
