#pragma once
// A database value read the way the original's fields convert it: numbers in the process format
// ("12,5"), dates "dd/mm/yyyy", time stamps with the time unless midnight; NULL as "" or 0.
// Fields and parameters holding a value share these, so both read alike.
#include <string>

#include "platform/db/Value.h"
#include "platform/rtl/DateTime.h"

namespace talvex::db {

std::string FieldString(const Value& v);
double FieldFloat(const Value& v);  // rtl::EConvertError for texts that are no number and blobs
long long FieldInteger(const Value& v);
rtl::TDateTime FieldDateTime(const Value& v);
bool FieldBoolean(const Value& v);

}  // namespace talvex::db
