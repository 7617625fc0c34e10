// Conexao.ini's reading rule and writing, and the connection dialog's own rules.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <array>
#include <csignal>

#include <fstream>
#include <string>
#include <vector>

#include "forms/shell/BancosTeste.h"
#include "forms/shell/conexao/ConexaoIni.h"
#include "forms/shell/conexao/TFrmConexao.h"
#include "support/TempDir.h"

namespace talvex::testing {
namespace {

namespace fs = std::filesystem;

// Walks every key in enum order and collects each one LinhaDaChave matches, so an empty result
// means no key and two names would mean an ambiguous line.
std::vector<std::string> ChavesDaLinha(const std::string& linha) {
    std::vector<std::string> r;
    for (std::size_t i = 0; i < TotalChavesConexao; ++i)
        if (LinhaDaChave(linha, static_cast<ChaveConexao>(i))) r.emplace_back(NomesChavesConexao[i]);
    return r;
}

// The key is the name before the "=": a value that holds a key's name (a password "Tipo2024")
// gives nothing but its own key.
TEST(ConexaoIni, ALineGivesTheKeyNamedBeforeItsEqualsSign) {
    struct Caso {
        const char* linha;
        std::vector<std::string> chaves;
        const char* valor;
    };
    // The key name is matched as written, case included, after blanks around it are trimmed. The
    // value is everything after the first "=", with its blanks kept (" 3"). A line with no "="
    // gives the whole line as its value.
    const Caso casos[] = {
        {"Local=S", {"Local"}, "S"},
        {"LocalContigencia=S", {"LocalContigencia"}, "S"},
        {"IPBdOficial=10.0.0.1", {"IPBdOficial"}, "10.0.0.1"},
        {"SenhaBD=a=b", {"SenhaBD"}, "a=b"},  // value after the first "="
        {"SenhaBD=Tipo2024", {"SenhaBD"}, "Tipo2024"},
        {"SenhaBD=MeuLocal1", {"SenhaBD"}, "MeuLocal1"},
        {"SenhaBD=NmBdOficial=X", {"SenhaBD"}, "NmBdOficial=X"},
        {"NmBdOficial=Local", {"NmBdOficial"}, "Local"},
        {"NmBdContigencia=Local", {"NmBdContigencia"}, "Local"},
        {"  Tipo = 3", {"Tipo"}, " 3"},
        {"\tUsuarioBD\t=ana", {"UsuarioBD"}, "ana"},
        {"tipo=3", {}, "3"},           // the key's text as written
        {"MeuTipo=3", {}, "3"},        // the whole name, not a part of it
        {"Tipo", {}, "Tipo"},          // no "=": no key
        {"=Tipo", {}, "Tipo"},
        {"", {}, ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.linha);
        EXPECT_EQ(ChavesDaLinha(c.linha), c.chaves);
        EXPECT_EQ(ValorDaLinha(c.linha), c.valor);
    }
}

TEST(ConexaoIni, WrittenWholeInOrderReadableByTheOwnerOnly) {
    test::TempDir dir("conexaoini");
    const fs::path arquivo = dir / "Conexao.ini";
    std::ofstream(arquivo) << "lixo antigo\n";
    // The file starts with every permission bit set, so that the 0600 checked below comes from the
    // write itself.
    fs::permissions(arquivo, fs::perms::all);
    // With umask 0, the resulting mode cannot come from masking; the old mask is restored right
    // after.
    const mode_t antes = ::umask(0);  // even with nothing masked
    // The eleven values are written in key order as eleven CRLF lines, and the old content is
    // gone.
    GravaConexaoIni(arquivo, {"4", "OFICIAL", "S", "", "", "", "CONTINGÊNCIA", "", "N", "ana", "senha"});
    ::umask(antes);
    struct stat st {};
    ASSERT_EQ(::stat(arquivo.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // The accented name is written with bytes other than the UTF-8 given, yet reading it back at
    // index 6 yields "CONTINGÊNCIA" again.
    EXPECT_EQ(readText(arquivo),
              "Tipo=4\r\nNmBdOficial=OFICIAL\r\nLocal=S\r\nIPBdOficial=\r\nIPBdUnificado=\r\nIPBdContigencia=\r\n"
              "NmBdContigencia=CONTING\xCA" "NCIA\r\nNmBdUnificado=\r\nLocalContigencia=N\r\nUsuarioBD=ana\r\n"
              "SenhaBD=senha\r\n");
    std::vector<std::pair<ChaveConexao, std::string>> lidos;
    LeConexaoIni(arquivo, [&](ChaveConexao k, const std::string& v) { lidos.emplace_back(k, v); });
    // One pair per line, empty values included.
    ASSERT_EQ(lidos.size(), 11u);
    EXPECT_EQ(lidos[6].second, "CONTINGÊNCIA");
}

// Saved by another editor: read as the same lines, and rewritten in the form it had (Notepad's
// byte-order mark kept); a file that is no text is named, never taken for an empty one.
TEST(ConexaoIni, AFileSavedByAnotherEditorIsReadAndRewrittenInItsForm) {
    test::TempDir dir("conexaoini");
    const fs::path arquivo = dir / "Conexao.ini";
    const std::array<std::string, TotalChavesConexao> valores{"4", "OFICIAL", "S", "", "", "", "CONTINGÊNCIA",
                                                                "", "N", "ana", "senha"};
    const std::string linhas = "Tipo=4\r\nNmBdOficial=OFICIAL\r\nLocal=S\r\nIPBdOficial=\r\nIPBdUnificado=\r\n"
                               "IPBdContigencia=\r\nNmBdContigencia=CONTINGÊNCIA\r\nNmBdUnificado=\r\n"
                               "LocalContigencia=N\r\nUsuarioBD=ana\r\nSenhaBD=senha\r\n";
    // Each pass reads a two-key file and then rewrites all eleven keys; the leading mark, when
    // present, must still prefix the rewritten file.
    for (const std::string marca : {"\xEF\xBB\xBF", ""}) {
        SCOPED_TRACE(marca.empty() ? "UTF-8" : "UTF-8 with its mark");
        std::ofstream(arquivo, std::ios::binary) << marca << "NmBdOficial=OFICIAL\r\nNmBdContigencia=CONTINGÊNCIA\r\n";
        std::vector<std::pair<ChaveConexao, std::string>> lidos;
        LeConexaoIni(arquivo, [&](ChaveConexao k, const std::string& v) { lidos.emplace_back(k, v); });
        EXPECT_EQ(lidos, (std::vector<std::pair<ChaveConexao, std::string>>{
                             {ChaveConexao::NmBdOficial, "OFICIAL"}, {ChaveConexao::NmBdContigencia, "CONTINGÊNCIA"}}));
        GravaConexaoIni(arquivo, valores);
        EXPECT_EQ(readText(arquivo), marca + linhas);
    }
    // Text with zero bytes between its letters must throw ConexaoInvalida naming the file; if it
    // returns instead, the test fails.
    std::ofstream(arquivo, std::ios::binary) << std::string("N\0m\0B\0d\0", 8);
    try {
        LeConexaoIni(arquivo, [](ChaveConexao, const std::string&) {});
        ADD_FAILURE() << "read as settings";
    } catch (const ConexaoInvalida& e) {
        EXPECT_EQ(std::string(e.what()).rfind("O arquivo " + arquivo.string() + " não pode ser lido como configurações: ", 0),
                  0u)
            << e.what();
    }
}

// The file is replaced only once the new one is whole: a write that fails half-way (here the
// size limit of the process) leaves the old file, its mode and no temporary file behind.
TEST(ConexaoIni, AFailedWriteLeavesTheOldFileWhole) {
    test::TempDir dir("conexaoini");
    const fs::path arquivo = dir / "Conexao.ini";
    const std::array<std::string, TotalChavesConexao> antigos{"4", "OFICIAL", "S", "", "", "", "CONTINGENCIA",
                                                                "", "N", "ana", "senha"};
    GravaConexaoIni(arquivo, antigos);
    const std::string antes = readText(arquivo);
    {
        struct Limite {
            rlimit antes{};
            // A default member initializer runs before the constructor body, so SIGXFSZ is
            // ignored, and its old handler saved, before the size limit is set.
            void (*sinal)(int) = ::signal(SIGXFSZ, SIG_IGN);
            Limite() {
                ::getrlimit(RLIMIT_FSIZE, &antes);
                rlimit pequeno = antes;
                // A 40-byte limit lets any new file fail part-way, so the write fails with an
                // error instead of killing the process by signal.
                pequeno.rlim_cur = 40;
                ::setrlimit(RLIMIT_FSIZE, &pequeno);
            }
            ~Limite() {
                ::setrlimit(RLIMIT_FSIZE, &antes);
                ::signal(SIGXFSZ, sinal);
            }
        } limite;
        std::array<std::string, TotalChavesConexao> novos = antigos;
        // Index 10 is the last value; lengthening it only makes sure the new file is longer than
        // the limit.
        novos[10] = "outra senha bem mais comprida que o limite";
        EXPECT_THROW(GravaConexaoIni(arquivo, novos), std::runtime_error);
    }
    // The limit and the signal were restored when the block ended, so these checks run without
    // them.
    EXPECT_EQ(readText(arquivo), antes);
    struct stat st {};
    ASSERT_EQ(::stat(arquivo.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    std::vector<std::string> arquivos;
    // Only Conexao.ini may remain, so no temporary file from the failed write is left behind.
    for (const auto& e : fs::directory_iterator(dir.path())) arquivos.push_back(e.path().filename().string());
    EXPECT_EQ(arquivos, std::vector<std::string>{"Conexao.ini"});
}

class DialogoConexao : public ::testing::Test {
protected:
    test::TempDir dir{"frmconexao"};
    // Built after dir, on a path that has no file yet.
    TFrmConexao d{dir / "Conexao.ini"};
};

TEST_F(DialogoConexao, DesignState) {
    EXPECT_EQ(d.caption(), "Configura Conexão");
    EXPECT_FALSE(d.PodeContinuar);
    ASSERT_EQ(d.ComboBoxVersao.items().count(), 6);
    EXPECT_EQ(d.ComboBoxVersao.items()[0], "Sybase SQL Anywhere 7");
    EXPECT_EQ(d.ComboBoxVersao.items()[5], "Sybase SQL Anywhere 12");
    EXPECT_EQ(d.ComboBoxVersao.itemIndex(), 0);
    EXPECT_EQ(d.GroupBoxVersao.caption(), "Versão do Banco de Dados:");
    EXPECT_EQ(d.GroupBoxOficial.caption(), "BD Oficial");
    EXPECT_EQ(d.GroupBoxContigencia.caption(), "BD Contigencia");
    EXPECT_EQ(d.GroupBoxDadosConexao.caption(), "Dados Conexão:");
    EXPECT_EQ(d.BitBtn1.caption(), "OK");
    EXPECT_EQ(d.BitBtn2.caption(), "&Fechar");
}

// Only the official box locks its IP: read-only and clBtnFace when checked, editable and clWhite
// when unchecked.
TEST_F(DialogoConexao, TheOfficialLocalBoxLocksTheIp) {
    d.CheckBoxTipoBDOficial.setChecked(true);
    EXPECT_TRUE(d.EditIpBdOficial.readOnly());
    EXPECT_EQ(d.EditIpBdOficial.color(), vcl::clBtnFace);
    d.CheckBoxTipoBDOficial.setChecked(false);
    EXPECT_FALSE(d.EditIpBdOficial.readOnly());
    EXPECT_EQ(d.EditIpBdOficial.color(), vcl::clWhite);
    d.CheckBoxTipoBDContigencia.setChecked(true);  // the contingency box has no such rule
    EXPECT_FALSE(d.EditIpBdContigencia.readOnly());
}

// Reading sets only the keys that are present, so EditUsuario keeps "antes". A Tipo that is not a
// number, is empty or is too large throws with this exact message.
TEST_F(DialogoConexao, ReadingSetsTheControlsAndLeavesTheMissingOnes) {
    d.EditUsuario.setText("antes");
    std::ofstream(dir / "Conexao.ini", std::ios::binary) << "Tipo=3\r\nLocal=S\r\nNmBdOficial=BASE\r\n";
    d.LeArquivo();
    EXPECT_EQ(d.ComboBoxVersao.text(), "Sybase SQL Anywhere 10");
    EXPECT_TRUE(d.CheckBoxTipoBDOficial.checked());
    EXPECT_TRUE(d.EditIpBdOficial.readOnly());
    EXPECT_EQ(d.EditNmBancoOficial.text(), "BASE");
    EXPECT_EQ(d.EditUsuario.text(), "antes");
    for (const char* tipo : {"sete", "", "99999999999"}) {
        SCOPED_TRACE(tipo);
        std::ofstream(dir / "Conexao.ini", std::ios::binary) << "Tipo=" << tipo << "\r\n";
        try {
            d.LeArquivo();
            ADD_FAILURE() << "aceito";
        } catch (const ConexaoInvalida& e) {
            EXPECT_EQ(e.what(), "Conexao.ini: Tipo inválido: \"" + std::string(tipo) + "\" (use um número inteiro)");
        }
    }
}

// Fechar writes no file and leaves PodeContinuar false; OK writes the file even from the design
// state and sets PodeContinuar.
TEST_F(DialogoConexao, FecharWritesNothing) {
    d.BitBtn2.click();
    EXPECT_FALSE(fs::exists(dir / "Conexao.ini"));
    EXPECT_FALSE(d.PodeContinuar);
    d.BitBtn1.click();
    EXPECT_TRUE(fs::exists(dir / "Conexao.ini"));
    EXPECT_TRUE(d.PodeContinuar);
}

}  // namespace
}  // namespace talvex::testing
