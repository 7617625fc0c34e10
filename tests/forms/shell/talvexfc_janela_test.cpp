// The program started with its window: the boxes of the start reach the operator and wait for
// him, instead of being answered unseen on the error output.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Programa.h"
#include "forms/shell/AppHome.h"
#include "forms/shell/MainBlock.h"

namespace {

namespace fs = std::filesystem;
using talvex::testing::Execucao;
using talvex::testing::Executa;

const fs::path kBuild{TALVEX_BINARY_DIR};

struct Inicio {
    const char* nome;
    bool outraCopia;  // another copy holds the home
};
[[maybe_unused]] void PrintTo(const Inicio& i, std::ostream* os) { *os << i.nome; }

class TalvexfcJanelaTest : public ::testing::TestWithParam<Inicio> {};

TEST_P(TalvexfcJanelaTest, TheStartsBoxWaitsForTheOperator) {
    const fs::path programa = kBuild / "src" / "app" / "talvexfc";
    if (!fs::exists(kBuild / "src" / "libtalvex_gui.a") || !fs::exists(programa))
        GTEST_SKIP() << "built without the window";
    const fs::path home = fs::temp_directory_path() / ("talvexfc_janela_" + std::to_string(::getpid()) + "_" +
                                                       GetParam().nome);
    fs::remove_all(home);
    fs::create_directories(home);
    talvex::MainBlock primeira{talvex::AppHome(home)};
    if (GetParam().outraCopia) {
        ASSERT_TRUE(primeira.TravaInstancia());
    }

    const fs::path erros = home / "stderr.txt";
    // Still there after a while: a box is open and nobody answers it.
    const Execucao e = Executa(programa, home, {"--home", home.string()}, "/dev/null", erros,
                               std::chrono::milliseconds(2000), {"QT_QPA_PLATFORM=offscreen"});
    const bool terminou = e.terminou;
    std::ifstream in(erros);
    std::stringstream saida;
    saida << in.rdbuf();
    EXPECT_FALSE(terminou) << saida.str();
    EXPECT_EQ(saida.str().find("Validação"), std::string::npos) << saida.str();
    fs::remove_all(home);
}

INSTANTIATE_TEST_SUITE_P(Inicios, TalvexfcJanelaTest,
                         ::testing::Values(Inicio{"SegundaCopia", true}, Inicio{"SemConexaoIni", false}),
                         [](const auto& i) { return std::string(i.param.nome); });

}  // namespace
