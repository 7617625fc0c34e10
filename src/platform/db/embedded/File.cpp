// The database file: how it is opened, and files of older versions of this engine brought up to date.
#include "platform/db/embedded/File.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <utility>
#include <vector>

#include "platform/db/Connection.h"
#include "platform/db/embedded/Lexer.h"

namespace talvex::db::embedded {

sqlite3* openDatabaseFile(const std::filesystem::path& file) {
    const std::string name = file.string();
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    // Created here rather than by SQLite, readable by the owner only: the file holds the users'
    // passwords, and SQLite gives its -wal, -shm and -journal files the database file's mode.
    int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    const bool created = fd >= 0;
    if (created) ::close(fd);
    // SQLite would make a database of an empty file without a word, and a copy gone wrong would then
    // look like an empty database.
    if (!created && std::filesystem::is_regular_file(file, ec) && std::filesystem::file_size(file, ec) == 0 && !ec)
        throw DbError("O arquivo '" + name + "' está vazio e não é um banco de dados: restaure uma cópia do banco de dados");
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(name.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        std::string msg = db ? sqlite3_errmsg(db) : "out of memory";
        if (db) sqlite3_close(db);
        if (created) std::filesystem::remove(file, ec);
        throw DbError("Não foi possível abrir o arquivo do banco de dados '" + name + "': " + msg);
    }
    // SQLite reads the file only at the first statement: one that is no database (a text copied over
    // it) is said here, as the server says it of its file, not by a later statement.
    if (sqlite3_exec(db, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr) == SQLITE_NOTADB) {
        sqlite3_close(db);
        throw DbError("O arquivo '" + name + "' não é um banco de dados: restaure uma cópia do banco de dados");
    }
    return db;
}

namespace {

bool identChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || (c & 0x80); }

// Where the text at `i` stops being blanks and comments.
std::size_t skipBlanks(std::string_view s, std::size_t i) {
    for (;;) {
        while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
        if (s.substr(i, 2) == "--") {
            i = s.find('\n', i);
            if (i == std::string_view::npos) return s.size();
        } else if (s.substr(i, 2) == "/*") {
            i = s.find("*/", i + 2);
            if (i == std::string_view::npos) return s.size();
            i += 2;
        } else {
            return i;
        }
    }
}

}  // namespace

std::string renameCollation(std::string_view sql, std::string_view from, std::string_view to) {
    std::string out;
    out.reserve(sql.size() + 8);
    std::size_t i = 0;
    bool afterCollate = false;
    while (i < sql.size()) {
        char c = sql[i];
        if (c == '\'' || c == '"' || c == '`' || c == '[') {
            // literals and quoted names are never a collation this engine wrote
            char close = c == '[' ? ']' : c;
            std::size_t j = i + 1;
            for (;;) {
                j = sql.find(close, j);
                if (j == std::string_view::npos) {
                    j = sql.size();
                    break;
                }
                if (close != ']' && j + 1 < sql.size() && sql[j + 1] == close) {
                    j += 2;
                    continue;
                }
                ++j;
                break;
            }
            out.append(sql.substr(i, j - i));
            i = j;
            afterCollate = false;
            continue;
        }
        if ((c == '-' && sql.substr(i, 2) == "--") || (c == '/' && sql.substr(i, 2) == "/*") ||
            std::isspace(static_cast<unsigned char>(c))) {
            std::size_t j = skipBlanks(sql, i);
            out.append(sql.substr(i, j - i));
            i = j;
            continue;
        }
        if (identChar(c)) {
            std::size_t j = i;
            while (j < sql.size() && identChar(sql[j])) ++j;
            std::string_view word = sql.substr(i, j - i);
            if (afterCollate && iequals(word, from)) out.append(to);
            else out.append(word);
            afterCollate = iequals(word, "COLLATE");
            i = j;
            continue;
        }
        out += c;
        ++i;
        afterCollate = false;
    }
    return out;
}

namespace {

struct SchemaEntry {
    std::string type, name, sql;
};

// The schema entries naming the old collation, with their texts rewritten.
std::vector<SchemaEntry> entriesToRename(sqlite3* db) {
    std::vector<SchemaEntry> out;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT type, name, sql FROM sqlite_schema WHERE sql IS NOT NULL", -1, &st, nullptr) != SQLITE_OK)
        throw DbError(sqlite3_errmsg(db));
    while (sqlite3_step(st) == SQLITE_ROW) {
        std::string_view sql(reinterpret_cast<const char*>(sqlite3_column_text(st, 2)),
                             static_cast<std::size_t>(sqlite3_column_bytes(st, 2)));
        std::string renamed = renameCollation(sql, "NOCASE", kNoCase);
        if (renamed == sql) continue;
        out.push_back({reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
                       reinterpret_cast<const char*>(sqlite3_column_text(st, 1)), std::move(renamed)});
    }
    int rc = sqlite3_finalize(st);
    if (rc != SQLITE_OK) throw DbError(sqlite3_errmsg(db));
    return out;
}

void run(sqlite3* db, const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        std::string msg = err ? err : sqlite3_errmsg(db);
        sqlite3_free(err);
        throw DbError(msg);
    }
}

int schemaVersion(sqlite3* db) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA schema_version", -1, &st, nullptr);
    int v = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : 0;
    sqlite3_finalize(st);
    return v;
}

}  // namespace

void upgradeCollation(sqlite3* db, const std::filesystem::path& file) {
    if (entriesToRename(db).empty()) return;
    try {
        run(db, "BEGIN IMMEDIATE");
        try {
            // read again under the write lock: another connection may have done it meanwhile
            std::vector<SchemaEntry> entries = entriesToRename(db);
            if (!entries.empty()) {
                int version = schemaVersion(db);
                run(db, "PRAGMA writable_schema = ON");
                sqlite3_stmt* st = nullptr;
                sqlite3_prepare_v2(db, "UPDATE sqlite_schema SET sql = ?1 WHERE type = ?2 AND name = ?3", -1, &st, nullptr);
                for (const auto& e : entries) {
                    sqlite3_bind_text(st, 1, e.sql.c_str(), -1, SQLITE_STATIC);
                    sqlite3_bind_text(st, 2, e.type.c_str(), -1, SQLITE_STATIC);
                    sqlite3_bind_text(st, 3, e.name.c_str(), -1, SQLITE_STATIC);
                    int rc = sqlite3_step(st);
                    sqlite3_reset(st);
                    if (rc != SQLITE_DONE) {
                        std::string msg = sqlite3_errmsg(db);
                        sqlite3_finalize(st);
                        throw DbError(msg);
                    }
                }
                sqlite3_finalize(st);
                // a new schema version makes SQLite read the rewritten texts before the rebuild
                run(db, ("PRAGMA schema_version = " + std::to_string(version + 1)).c_str());
                run(db, "PRAGMA writable_schema = OFF");
                run(db, "REINDEX");
            }
            run(db, "COMMIT");
        } catch (...) {
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_exec(db, "PRAGMA writable_schema = OFF", nullptr, nullptr, nullptr);
            throw;
        }
    } catch (const DbError& e) {
        throw DbError("Não foi possível atualizar o banco '" + file.string() +
                      "' para a ordenação de textos desta versão: " + e.what() +
                      ". Abra-o com acesso de escrita e sem outros programas usando o arquivo, ou restaure uma cópia");
    }
}

}  // namespace talvex::db::embedded
