#pragma once
// A type as the dialect declares it.
#include <string>
#include <string_view>

#include "platform/db/Value.h"

namespace talvex::db::embedded {

struct SqlType {
    FieldType type = FieldType::Unknown;
    int size = 0;
    int scale = 0;
    std::string name;  // as declared (upper case), e.g. "NUMERIC(15,2)"
    bool autoincrement = false;
    bool isText() const { return type == FieldType::Text || type == FieldType::Memo; }
    bool isNumber() const { return type == FieldType::Integer || type == FieldType::Decimal || type == FieldType::Boolean; }
    bool isDateLike() const { return type == FieldType::Date || type == FieldType::DateTime || type == FieldType::Time; }
};

// Maps a declared type text ("CHAR(3)", "NUMERIC(15,2)", "DATETIME") to a type class.
SqlType typeFromName(std::string_view declared);

}  // namespace talvex::db::embedded
