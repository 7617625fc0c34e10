#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "support/TempDir.h"
#include "platform/odbcini/OdbcDataSources.h"

namespace fs = std::filesystem;
using talvex::odbcini::OdbcDataSources;

namespace {

using talvex::test::TempDir;

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void spit(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}

struct Write {
    std::string alias, key, value;
};

struct FileCase {
    const char* name;
    std::optional<std::string> before;  // no file when empty
    std::vector<Write> writes;
    std::string after;
};
// Test names show the case's name, not its bytes.
void PrintTo(const FileCase& c, std::ostream* os) { *os << c.name; }

const FileCase kFileCases[] = {
    {"NewFile", std::nullopt,
     {{"ASA 11.0 Client Sample", "ServerName", "base"},
      {"ASA 11.0 Client Sample", "CommLinks", "SharedMemory,TCPIP{}"},
      {"ASA 11.0 Client Sample", "LiveNessTimeout", "28600"}},
     "[ASA 11.0 Client Sample]\nServerName=base\nCommLinks=SharedMemory,TCPIP{}\nLiveNessTimeout=28600\n"},
    {"ExistingKeyKeepsItsSpellingAndSpacing", "[odbcg]\nservername = old\nCommLinks=x\n",
     {{"ODBCG", "ServerName", "new"}},
     "[odbcg]\nservername = new\nCommLinks=x\n"},
    {"OtherSectionsCommentsAndBlanksKept",
     "; user data sources\n[A]\nDriver=SQLite3\n\n[ODBCF]\n# contingency\nServerName=b\n\n[C]\nZ=2\n",
     {{"odbcf", "LiveNessTimeout", "28600"}},
     "; user data sources\n[A]\nDriver=SQLite3\n\n[ODBCF]\n# contingency\nServerName=b\nLiveNessTimeout=28600\n\n[C]\nZ=2\n"},
    {"NewSectionAppendedAfterBlankLine", "[A]\nK=1",
     {{"ODBCF", "EngineName", "\"base\""}},
     "[A]\nK=1\n\n[ODBCF]\nEngineName=\"base\"\n"},
    {"QuotesKeptByteForByte", "[ASA 9.0 Sample]\nCommLinks=\"TCPIP,SharedMemory\"\n",
     {{"ASA 9.0 Sample", "CommLinks", "\"TCPIP{IP=10.1.2.3}, SharedMemory\""}},
     "[ASA 9.0 Sample]\nCommLinks=\"TCPIP{IP=10.1.2.3}, SharedMemory\"\n"},
    {"CrLfLinesKeepTheirEnding", "[A]\r\nK=1\r\n[B]\r\nX=1\r\n",
     {{"A", "K", "2"}, {"A", "New", "v"}},
     "[A]\r\nK=2\r\nNew=v\r\n[B]\r\nX=1\r\n"},
    {"SameKeyTwiceUpdatesTheFirst", "[A]\nK=1\nK=9\n", {{"a", "k", "2"}}, "[A]\nK=2\nK=9\n"},
};

class DataSourceFile : public ::testing::TestWithParam<FileCase> {};

TEST_P(DataSourceFile, WritesOnlyWhatIsAsked) {
    const auto& c = GetParam();
    TempDir dir;
    const auto file = dir.path() / "odbc.ini";
    if (c.before) spit(file, *c.before);
    OdbcDataSources ds(file);
    for (const auto& w : c.writes) {
        ds.writeValue(w.alias, w.key, w.value);
        EXPECT_EQ(ds.readValue(w.alias, w.key), w.value);
    }
    EXPECT_EQ(slurp(file), c.after);
    // Nothing left beside it by the save.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, DataSourceFile, ::testing::ValuesIn(kFileCases),
                         [](const auto& c) { return std::string(c.param.name); });

TEST(DataSourceFileRead, LooksUpWithoutRegardToCase) {
    TempDir dir;
    const auto file = dir.path() / "odbc.ini";
    spit(file, "[ASA 11.0 Sample]\n  ServerName  =  base  \nCommLinks=\"TCPIP{IP=1.2.3.4}, SharedMemory\"\n"
               "# Driver=x\n[Other]\nDriver=y\n");
    OdbcDataSources ds(file);
    EXPECT_TRUE(ds.hasSection("asa 11.0 sample"));
    EXPECT_FALSE(ds.hasSection("ASA 11.0"));
    EXPECT_EQ(ds.readValue("ASA 11.0 SAMPLE", "servername"), "base");
    EXPECT_EQ(ds.readValue("asa 11.0 sample", "COMMLINKS"), "\"TCPIP{IP=1.2.3.4}, SharedMemory\"");
    EXPECT_EQ(ds.readValue("ASA 11.0 Sample", "Driver"), std::nullopt);  // commented out, and not the next section's
    EXPECT_EQ(ds.readValue("Missing", "ServerName"), std::nullopt);
    EXPECT_FALSE(OdbcDataSources(dir.path() / "none.ini").hasSection("A"));
}

TEST(DataSourceFileRead, ChoosesTheEngineByDriver) {
    TempDir dir;
    const auto file = dir.path() / "odbc.ini";
    spit(file,
         "[NoDriver]\nDatabase=x\n[Embedded]\nDriver=talvex-embedded\n[EmbeddedCase]\nDRIVER = Talvex-Embedded\n"
         "[Sqlite]\nDriver=/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so\n[Named]\nDriver=SQL Anywhere 11\n");
    OdbcDataSources ds(file);
    struct {
        const char* alias;
        bool embedded;
    } cases[] = {{"Missing", true},      {"NoDriver", true}, {"Embedded", true},
                 {"EmbeddedCase", true}, {"Sqlite", false},  {"Named", false}};
    for (const auto& c : cases) EXPECT_EQ(ds.servedByEmbeddedEngine(c.alias), c.embedded) << c.alias;
}

TEST(DataSourceFileWrite, KeepsTheFileModeAndRefusesLineBreaks) {
    TempDir dir;
    const auto file = dir.path() / "odbc.ini";
    spit(file, "[A]\nK=1\n");
    ::chmod(file.c_str(), 0600);
    OdbcDataSources ds(file);
    ds.writeValue("A", "K", "2");
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    EXPECT_THROW(ds.writeValue("A", "K", "1\n[B]"), std::invalid_argument);
    EXPECT_THROW(ds.writeValue("A]", "K", "1"), std::invalid_argument);
    EXPECT_THROW(ds.writeValue("A", "K=", "1"), std::invalid_argument);
    EXPECT_EQ(slurp(file), "[A]\nK=2\n");
}

// Saved by an editor that puts a byte-order mark first: its first section is found, and the mark
// stays; UTF-16, which unixODBC does not read, is refused naming the file.
TEST(DataSourceFileRead, AByteOrderMarkIsReadAndKept) {
    TempDir dir;
    const auto file = dir.path() / "odbc.ini";
    spit(file, "\xEF\xBB\xBF[ASA 11.0 Sample]\r\nServerName=CONTING\xC3\x8A" "NCIA\r\n");
    OdbcDataSources ds(file);
    EXPECT_TRUE(ds.hasSection("ASA 11.0 Sample"));
    EXPECT_EQ(ds.readValue("ASA 11.0 Sample", "ServerName"), "CONTINGÊNCIA");
    ds.writeValue("ASA 11.0 Sample", "LiveNessTimeout", "28600");
    EXPECT_EQ(slurp(file),
              "\xEF\xBB\xBF[ASA 11.0 Sample]\r\nServerName=CONTING\xC3\x8A" "NCIA\r\nLiveNessTimeout=28600\r\n");

    const std::string utf16("\xFF\xFE[\0A\0]\0", 8);
    spit(file, utf16);
    try {
        ds.hasSection("A");
        ADD_FAILURE() << "read as settings";
    } catch (const talvex::odbcini::DataSourceFileError& e) {
        EXPECT_NE(std::string(e.what()).find(file.string() + " não pode ser lido como configurações"),
                  std::string::npos)
            << e.what();
    }
    EXPECT_THROW(ds.writeValue("A", "K", "1"), talvex::odbcini::DataSourceFileError);
    EXPECT_EQ(slurp(file), utf16);
}

TEST(DataSourceFileWrite, CreatesTheFolderAndEmptySection) {
    TempDir dir;
    const auto file = dir.path() / "home" / ".odbc.ini";
    OdbcDataSources ds(file);
    ds.createSection("ODBCG");
    ds.createSection("odbcg");
    EXPECT_EQ(slurp(file), "[ODBCG]\n");
    EXPECT_TRUE(ds.hasSection("ODBCG"));
}

TEST(DataSourceFilePath, FollowsOdbciniElseHome) {
    const char* savedIni = std::getenv("ODBCINI");
    const std::string saved = savedIni ? savedIni : "";
    ::setenv("ODBCINI", "/tmp/x/odbc.ini", 1);
    EXPECT_EQ(OdbcDataSources::defaultPath(), fs::path("/tmp/x/odbc.ini"));
    EXPECT_EQ(OdbcDataSources().path(), fs::path("/tmp/x/odbc.ini"));
    ::unsetenv("ODBCINI");
    ASSERT_NE(std::getenv("HOME"), nullptr);
    EXPECT_EQ(OdbcDataSources::defaultPath(), fs::path(std::getenv("HOME")) / ".odbc.ini");
    if (savedIni) ::setenv("ODBCINI", saved.c_str(), 1);
}

}  // namespace
