// Files moved and copied into folders: nothing is ever replaced or lost.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "platform/arquivo/Movimento.h"
#include "support/Scripts.h"
#include "support/TempDir.h"

namespace {
// Bytes more than the file system takes that a folder's name limit is said to be, as a file system
// that counts names otherwise tells it (in characters, or more than it takes).
long NomeAMais = 0;
}  // namespace

// The test program's own, ahead of the C library's: the limit as such a file system says it.
extern "C" long pathconf(const char* caminho, int nome) noexcept {
    using Real = long (*)(const char*, int);
    static const Real real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "pathconf"));
    const long n = real(caminho, nome);
    return nome == _PC_NAME_MAX && n > 0 ? n + NomeAMais : n;
}

namespace talvex::arquivo {
namespace {

namespace fs = std::filesystem;

void Grava(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }
std::string Le(const fs::path& p) { return test::readText(p); }
std::set<std::string> Nomes(const fs::path& d) {
    std::set<std::string> n;
    for (const auto& e : fs::directory_iterator(d)) n.insert(e.path().filename().string());
    return n;
}

class Movimento : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(origem);
        fs::create_directories(alvo);
    }
    test::TempDir dir{"movimento"};
    fs::path origem = dir / "AProcessar";
    fs::path alvo = dir / "Processados";
};

TEST_F(Movimento, AFreeNameTakesTheFileAndTheSourceGoes) {
    Grava(origem / "P0000001.TXT", "venda 1");
    const Destino d = MoveParaPasta(origem / "P0000001.TXT", alvo);
    EXPECT_EQ(d.caminho, alvo / "P0000001.TXT");
    EXPECT_FALSE(d.nomeTrocado);
    EXPECT_EQ(Le(alvo / "P0000001.TXT"), "venda 1");
    EXPECT_TRUE(Nomes(origem).empty());
}

// The name already holds another file: both are kept, the moved one under a numbered name that
// still reads as the same order and coupon.
TEST_F(Movimento, ATakenNameKeepsBothFiles) {
    Grava(alvo / "P0000001_1234.TXT", "antiga");
    Grava(alvo / "P0000001_1234.2.TXT", "outra antiga");
    Grava(origem / "P0000001_1234.TXT", "nova");
    const Destino d = MoveParaPasta(origem / "P0000001_1234.TXT", alvo);
    EXPECT_TRUE(d.nomeTrocado);
    EXPECT_EQ(d.caminho, alvo / "P0000001_1234.3.TXT");
    EXPECT_EQ(Le(alvo / "P0000001_1234.TXT"), "antiga");
    EXPECT_EQ(Le(alvo / "P0000001_1234.2.TXT"), "outra antiga");
    EXPECT_EQ(Le(alvo / "P0000001_1234.3.TXT"), "nova");
    EXPECT_TRUE(Nomes(origem).empty());
}

// A move cut short leaves the file in both folders: moved again, the source simply goes.
TEST_F(Movimento, TheSameContentsAlreadyThereAreNotCopiedTwice) {
    Grava(alvo / "P0000002.TXT", "igual");
    Grava(origem / "P0000002.TXT", "igual");
    const Destino d = MoveParaPasta(origem / "P0000002.TXT", alvo);
    EXPECT_TRUE(d.jaEstava);
    EXPECT_EQ(Nomes(alvo), (std::set<std::string>{"P0000002.TXT"}));
    EXPECT_TRUE(Nomes(origem).empty());
}

TEST_F(Movimento, AMoveIntoTheFilesOwnFolderKeepsIt) {
    Grava(origem / "P0000003.TXT", "x");
    MoveParaPasta(origem / "P0000003.TXT", origem);
    EXPECT_EQ(Le(origem / "P0000003.TXT"), "x");
}

TEST_F(Movimento, AMoveThatCannotHappenLeavesTheSource) {
    Grava(origem / "P0000004.TXT", "x");
    EXPECT_THROW(MoveParaPasta(origem / "P0000004.TXT", dir / "nao_existe"), ErroGravacao);
    Grava(dir / "arquivo", "");  // a file where the folder should be
    EXPECT_THROW(MoveParaPasta(origem / "P0000004.TXT", dir / "arquivo"), ErroGravacao);
    EXPECT_EQ(Le(origem / "P0000004.TXT"), "x");
    EXPECT_TRUE(Nomes(alvo).empty());
}

TEST_F(Movimento, ACopyKeepsTheSourceAndNeverReplaces) {
    Grava(origem / "P0000005.TXT", "nova");
    Grava(alvo / "P0000005.TXT", "antiga");
    ::chmod((origem / "P0000005.TXT").c_str(), 0640);
    const Destino d = CopiaParaPasta(origem / "P0000005.TXT", alvo);
    EXPECT_EQ(d.caminho, alvo / "P0000005.2.TXT");
    EXPECT_EQ(Le(origem / "P0000005.TXT"), "nova");
    EXPECT_EQ(Le(alvo / "P0000005.TXT"), "antiga");
    EXPECT_EQ(Le(alvo / "P0000005.2.TXT"), "nova");
    EXPECT_EQ(fs::status(alvo / "P0000005.2.TXT").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_TRUE(CopiaParaPasta(origem / "P0000005.TXT", alvo).jaEstava);
    EXPECT_EQ(Nomes(alvo).size(), 2u);  // no hidden leftovers either
}

TEST_F(Movimento, ANewFileNeverReplacesAnOlderOne) {
    EXPECT_EQ(GravaNovo(alvo, "PV0000001_Erro.txt", "primeiro\r\n").caminho, alvo / "PV0000001_Erro.txt");
    EXPECT_EQ(GravaNovo(alvo, "PV0000001_Erro.txt", "segundo\r\n").caminho, alvo / "PV0000001_Erro.2.txt");
    EXPECT_EQ(Le(alvo / "PV0000001_Erro.txt"), "primeiro\r\n");
    EXPECT_EQ(Le(alvo / "PV0000001_Erro.2.txt"), "segundo\r\n");
    EXPECT_EQ(NomeNumerado("SEMEXTENSAO", 2), "SEMEXTENSAO.2");
}

// A name at the file system's limit whose numbered form would pass it: the end of the part before
// the number is cut, so the name fits and keeps its front and extension. The same on a file system
// that says it takes longer names than it does: the name refused as too long is cut shorter.
TEST_F(Movimento, ANumberedNameThatWouldNotFitIsCut) {
    for (const long aMais : {0L, 100L}) {
        SCOPED_TRACE(aMais);
        NomeAMais = aMais;
        struct Volta {
            ~Volta() { NomeAMais = 0; }
        } volta;
        fs::remove_all(alvo);
        fs::create_directories(alvo);
        const std::string longo = "P0000007." + std::string(255 - 13, '9') + ".TXT";
        ASSERT_EQ(longo.size(), 255u);
        Grava(alvo / longo, "antiga");
        Grava(origem / longo, "nova");
        const Destino d = MoveParaPasta(origem / longo, alvo);
        EXPECT_TRUE(d.nomeTrocado);
        EXPECT_TRUE(d.nomeEncurtado);
        EXPECT_EQ(d.caminho, alvo / ("P0000007." + std::string(255 - 15, '9') + ".2.TXT"));
        EXPECT_EQ(Le(d.caminho), "nova");
        EXPECT_EQ(Le(alvo / longo), "antiga");
        EXPECT_TRUE(Nomes(origem).empty());
        const std::string erro = std::string(250, 'X') + "_Erro.txt";  // a new file's name too long at once
        const Destino e = GravaNovo(alvo, erro, "erro\r\n");
        EXPECT_TRUE(e.nomeEncurtado);
        EXPECT_FALSE(e.nomeTrocado);
        EXPECT_EQ(e.caminho.filename().string(), std::string(250, 'X') + "_.txt");
        EXPECT_EQ(Nomes(alvo).size(), 3u);  // no hidden leftovers either
    }
    // Never inside a character: "É" is two bytes.
    EXPECT_EQ(NomeNumerado("ÉÉÉ.TXT", 2, 11), "ÉÉ.2.TXT");
    EXPECT_EQ(NomeNumerado("ÉÉÉ.TXT", 2, 9), "É.2.TXT");
    EXPECT_EQ(NomeNumerado("P0000001.TXT", 2, 255), "P0000001.2.TXT");
}

// Another file system: the file is copied whole under its final name before the source goes.
TEST_F(Movimento, AcrossFileSystems) {
    if (!fs::is_directory("/dev/shm")) GTEST_SKIP() << "sem /dev/shm";
    test::TempDir outro(std::string("/dev/shm/movimento"));
    fs::path longe = outro.path();
    if (fs::path(longe).parent_path() != "/dev/shm") GTEST_SKIP();
    Grava(origem / "P0000006.TXT", std::string(200000, 'x'));
    Grava(longe / "P0000006.TXT", "antiga");
    const Destino d = MoveParaPasta(origem / "P0000006.TXT", longe);
    EXPECT_EQ(d.caminho, longe / "P0000006.2.TXT");
    EXPECT_EQ(Le(longe / "P0000006.2.TXT"), std::string(200000, 'x'));
    EXPECT_EQ(Nomes(longe).size(), 2u);
    EXPECT_TRUE(Nomes(origem).empty());
}

}  // namespace
}  // namespace talvex::arquivo
