// Whole files read only when they are regular files within the bound: a pipe or a device is
// refused before anything is read.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "platform/arquivo/Leitura.h"
#include "support/TempDir.h"

namespace talvex::arquivo {
namespace {

namespace fs = std::filesystem;

ErroLeitura::Causa Causa(const fs::path& p, std::size_t maximo) {
    try {
        LeArquivoComum(p, maximo);
    } catch (const ErroLeitura& e) {
        return e.causa;
    }
    ADD_FAILURE() << p << " read";
    return ErroLeitura::Causa::Sistema;
}

TEST(LeituraArquivo, ARegularFileUpToTheBoundAndNothingElse) {
    test::TempDir dir("leitura");
    const fs::path arquivo = dir.path() / "dez.txt";
    std::ofstream(arquivo, std::ios::binary) << std::string("0123456789");
    EXPECT_EQ(LeArquivoComum(arquivo, 10), "0123456789");
    EXPECT_EQ(LeArquivoComum(arquivo, 1000), "0123456789");
    EXPECT_EQ(Causa(arquivo, 9), ErroLeitura::Causa::Grande);
    const fs::path vazio = dir.path() / "vazio.txt";
    std::ofstream(vazio, std::ios::binary).flush();
    EXPECT_EQ(LeArquivoComum(vazio, 0), "");

    const fs::path fifo = dir.path() / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(Causa(fifo, 10), ErroLeitura::Causa::NaoComum);  // no writer: an open that waited would hang here
    EXPECT_EQ(Causa("/dev/zero", 10), ErroLeitura::Causa::NaoComum);
    EXPECT_EQ(Causa(dir.path(), 10), ErroLeitura::Causa::Pasta);
    EXPECT_EQ(Causa(dir.path() / "nao_existe", 10), ErroLeitura::Causa::Sistema);
    try {
        LeArquivoComum(dir.path(), 10);
    } catch (const ErroLeitura& e) {
        EXPECT_EQ(std::string(e.what()), dir.path().string() + " é uma pasta, não um arquivo");
    }
}

}  // namespace
}  // namespace talvex::arquivo
