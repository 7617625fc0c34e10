// A file written whole again and again through one open descriptor holds, after every write,
// exactly that write's bytes, readable by its owner only; a link in its place is refused.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/arquivo/Gravacao.h"
#include "support/TempDir.h"

namespace talvex::arquivo {
namespace {

std::string conteudo(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(Regravavel, HoldsExactlyTheLastWrite) {
    test::TempDir dir{"regravavel"};
    const auto arquivo = dir.path() / "VexFCLogProduto.txt";
    std::ofstream(arquivo) << "um texto antigo, mais longo que os novos";
    std::filesystem::permissions(arquivo, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                              std::filesystem::perms::group_read | std::filesystem::perms::others_read);
    Regravavel r(arquivo);
    EXPECT_EQ(conteudo(arquivo), "um texto antigo, mais longo que os novos");  // not emptied when opened
    for (const std::string texto : {"BEGIN\r\nINSERT ... um lote longo\r\nEND\r\n", "curto", "", "médio: ação\r\n"}) {
        r.grava(texto);
        EXPECT_EQ(conteudo(arquivo), texto);
    }
    struct stat st {};
    ASSERT_EQ(::stat(arquivo.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(Regravavel, ALinkInItsPlaceIsRefused) {
    test::TempDir dir{"regravavel"};
    std::ofstream(dir.path() / "alvo.txt") << "intacto";
    std::filesystem::create_symlink(dir.path() / "alvo.txt", dir.path() / "traco.txt");
    EXPECT_THROW(Regravavel(dir.path() / "traco.txt"), ErroGravacao);
    EXPECT_EQ(conteudo(dir.path() / "alvo.txt"), "intacto");
}

}  // namespace
}  // namespace talvex::arquivo
