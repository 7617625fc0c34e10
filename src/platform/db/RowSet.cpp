#include "platform/db/RowSet.h"

#include "platform/text/Ascii.h"

namespace talvex::db {

int RowSet::index(std::string_view field) const {
    for (std::size_t i = 0; i < fields_.size(); ++i)
        if (text::sameAscii(fields_[i].name, field)) return static_cast<int>(i);
    return -1;
}

Value RowSet::value(int row, std::string_view field) const {
    const int i = index(field);
    if (row < 0 || row >= recordCount() || i < 0) return {};
    return rows_[static_cast<std::size_t>(row)][static_cast<std::size_t>(i)];
}

void RowSet::setValue(int row, std::string_view field, const Value& v) {
    const int i = index(field);
    if (row < 0 || row >= recordCount()) throw DbError("Linha " + std::to_string(row) + " não encontrada");
    if (i < 0) throw DbError("Campo '" + std::string(field) + "' não encontrado");
    rows_[static_cast<std::size_t>(row)][static_cast<std::size_t>(i)] = v;
    changed();
}

}  // namespace talvex::db
