// The talvexsql tool: batches split at "go" lines, rows printed with '|', errors on standard error;
// a database file made only when asked for, the usage for options.
#include <sys/wait.h>

#include <cstdio>

#include "EmbeddedTestSupport.h"
#include "support/ProgramasCompilados.h"

namespace talvex::db::testing {
namespace {

struct ToolRun {
    int exitCode = -1;
    std::string out, err;
};

class Talvexsql : public ::testing::Test {
protected:
    void SetUp() override {
        TALVEX_PRECISA_DE("talvexsql");
        dir_ = freshDir();
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    ToolRun runTool(const std::string& script, const std::string& extra = "", bool viaStdin = false) {
        auto scriptFile = dir_ / "script.sql";
        std::ofstream(scriptFile) << script;
        std::string tool = talvex::test::Programa("talvexsql").string();
        return roda("'" + tool + "' --create '" + (dir_ / "db.sqlite").string() + "' " +
                    (viaStdin ? std::string() : "'" + scriptFile.string() + "' ") + extra +
                    (viaStdin ? " < '" + scriptFile.string() + "'" : std::string()));
    }
    // A shell command, its error output kept in err.txt of the test's folder.
    ToolRun roda(const std::string& comando) {
        const auto errFile = dir_ / "err.txt";
        const std::string cmd = comando + " 2> '" + errFile.string() + "'";
        ToolRun r;
        FILE* p = popen(cmd.c_str(), "r");
        char buf[4096];
        std::size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
        int status = pclose(p);
        r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::ifstream e(errFile);
        std::stringstream ss;
        ss << e.rdbuf();
        r.err = ss.str();
        return r;
    }
    std::filesystem::path dir_;
};

TEST_F(Talvexsql, PrintsRowsOfEveryBatch) {
    ToolRun r = runTool(
        "CREATE TABLE DBA.T (K CHAR(3), V NUMERIC(10,2), I INTEGER, D DATE, TS TIMESTAMP, S VARCHAR(10))\n"
        "GO\n"
        "INSERT INTO DBA.T VALUES ('001', 1.5, 7, '2024/03/05', '2024/03/05 14:07:09', NULL)\n"
        "INSERT INTO DBA.T VALUES ('002', NULL, NULL, NULL, '2024/03/05 14:07:09.5', 'a|b')\n"
        "  go  \n"
        "SELECT * FROM DBA.T ORDER BY K\n"
        "go\n"
        "SELECT COUNT(*) FROM DBA.T\n");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out,
              "001|1.50|7|2024-03-05|2024-03-05 14:07:09|NULL\n"
              "002|NULL|NULL|NULL|2024-03-05 14:07:09.500000|a|b\n"
              "2\n");
}

TEST_F(Talvexsql, ReadsStandardInputAndUser) {
    ToolRun r = runTool("SET OPTION FIRE_TRIGGERS = 'OFF'\ngo\nSELECT USER_NAME, SETTING FROM SYSOPTIONS\n", "--user VENDAS", true);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "VENDAS|OFF\n");
}

TEST_F(Talvexsql, StopsAtFailingBatch) {
    ToolRun r = runTool("CREATE TABLE T (A INTEGER)\ngo\nINSERT INTO T VALUES (1)\nSELECT A FROM T\ngo\nSELECT * FROM NADA\ngo\nINSERT INTO T VALUES (2)\n");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "1\n");
    EXPECT_NE(r.err.find("Table 'NADA' not found"), std::string::npos) << r.err;
    EmbeddedConnection c(dir_ / "db.sqlite", "DBA");
    EXPECT_EQ(scalar(c, "SELECT COUNT(*) FROM T"), "1");
}

TEST_F(Talvexsql, LoadsTheFixtureSchema) {
    std::string script;
    for (const char* f : {"business.sql", "procedures.sql"}) {
        std::ifstream in(std::filesystem::path(TALVEX_FIXTURES_DIR) / "schema" / f);
        std::stringstream ss;
        ss << in.rdbuf();
        script += ss.str() + "\ngo\n";
    }
    script += "SELECT COUNT(*) FROM dba.SYSOBJECTS WHERE TYPE IN ('P', 'FN')\n";
    ToolRun r = runTool(script);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "6\n");
}

// Options and names that are not a database to run on: the usage for --help (and nothing made), a
// refusal for anything else, and never a new database file under a name that was not asked for.
TEST_F(Talvexsql, MakesADatabaseFileOnlyWhenAskedTo) {
    struct Caso {
        std::vector<std::string> args;
        int status;
        const char* saida;  // in the standard output
        const char* erro;   // in the error output
    };
    const std::string db = (dir_ / "novo.db").string();
    const Caso casos[] = {
        {{"--help"}, 0, "uso: talvexsql ARQUIVO_BD", ""},
        {{"-h"}, 0, "uso: talvexsql ARQUIVO_BD", ""},
        {{db, "--help"}, 0, "--create", ""},
        {{"--verbose"}, 2, "", "talvexsql: opção desconhecida: --verbose\nuso: talvexsql"},
        {{db, "-x"}, 2, "", "opção desconhecida: -x"},
        {{db, "a.sql", "b.sql"}, 2, "", "argumento a mais: b.sql"},
        {{"--user"}, 2, "", "--user sem o nome do usuário"},
        {{db}, 1, "", "talvexsql: banco de dados não encontrado: "},
    };
    for (const Caso& c : casos) {
        std::string cmd = "cd '" + dir_.string() + "' && '" + talvex::test::Programa("talvexsql").string() + "'";
        for (const std::string& a : c.args) cmd += " '" + a + "'";
        const ToolRun r = roda(cmd + " < /dev/null");
        const std::string nome = c.args.front();
        EXPECT_EQ(r.exitCode, c.status) << nome << ": " << r.err;
        EXPECT_NE(r.out.find(c.saida), std::string::npos) << nome << ": " << r.out;
        if (*c.erro) EXPECT_NE(r.err.find(c.erro), std::string::npos) << nome << ": " << r.err;
        else EXPECT_EQ(r.err, "") << nome;
        // Nothing but the error file in the folder: no database under any of the names given.
        std::vector<std::string> arquivos;
        for (const auto& f : std::filesystem::directory_iterator(dir_)) arquivos.push_back(f.path().filename().string());
        EXPECT_EQ(arquivos, std::vector<std::string>{"err.txt"}) << nome;
    }
    // Asked to, it makes the file.
    ToolRun r = runTool("SELECT 1\n");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(std::filesystem::exists(dir_ / "db.sqlite"));
}

}  // namespace
}  // namespace talvex::db::testing
