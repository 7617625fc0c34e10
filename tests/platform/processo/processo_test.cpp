// Outside programs: each argument reaches the program as it is, the exit status and the last error
// line of the child, its working folder.
#include <gtest/gtest.h>

#include "platform/processo/Processo.h"
#include "support/Scripts.h"
#include "support/TempDir.h"

namespace talvex::processo {
namespace {

// Quotes, blanks and switch-like texts are arguments, never split or taken as more switches.
TEST(Processo, EveryArgumentArrivesAsItIs) {
    test::TempDir dir;
    const std::vector<std::string> argumentos{"a \"b\" -sdel", "", "\"", "x\" \"-y", "d'Ávila\\ \t*"};
    std::vector<std::string> chamada{"-c", "for a in \"$@\"; do printf '%s|' \"$a\"; done > saida", "sh"};
    chamada.insert(chamada.end(), argumentos.begin(), argumentos.end());
    ASSERT_EQ(Executa("sh", chamada, dir.path()).codigo, 0);
    std::string esperado;
    for (const std::string& a : argumentos) esperado += a + "|";
    EXPECT_EQ(test::readText(dir / "saida"), esperado);
}

TEST(Processo, ExitStatusErrorLineAndFolder) {
    test::TempDir dir;
    const Saida s = Executa("sh", {"-c", "echo primeira >&2; echo ultima >&2; touch aqui; exit 3"}, dir.path());
    EXPECT_EQ(s.codigo, 3);
    EXPECT_EQ(s.erro, "ultima");
    EXPECT_TRUE(std::filesystem::exists(dir / "aqui"));
    EXPECT_EQ(Executa("true", {}).codigo, 0);
    // Standard input is no terminal: a program that reads it ends.
    EXPECT_EQ(Executa("sh", {"-c", "read x; exit 5"}).codigo, 5);
    EXPECT_THROW(Executa("programa-que-nao-existe-talvex", {}), ErroProcesso);
}

// A secret reaches the child on its standard input, whole, and then the input ends; it is in no
// parameter of the child.
TEST(Processo, TextOnStandardInput) {
    test::TempDir dir;
    const Saida s = Executa("sh", {"-c", "cat > lido; tr '\\0' ' ' < /proc/$$/cmdline > parametros"}, dir.path(),
                            "pwd=S3GR3D0;x\nsegunda");
    EXPECT_EQ(s.codigo, 0) << s.erro;
    EXPECT_EQ(test::readText(dir / "lido"), "pwd=S3GR3D0;x\nsegunda");
    EXPECT_EQ(test::readText(dir / "parametros").find("S3GR3D0"), std::string::npos);
    EXPECT_THROW(Executa("true", {}, {}, std::string(5000, 'x')), ErroProcesso);
}

}  // namespace
}  // namespace talvex::processo
