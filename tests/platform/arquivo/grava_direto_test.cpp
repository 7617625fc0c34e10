// A file written in place over its old text: exactly the new bytes, owner-only, never through a link,
// and after a write that fails nothing that reads as whole.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "platform/arquivo/Gravacao.h"
#include "support/DiscoCheio.h"
#include "support/Scripts.h"
#include "support/TempDir.h"

namespace talvex::arquivo {
namespace {

TEST(GravaDireto, ANewTextReplacesALongerOneExactly) {
    test::TempDir dir("grava");
    const auto f = dir / "traco.txt";
    GravaDireto(f, std::string(5000, 'a'), 0644);
    GravaDireto(f, "BEGIN\r\nEND", 0600);
    EXPECT_EQ(test::readText(f), "BEGIN\r\nEND");
    struct stat st {};
    ASSERT_EQ(::stat(f.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    GravaDireto(f, "", 0600);
    EXPECT_EQ(std::filesystem::file_size(f), 0u);
}

TEST(GravaDireto, ALinkInItsPlaceIsRefused) {
    test::TempDir dir("grava");
    GravaDireto(dir / "alvo.txt", "intacto");
    std::filesystem::create_symlink(dir / "alvo.txt", dir / "traco.txt");
    EXPECT_THROW(GravaDireto(dir / "traco.txt", "novo"), ErroGravacao);
    EXPECT_EQ(test::readText(dir / "alvo.txt"), "intacto");
}

// Past the disk's room: an error, and neither the old text nor a part of the new one left.
TEST(GravaDireto, AWriteThatFailsLeavesNothingThatReadsAsWhole) {
    test::TempDir dir("grava");
    const auto f = dir / "traco.txt";
    GravaDireto(f, std::string(100, 'v'));
    EXPECT_EQ(test::ComDiscoCheio(1000, [&] { EXPECT_THROW(GravaDireto(f, std::string(4000, 'n')), ErroGravacao); }), 0);
    EXPECT_EQ(std::filesystem::file_size(f), 0u);
}

}  // namespace
}  // namespace talvex::arquivo
