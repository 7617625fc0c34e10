#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/ini/IniFile.h"
#include "support/DiscoCheio.h"
#include "support/Scripts.h"
#include "support/TempDir.h"

using talvex::ini::IniFile;
using talvex::ini::IniFileError;
namespace fs = std::filesystem;

namespace {

class IniFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = tmp_.path();
        path_ = dir_ / "Config.ini";
    }

    void Put(const std::string& bytes) { std::ofstream(path_, std::ios::binary) << bytes; }
    std::string Bytes() const {
        std::ifstream in(path_, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }

    talvex::test::TempDir tmp_{"inifile"};
    fs::path dir_, path_;
};

struct Write {
    const char* section;
    const char* key;
    const char* value;
};

TEST_F(IniFileTest, WritesLandWhereTheOriginalPutsThem) {
    const struct {
        const char* name;
        const char* before;  // nullptr: no file
        std::vector<Write> writes;
        const char* after;
    } cases[] = {
        {"first write creates the file", nullptr, {{"Inicial", "A", "1"}}, "[Inicial]\r\nA=1\r\n"},
        {"second section after a blank line", nullptr,
         {{"Inicial", "A", "1"}, {"ConfigGeral", "B", "2"}, {"Inicial", "C", "3"}},
         "[Inicial]\r\nA=1\r\nC=3\r\n\r\n[ConfigGeral]\r\nB=2\r\n"},
        {"new key after the last key, before blank lines and comments",
         "[A]\r\nk1=1\r\n; sobre B\r\n\r\n[B]\r\nx=1\r\n", {{"A", "k2", "2"}},
         "[A]\r\nk1=1\r\nk2=2\r\n; sobre B\r\n\r\n[B]\r\nx=1\r\n"},
        {"new key in a section without keys goes right after its header",
         "[A]\r\n\r\n[B]\r\nx=1\r\n", {{"A", "k", "v"}}, "[A]\r\nk=v\r\n\r\n[B]\r\nx=1\r\n"},
        {"no second blank line before a new section", "[A]\r\nk=1\r\n\r\n", {{"B", "x", "2"}},
         "[A]\r\nk=1\r\n\r\n[B]\r\nx=2\r\n"},
        {"existing key keeps its place and spelling, whatever the case asked",
         "[Inicial]\r\nExecucaoAutomatica = S\r\nOutra=1\r\n", {{"INICIAL", "execucaoautomatica", "N"}},
         "[Inicial]\r\nExecucaoAutomatica=N\r\nOutra=1\r\n"},
        {"unknown lines kept, LF files come back with CRLF",
         "; comentario\n\nsolta\n[A]\nlixo sem igual\nk=1\n", {{"A", "k", "2"}},
         "; comentario\r\n\r\nsolta\r\n[A]\r\nlixo sem igual\r\nk=2\r\n"},
        {"text on disk in Windows-1252", nullptr, {{"Seção", "Usuário", "João “Zé” €"}},
         "[Se\xE7\xE3o]\r\nUsu\xE1rio=Jo\xE3o \x93Z\xE9\x94 \x80\r\n"},
        {"line break in a value written as a blank", nullptr, {{"A", "k", "um\r\ndois"}},
         "[A]\r\nk=um  dois\r\n"},
    };
    for (const auto& c : cases) {
        fs::remove(path_);
        if (c.before) Put(c.before);
        IniFile ini(path_);
        for (const Write& w : c.writes) ini.WriteString(w.section, w.key, w.value);
        EXPECT_EQ(Bytes(), c.after) << c.name;
    }
}

TEST_F(IniFileTest, ReadsWithoutRegardToCaseAndTrimsAroundKeyAndValue) {
    Put("[Inicial]\r\n  Chave  =  a  b  \r\nVazia=\r\nIgual=x=y\r\n;Comentada=1\r\n[Se\xC7\xC3O]\r\nK=\xE7\r\n");
    const IniFile ini(path_);
    EXPECT_EQ(ini.ReadString("inicial", "CHAVE", "d"), "a  b");
    EXPECT_EQ(ini.ReadString("Inicial", "Vazia", "d"), "");
    EXPECT_TRUE(ini.ValueExists("INICIAL", "vazia"));
    EXPECT_EQ(ini.ReadString("Inicial", "Igual", "d"), "x=y");
    EXPECT_FALSE(ini.ValueExists("Inicial", ";Comentada"));
    EXPECT_EQ(ini.ReadString("Inicial", "Falta", "d"), "d");
    EXPECT_EQ(ini.ReadString("Outra", "Chave", "d"), "d");
    EXPECT_EQ(ini.ReadString("seção", "k", "d"), "ç");
    EXPECT_TRUE(ini.SectionExists("SEÇÃO"));
    EXPECT_EQ(ini.ReadSection("inicial"), (std::vector<std::string>{"Chave", "Vazia", "Igual"}));
    EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"Inicial", "SeÇÃO"}));
}

TEST_F(IniFileTest, SeesWhatAnotherWriterPutOnDisk) {
    IniFile a(path_), b(path_);
    a.WriteString("S", "x", "1");
    EXPECT_EQ(b.ReadString("S", "x", ""), "1");
    b.WriteString("S", "y", "2");
    a.WriteString("S", "z", "3");  // must not drop y
    EXPECT_EQ(Bytes(), "[S]\r\nx=1\r\ny=2\r\nz=3\r\n");
    b.WriteString("S", "x", "9");  // same size, same instant: still seen
    EXPECT_EQ(a.ReadString("S", "x", ""), "9");
    fs::remove(path_);
    EXPECT_FALSE(a.ValueExists("S", "x"));
}

TEST_F(IniFileTest, DeleteKeyRemovesOnlyThatLine) {
    Put("[A]\r\nk=1\r\nj=2\r\n");
    IniFile ini(path_);
    ini.DeleteKey("a", "K");
    ini.DeleteKey("a", "nenhuma");
    EXPECT_EQ(Bytes(), "[A]\r\nj=2\r\n");
}

TEST_F(IniFileTest, AWriteThatCannotReachTheDiskThrowsAndLeavesNoTemporaryFile) {
    IniFile ini(dir_ / "nao-existe" / "Config.ini");
    EXPECT_THROW(ini.WriteString("A", "k", "v"), IniFileError);
    EXPECT_FALSE(fs::exists(dir_ / "nao-existe"));

    fs::create_directory(dir_ / "pasta.ini");
    EXPECT_THROW(IniFile{dir_ / "pasta.ini"}.WriteString("A", "k", "v"), IniFileError);
    for (const auto& e : fs::directory_iterator(dir_)) EXPECT_EQ(e.path().filename(), "pasta.ini");
}

// Several keys go in one rewrite; when it fails, the file and what this object reads stay as on
// disk, so a later write of another key does not carry the refused ones along.
TEST_F(IniFileTest, SeveralKeysReachTheDiskTogetherOrNotAtAll) {
    Put("[Inicial]\r\nA=1\r\n");
    IniFile ini(path_);
    ini.WriteStrings("Inicial", {{"B", "2"}, {"a", "3"}, {"C", ""}});
    EXPECT_EQ(Bytes(), "[Inicial]\r\nA=3\r\nB=2\r\nC=\r\n");

    // A disk that fills during the rewrite leaves the file as it was, and the object reads the
    // disk again; once there is room the next write goes through.
    const std::string antes = Bytes();
    EXPECT_EQ(talvex::test::ComDiscoCheio(10, [&] {
                  EXPECT_THROW(ini.WriteStrings("Inicial", {{"A", "9"}, {"D", "4"}}), IniFileError);
                  EXPECT_EQ(Bytes(), antes);
                  EXPECT_EQ(ini.ReadString("Inicial", "A", "?"), "3");
                  EXPECT_FALSE(ini.ValueExists("Inicial", "D"));
                  talvex::test::DiscoLivre();
                  ini.WriteString("Inicial", "E", "5");
                  EXPECT_EQ(Bytes(), "[Inicial]\r\nA=3\r\nB=2\r\nC=\r\nE=5\r\n");
                  // No temporary file is left behind.
                  for (const auto& e : fs::directory_iterator(dir_)) EXPECT_EQ(e.path(), path_);
              }),
              0);
}

// Config.ini holds the file server's password: a rewrite keeps the mode its owner gave it, a new
// file is its owner's only, and the temporary file is made where nobody can have put a link.
TEST_F(IniFileTest, ARewriteKeepsTheFilesModeAndANewFileIsTheOwnersOnly) {
    IniFile novo(dir_ / "Novo.ini");
    novo.WriteString("FTP", "Senha", "segredo");
    EXPECT_EQ(fs::status(dir_ / "Novo.ini").permissions(), fs::perms::owner_read | fs::perms::owner_write);

    Put("[FTP]\r\nSenha=x\r\n");
    for (const fs::perms modo : {fs::perms::owner_read | fs::perms::owner_write,
                                 fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read}) {
        fs::permissions(path_, modo);
        IniFile ini(path_);
        ini.WriteString("FTP", "Senha", "outra");
        EXPECT_EQ(fs::status(path_).permissions(), modo);
    }
    // The old fixed temporary names are no trap: a link there is neither followed nor written.
    const fs::path alvo = dir_ / "alvo";
    std::ofstream(alvo) << "intacto";
    fs::create_symlink(alvo, dir_ / ("Config.ini.tmp" + std::to_string(::getpid())));
    IniFile ini(path_);
    ini.WriteString("FTP", "Senha", "terceira");
    EXPECT_EQ(talvex::test::readText(alvo), "intacto");
    EXPECT_EQ(ini.ReadString("FTP", "Senha", ""), "terceira");
}

// A file that cannot be read is no error until it is used: each read and write then says why.
TEST_F(IniFileTest, AFileThatCannotBeReadThrowsOnUseNotOnCreation) {
    fs::create_directory(path_);
    IniFile ini(path_);
    EXPECT_THROW(ini.ValueExists("A", "k"), IniFileError);
    EXPECT_THROW(ini.ReadString("A", "k", "d"), IniFileError);
    EXPECT_THROW(ini.WriteString("A", "k", "v"), IniFileError);
    try {
        ini.ReadSections();
        FAIL();
    } catch (const IniFileError& e) {
        EXPECT_NE(std::string(e.what()).find(path_.string()), std::string::npos) << e.what();
    }
}

// A file another editor saved (Notepad's UTF-8 puts a byte-order mark first) reads as the same
// settings and is written back in its own form, its mark kept.
TEST_F(IniFileTest, AFileSavedByAnotherEditorKeepsItsEncoding) {
    const struct {
        const char* nome;
        std::string antes;
        std::string depois;  // after a new key and a changed one
    } casos[] = {
        {"Windows-1252", "[Inicial]\r\nExecucaoAutomatica=S\r\nHist=Ca\xE7\x61\r\n",
         "[Inicial]\r\nExecucaoAutomatica=N\r\nHist=Ca\xE7\x61\r\nUsuario=Jo\xE3o\r\n"},
        {"UTF-8 with its mark", "\xEF\xBB\xBF[Inicial]\r\nExecucaoAutomatica=S\r\nHist=Ca\xC3\xA7\x61\r\n",
         "\xEF\xBB\xBF[Inicial]\r\nExecucaoAutomatica=N\r\nHist=Ca\xC3\xA7\x61\r\nUsuario=Jo\xC3\xA3o\r\n"},
        {"UTF-8 without a mark", "[Inicial]\r\nExecucaoAutomatica=S\r\nHist=Ca\xC3\xA7\x61\r\n",
         "[Inicial]\r\nExecucaoAutomatica=N\r\nHist=Ca\xC3\xA7\x61\r\nUsuario=Jo\xC3\xA3o\r\n"},
        {"UTF-16 with its mark", std::string("\xFF\xFE[\0I\0]\0\n\0k\0=\0\xE7\0", 16),
         std::string("\xFF\xFE[\0I\0]\0\r\0\n\0k\0=\0\xE7\0\r\0\n\0n\0=\0\xE3\0\r\0\n\0", 32)},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        Put(c.antes);
        IniFile ini(path_);
        if (ini.SectionExists("I")) {
            EXPECT_EQ(ini.ReadString("I", "k", ""), "ç");
            ini.WriteString("I", "n", "ã");
        } else {
            ASSERT_EQ(ini.ReadSections(), std::vector<std::string>{"Inicial"});
            EXPECT_EQ(ini.ReadString("Inicial", "ExecucaoAutomatica", ""), "S");
            EXPECT_EQ(ini.ReadString("Inicial", "Hist", ""), "Caça");
            ini.WriteStrings("Inicial", {{"ExecucaoAutomatica", "N"}, {"Usuario", "João"}});
        }
        EXPECT_EQ(Bytes(), c.depois);
    }
}

// Bytes that are no text in any form are named in the error, and nothing is written over them.
TEST_F(IniFileTest, AFileThatIsNoTextIsNamedAndLeftAsItIs) {
    const std::string binario("\xEF\xBB\xBF[Inicial]\r\nk=\xFF\r\n", 19);
    Put(binario);
    IniFile ini(path_);
    try {
        ini.ValueExists("Inicial", "k");
        ADD_FAILURE() << "read as settings";
    } catch (const IniFileError& e) {
        EXPECT_EQ(std::string(e.what()), "O arquivo " + path_.string() +
                                             " não pode ser lido como configurações: texto que não é UTF-8 válido "
                                             "após a marca de ordem de bytes UTF-8");
    }
    EXPECT_THROW(ini.WriteString("Inicial", "k", "v"), IniFileError);
    EXPECT_EQ(Bytes(), binario);
}

}  // namespace
