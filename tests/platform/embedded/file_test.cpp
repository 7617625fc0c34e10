// The database file itself: what stock SQLite makes of it, its permissions, files of older versions,
// and files that are no database.
#include <sqlite3.h>
#include <sys/stat.h>

#include "EmbeddedTestSupport.h"
#include "platform/db/embedded/File.h"

namespace talvex::db::testing {
namespace {

// The engine's folding of texts (ASCII and Latin-1 letters written in UTF-8), for files written by
// hand the way older versions of the engine wrote them.
int latin1NoCase(void*, int la, const void* pa, int lb, const void* pb) {
    auto fold = [](const unsigned char* s, int n, int& i) -> unsigned {
        unsigned c = s[i++];
        if (c >= 'a' && c <= 'z') return c - 32;
        if (c == 0xC3 && i < n) {
            unsigned d = s[i++];
            if (d >= 0xA0 && d <= 0xBE && d != 0xB7) d -= 0x20;
            return 0xC300 | d;
        }
        return c;
    };
    const auto* a = static_cast<const unsigned char*>(pa);
    const auto* b = static_cast<const unsigned char*>(pb);
    int i = 0, j = 0;
    while (i < la && j < lb) {
        unsigned x = fold(a, la, i), y = fold(b, lb, j);
        if (x != y) return x < y ? -1 : 1;
    }
    return (la - i) - (lb - j);
}

sqlite3* openPlain(const std::filesystem::path& file) {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(file.string().c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    return db;
}

void execPlain(sqlite3* db, const std::string& sql) {
    char* err = nullptr;
    int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
    EXPECT_EQ(rc, SQLITE_OK) << sql << ": " << (err ? err : "");
    sqlite3_free(err);
}

// What PRAGMA integrity_check answers, its rows joined, or the error that stopped it.
std::string integrityCheck(sqlite3* db) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) != SQLITE_OK) return sqlite3_errmsg(db);
    std::string out;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) out += (out.empty() ? "" : "; ") + std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    if (rc != SQLITE_DONE) out = sqlite3_errmsg(db);
    sqlite3_finalize(st);
    return out;
}

std::string schemaTexts(sqlite3* db) {
    std::string out;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT sql FROM sqlite_schema WHERE sql IS NOT NULL", -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) out += std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) + "\n";
    sqlite3_finalize(st);
    return out;
}

// Keys whose order under the engine's folding is not their order under SQLite's own NOCASE.
void fillAccentedKeys(Connection& c) {
    c.execute("CREATE TABLE DBA.PESSOA (NOME VARCHAR(20) NOT NULL PRIMARY KEY, CIDADE VARCHAR(20))");
    c.execute("CREATE INDEX IX_CIDADE ON DBA.PESSOA (CIDADE)");
    c.execute("CREATE VIEW DBA.V_PESSOA AS SELECT NOME FROM DBA.PESSOA WHERE CIDADE = 'são paulo'");
    c.execute("INSERT INTO PESSOA VALUES ('ábc', 'São Paulo') INSERT INTO PESSOA VALUES ('Ábd', 'SÃO PAULO') "
              "INSERT INTO PESSOA VALUES ('éz', 'Évora') INSERT INTO PESSOA VALUES ('Éa', 'évora') "
              "INSERT INTO PESSOA VALUES ('ção', 'Çaxias') INSERT INTO PESSOA VALUES ('José', 'ilhéus')");
}

class DatabaseFile : public EmbeddedTest {
protected:
    std::filesystem::path file() const { return dir_ / "test.db"; }
};

// Stock tools cannot order the indexes: they must say so, never call the file broken.
TEST_F(DatabaseFile, StockSqliteNeverSeesItCorrupt) {
    loadSchema();
    fillAccentedKeys(*conn_);
    conn_.reset();
    sqlite3* db = openPlain(file());
    std::string check = integrityCheck(db);
    EXPECT_TRUE(check == "ok" || check.find("no such collation sequence: SA_NOCASE") != std::string::npos) << check;
    EXPECT_EQ(schemaTexts(db).find("COLLATE NOCASE"), std::string::npos);
    sqlite3_create_collation_v2(db, "SA_NOCASE", SQLITE_UTF8, nullptr, latin1NoCase, nullptr);
    EXPECT_EQ(integrityCheck(db), "ok");
    sqlite3_close(db);
}

// A file whose schema still names SQLite's NOCASE, as older versions of the engine wrote it (they
// redefined NOCASE with their own folding).
void downgradeToOldCollation(const std::filesystem::path& file) {
    sqlite3* db = openPlain(file);
    sqlite3_create_collation_v2(db, "NOCASE", SQLITE_UTF8, nullptr, latin1NoCase, nullptr);
    sqlite3_create_collation_v2(db, "SA_NOCASE", SQLITE_UTF8, nullptr, latin1NoCase, nullptr);
    execPlain(db, "BEGIN");
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA schema_version", -1, &st, nullptr);
    sqlite3_step(st);
    int version = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    execPlain(db, "PRAGMA writable_schema = ON");
    execPlain(db, "UPDATE sqlite_schema SET sql = replace(sql, 'COLLATE SA_NOCASE', 'COLLATE NOCASE')");
    execPlain(db, "PRAGMA schema_version = " + std::to_string(version + 1));
    execPlain(db, "PRAGMA writable_schema = OFF");
    execPlain(db, "REINDEX");
    execPlain(db, "COMMIT");
    EXPECT_NE(schemaTexts(db).find("COLLATE NOCASE"), std::string::npos);
    EXPECT_EQ(integrityCheck(db), "ok");
    sqlite3_close(db);
}

TEST_F(DatabaseFile, OldCollationNameIsUpgradedOnOpen) {
    fillAccentedKeys(*conn_);
    run("CREATE TABLE DBA.LOG (NOME VARCHAR(20), QUANDO INTEGER)");
    run("CREATE TRIGGER TR_PESSOA AFTER INSERT ON DBA.PESSOA REFERENCING NEW AS N FOR EACH ROW "
        "BEGIN INSERT INTO DBA.LOG SELECT N.NOME, 1 FROM DBA.PESSOA WHERE NOME = 'JOSÉ' END");
    conn_.reset();
    downgradeToOldCollation(file());

    reconnect();
    EXPECT_EQ(rows("SELECT NOME, CIDADE FROM PESSOA ORDER BY NOME"),
              (Rows{{"José", "ilhéus"}, {"ábc", "São Paulo"}, {"Ábd", "SÃO PAULO"}, {"ção", "Çaxias"}, {"Éa", "évora"},
                    {"éz", "Évora"}}));
    EXPECT_EQ(one("SELECT CIDADE FROM PESSOA WHERE NOME = 'JOSÉ'"), "ilhéus");
    EXPECT_EQ(one("SELECT COUNT(*) FROM PESSOA WHERE CIDADE = 'ÉVORA'"), "2");
    EXPECT_EQ(one("SELECT COUNT(*) FROM V_PESSOA"), "2");
    EXPECT_NE(errorOf("INSERT INTO PESSOA VALUES ('ÁBC', 'x')").find("not unique"), std::string::npos);
    run("INSERT INTO PESSOA VALUES ('Ana', 'x')");
    EXPECT_EQ(one("SELECT COUNT(*) FROM LOG"), "1");
    conn_.reset();

    sqlite3* db = openPlain(file());
    EXPECT_EQ(schemaTexts(db).find("COLLATE NOCASE"), std::string::npos);
    sqlite3_create_collation_v2(db, "SA_NOCASE", SQLITE_UTF8, nullptr, latin1NoCase, nullptr);
    EXPECT_EQ(integrityCheck(db), "ok");
    sqlite3_close(db);
}

// The database file and the ones SQLite makes beside it hold the users' passwords.
TEST(DatabaseFileModes, NewFilesAreTheOwnersOnly) {
    auto dir = freshDir();
    struct Umask {  // the usual mask, which lets others read what is created
        mode_t saved = ::umask(022);
        ~Umask() { ::umask(saved); }
    } mask;
    {
        EmbeddedConnection c(dir / "novo" / "base.db", "DBA");
        c.execute("CREATE TABLE T (A INTEGER)");
        c.execute("INSERT INTO T VALUES (1)");
        int files = 0;
        for (const auto& e : std::filesystem::directory_iterator(dir / "novo")) {
            ++files;
            struct stat st {};
            ASSERT_EQ(::stat(e.path().c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 0777, 0600u) << e.path();
        }
        EXPECT_GE(files, 2);  // the database and its -wal at least
    }
    std::filesystem::remove_all(dir);
}

// An empty file, or a text copied over the database, is said at the open in the operator's words,
// with what is true to do, and left as it is.
TEST(DatabaseFileEmpty, IsNoDatabase) {
    auto dir = freshDir();
    const struct {
        const char* nome;
        std::string conteudo;
        const char* mensagem;
    } casos[] = {
        {"vazio.db", "", "está vazio e não é um banco de dados: restaure uma cópia do banco de dados"},
        {"texto.db", std::string(2048, 'x'), "não é um banco de dados: restaure uma cópia do banco de dados"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const auto file = dir / c.nome;
        std::ofstream(file, std::ios::binary) << c.conteudo;
        try {
            EmbeddedConnection conexao(file, "DBA");
            ADD_FAILURE() << "opened as a database";
        } catch (const DbError& e) {
            EXPECT_EQ(std::string(e.what()), "O arquivo '" + file.string() + "' " + c.mensagem);
        }
        EXPECT_EQ(std::filesystem::file_size(file), c.conteudo.size());
    }
    {
        EmbeddedConnection c(dir / "novo.db", "DBA");  // a missing file is still made
        c.execute("CREATE TABLE T (A INTEGER)");
    }
    EXPECT_GT(std::filesystem::file_size(dir / "novo.db"), 0u);
    std::filesystem::remove_all(dir);
}

struct RenameCase {
    const char* name;
    const char* sql;
    const char* expected;
};
// Test names show the case's name, not its bytes.
void PrintTo(const RenameCase& c, std::ostream* os) { *os << c.name; }

class CollationRename : public ::testing::TestWithParam<RenameCase> {};

TEST_P(CollationRename, Text) {
    EXPECT_EQ(embedded::renameCollation(GetParam().sql, "NOCASE", "SA_NOCASE"), GetParam().expected);
}

const RenameCase kRenames[] = {
    {"Column", "CREATE TABLE \"T\" (\"A\" CHAR(3) COLLATE NOCASE NOT NULL)",
     "CREATE TABLE \"T\" (\"A\" CHAR(3) COLLATE SA_NOCASE NOT NULL)"},
    {"AnyCase", "x collate nocase, y COLLATE NoCase)", "x collate SA_NOCASE, y COLLATE SA_NOCASE)"},
    {"CommentBetween", "a COLLATE /* c */\n NOCASE", "a COLLATE /* c */\n SA_NOCASE"},
    {"AlreadyRenamed", "a COLLATE SA_NOCASE", "a COLLATE SA_NOCASE"},
    {"OtherCollations", "a COLLATE BINARY, b COLLATE RTRIM", "a COLLATE BINARY, b COLLATE RTRIM"},
    {"StringLiteralStays", "WHERE x = 'a COLLATE NOCASE' AND y = 'it''s COLLATE NOCASE'",
     "WHERE x = 'a COLLATE NOCASE' AND y = 'it''s COLLATE NOCASE'"},
    {"QuotedNameStays", "\"COLLATE\" NOCASE, [COLLATE] NOCASE, \"NOCASE\" TEXT", "\"COLLATE\" NOCASE, [COLLATE] NOCASE, \"NOCASE\" TEXT"},
    {"NameNotAfterCollate", "CREATE TABLE NOCASE (NOCASE TEXT)", "CREATE TABLE NOCASE (NOCASE TEXT)"},
    {"Parenthesised", "(NEW.\"A\" COLLATE NOCASE)=(x)", "(NEW.\"A\" COLLATE SA_NOCASE)=(x)"},
};

INSTANTIATE_TEST_SUITE_P(Embedded, CollationRename, ::testing::ValuesIn(kRenames),
                         [](const ::testing::TestParamInfo<RenameCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace talvex::db::testing
