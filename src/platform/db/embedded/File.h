#pragma once
// The database file: how it is opened, and files of older versions of this engine brought up to date.
#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace talvex::db::embedded {

// The collation of texts: case folded on ASCII and Latin-1 letters. A name of its own, so that stock
// SQLite tools refuse the indexes they cannot order instead of reading them with their own NOCASE.
inline constexpr const char* kNoCase = "SA_NOCASE";

// Opens the database file, creating it (and its folder) readable by its owner only when missing.
// Throws DbError for a file that is there but empty: it is no database.
sqlite3* openDatabaseFile(const std::filesystem::path& file);
// Files written before the collation had its own name: the schema's texts take the new name and the
// indexes are rebuilt, in one transaction. Throws DbError, saying what to do, when that fails.
void upgradeCollation(sqlite3* db, const std::filesystem::path& file);
// `sql` with every COLLATE `from` changed to COLLATE `to`; string literals and quoted names stay.
std::string renameCollation(std::string_view sql, std::string_view from, std::string_view to);

}  // namespace talvex::db::embedded
