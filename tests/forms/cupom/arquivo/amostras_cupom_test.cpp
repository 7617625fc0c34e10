// The sample coupon files of talvexcupom: every one a whole coupon file, both kinds, sales the
// official database holds and sales it does not, the same bytes for the same seed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>

#include "forms/cupom/arquivo/LeituraCupom.h"
#include "platform/db/embedded/EmbeddedConnection.h"
#include "platform/rtl/DateTime.h"
#include "support/DadosGerados.h"
#include "support/Scripts.h"
#include "support/TempDir.h"

namespace talvex::cupom {
namespace {

namespace fs = std::filesystem;

// Runs the built talvexcupom program with `args`, sending its standard output to `saida`, and
// returns that output as text. A nonzero exit status throws with the whole command line, so the
// test stops instead of reading a partial list.
std::string Executa(const std::string& args, const fs::path& saida) {
    const std::string cmd = test::Programa("talvexcupom").string() + " " + args + " > " + saida.string();
    if (std::system(cmd.c_str()) != 0) throw std::runtime_error("falhou: " + cmd);
    return test::readText(saida);
}

TEST(AmostrasCupom, SampleFilesOfBothKindsForSalesTheOfficialDatabaseHoldsAndOthers) {
    TALVEX_PRECISA_DE("talvexgen", "talvexcupom");
    test::TempDir dir("amostras");
    const fs::path banco = dir / "OFICIAL.db";
    {
        // The official database gets the business schema and the generated rows of two companies.
        // The block ends the connection `c`'s lifetime before talvexcupom reads the file.
        auto c = db::openEmbedded(banco, "DBA");
        test::runScript(*c, fs::path(TALVEX_FIXTURES_DIR) / "schema" / "business.sql");
        test::runScriptText(*c, test::geraDados(dir.path(), "--rows 20 --companies 2 --today 2025-03-10"));
    }
    // Both runs share every argument but the output folder, so the later comparison of folders a
    // and b checks that seed 7 fixes the bytes.
    const std::string args = "--banco " + banco.string() + " --empresa 001 --vendas 12 --seed 7 --hoje 2025-03-10 --pasta ";
    std::istringstream lista(Executa(args + (dir / "a").string(), dir / "a.txt"));
    std::set<std::string> oficiais;
    int normais = 0, virtuais = 0, novas = 0, comCupom = 0, acentos = 0;
    std::string nome, tipo;
    // Each listed line is read as two whitespace-separated words: the file name and its kind. The
    // kind "oficial" marks a sale the database holds, and any other word marks a new one.
    while (lista >> nome >> tipo) {
        SCOPED_TRACE(nome);
        const auto n = LeNomeCupom(nome);
        ASSERT_TRUE(n);
        const ConteudoCupom c = LeArquivoCupom(dir / "a" / nome);
        ASSERT_FALSE(c.falha) << c.falha->texto();
        EXPECT_GE(ItensDoCupom(c.linhas).size(), 1u);
        (n->virtual_ ? virtuais : normais)++;
        // A name without a coupon part leaves `cupom` empty, so only files named with a coupon
        // number count here.
        comCupom += !n->cupom.empty();
        // Each line holding the byte 0xC3 at least once adds one to acentos.
        for (const std::string& l : c.linhas) acentos += l.find("\xC3") != std::string::npos;
        if (tipo == "oficial") {
            EXPECT_FALSE(n->virtual_);
            oficiais.insert(n->pedido);
        } else {
            ++novas;
        }
    }
    // The 12 requested sales must all appear: official ones by distinct order (the set drops
    // repeats) plus the new ones. An order listed twice as official would shrink the set and fail
    // this.
    EXPECT_EQ(oficiais.size() + static_cast<std::size_t>(novas), 12u);
    EXPECT_GE(oficiais.size(), 3u);
    EXPECT_GE(virtuais, 2);
    EXPECT_GE(normais, 4);
    EXPECT_GE(comCupom, 4);
    EXPECT_GE(acentos, 3);
    // Each official order number must match exactly one row of TBVENPEDIDO for company 001.
    auto c = db::openEmbedded(banco, "DBA");
    for (const std::string& p : oficiais) {
        auto rs = c->execute("SELECT COUNT(*) FROM DBA.TBVENPEDIDO WHERE EMPRESA = '001' AND PEDIDO = '" + p + "'");
        ASSERT_TRUE(rs && rs->next());
        EXPECT_EQ(rs->value(0).toText(), "1") << p;
    }
    // The same seed, the same files.
    Executa(args + (dir / "b").string(), dir / "b.txt");
    // Each file of run a must equal, byte for byte, the file of the same name in run b.
    for (const auto& e : fs::directory_iterator(dir / "a"))
        EXPECT_EQ(test::readText(e.path()), test::readText(dir / "b" / e.path().filename())) << e.path();
}

}  // namespace
}  // namespace talvex::cupom
