// Where a coupon file goes by the outcome of its order, and that nothing is lost on the way.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "forms/cupom/arquivo/DestinoCupom.h"
#include "platform/vcl/Form.h"
#include "support/Scripts.h"
#include "support/TempDir.h"

namespace talvex::cupom {
namespace {

namespace fs = std::filesystem;

// Returns the names of the entries directly inside `d`. A folder that was never created gives an
// empty set, so it compares equal to {} instead of throwing.
std::set<std::string> Nomes(const fs::path& d) {
    std::set<std::string> n;
    if (fs::is_directory(d))
        for (const auto& e : fs::directory_iterator(d)) n.insert(e.path().filename().string());
    return n;
}

// Each test starts with company 001's folders made under a fresh temporary directory and one
// pending file, P0000007_000123.TXT, holding "venda 7". Log lines go to the memo MemoLogExecucao
// of a form the fixture owns.
class DestinoCupom : public ::testing::Test {
protected:
    void SetUp() override {
        CriaPastas(pastas);
        std::ofstream(pastas.DirAProcessar / "P0000007_000123.TXT", std::ios::binary) << "venda 7";
    }
    // Builds the output settings from the fixture's folders and memo, so a call varies only the
    // move and automatic flags.
    SaidaCupom Saida(bool move, bool automatica) { return {pastas, move, automatica, memo}; }
    test::TempDir dir{"destino"};
    // Members initialise in declaration order, so `dir` must stay above `pastas` and `form` above
    // `memo`, or each would use an unbuilt object.
    PastasCupom pastas = PastasDaEmpresa(dir.path(), "001", "");
    vcl::Form form;
    vcl::Memo& memo = form.add<vcl::Memo>("MemoLogExecucao");
};

TEST_F(DestinoCupom, TheFoldersOfACompany) {
    EXPECT_EQ(pastas.DirProcessados, dir / "Reprocessa" / "Processados" / "001");
    EXPECT_EQ(pastas.DirNaoProcessadosUni, dir / "Reprocessa" / "NaoProcessadosUNI" / "001");
    // CriaPastas leaves the UNI folder uncreated, while the four checked below must exist.
    EXPECT_FALSE(fs::exists(pastas.DirNaoProcessadosUni));
    for (const fs::path* p : {&pastas.DirReprocessa, &pastas.DirProcessados, &pastas.DirNaoProcessados, &pastas.DirAProcessar})
        EXPECT_TRUE(fs::is_directory(*p)) << *p;
    // A non-empty third argument becomes the pending folder as it stands, with neither the base
    // path nor the company code added.
    EXPECT_EQ(PastasDaEmpresa(dir.path(), "002", "/bkp/cupons").DirAProcessar, fs::path("/bkp/cupons"));
    // Of these names, 1, 001 and A1 are accepted. The empty name, the dot names, a slash, four
    // digits, a space and an accented letter are refused.
    for (const char* e : {"", "..", ".", "1/2", "0001", "a b", "é"}) EXPECT_FALSE(EmpresaDePasta(e)) << e;
    for (const char* e : {"1", "001", "A1"}) EXPECT_TRUE(EmpresaDePasta(e)) << e;
}

TEST_F(DestinoCupom, AWrittenOrderMovesItsFileByHandOnly) {
    // Without the move flag the file stays pending. With it the file goes to Processados
    // unchanged, and neither call logs anything.
    ArquivoGravado(Saida(false, false), "P0000007_000123.TXT");
    EXPECT_EQ(Nomes(pastas.DirAProcessar).size(), 1u);
    ArquivoGravado(Saida(true, false), "P0000007_000123.TXT");
    EXPECT_TRUE(Nomes(pastas.DirAProcessar).empty());
    EXPECT_EQ(test::readText(pastas.DirProcessados / "P0000007_000123.TXT"), "venda 7");
    EXPECT_EQ(memo.lines().count(), 0);
}

// The cases show the outcomes. A move takes the file out of the pending folder, except in
// automatic mode, which leaves the original there and puts a copy in NaoProcessados. Without a
// move the error file gets "_para_uni", and the coupon goes to UNI only when that folder already
// exists.
TEST_F(DestinoCupom, AFailedOrderByOutcome) {
    const struct {
        const char* caso;
        bool move, automatica, pastaUni;
        std::set<std::string> aProcessar, naoProcessados, uni;
    } casos[] = {
        {"à mão", true, false, false, {}, {"P0000007_000123.TXT", "PV0000007_Erro.txt"}, {}},
        {"à mão em modo automático", true, true, false, {"P0000007_000123.TXT"},
         {"P0000007_000123.TXT", "PV0000007_Erro.txt"}, {}},
        {"sem mover", false, false, true, {"P0000007_000123.TXT"}, {"PV0000007_para_uni_Erro.txt"},
         {"P0000007_000123.TXT"}},
        {"sem mover e sem a pasta UNI", false, false, false, {"P0000007_000123.TXT"}, {"PV0000007_para_uni_Erro.txt"}, {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // Removing the whole Reprocessa tree and calling SetUp again recreates the folders and the
        // pending file, so no case sees files left by the one before.
        fs::remove_all(pastas.DirReprocessa);
        SetUp();
        if (c.pastaUni) fs::create_directories(pastas.DirNaoProcessadosUni);
        memo.lines().clear();
        ArquivoFalhou(Saida(c.move, c.automatica), "P0000007_000123.TXT", "0000007", "Produto 12 sem cadastro");
        EXPECT_EQ(Nomes(pastas.DirAProcessar), c.aProcessar);
        EXPECT_EQ(Nomes(pastas.DirNaoProcessados), c.naoProcessados);
        EXPECT_EQ(Nomes(pastas.DirNaoProcessadosUni), c.uni);
        // The error file is the set's last name in every case: "PV..." sorts after "P0..." because
        // 'V' (0x56) is above '0' (0x30).
        const std::string erro = *c.naoProcessados.rbegin();
        EXPECT_EQ(test::readText(pastas.DirNaoProcessados / erro), "Produto 12 sem cadastro\r\n");
        EXPECT_EQ(memo.lines().lines(), (std::vector<std::string>{"P0000007_000123.TXT: Produto 12 sem cadastro"}));
    }
}

// The copy that did not replace the older file used to be followed by the delete of the source.
TEST_F(DestinoCupom, ANameTakenInTheFailedFilesKeepsBothAndSaysSo) {
    // Files with both target names already exist, so the move and the error file must each take a
    // free name.
    std::ofstream(pastas.DirNaoProcessados / "P0000007_000123.TXT", std::ios::binary) << "tentativa anterior";
    std::ofstream(pastas.DirNaoProcessados / "PV0000007_Erro.txt", std::ios::binary) << "erro anterior\r\n";
    // Both new files get ".2" before their extension, and the older files keep their contents. The
    // log gets three lines, and the first two are the notices of the renamed files.
    ArquivoFalhou(Saida(true, false), "P0000007_000123.TXT", "0000007", "Falha nova");
    EXPECT_EQ(test::readText(pastas.DirNaoProcessados / "P0000007_000123.TXT"), "tentativa anterior");
    EXPECT_EQ(test::readText(pastas.DirNaoProcessados / "P0000007_000123.2.TXT"), "venda 7");
    EXPECT_EQ(test::readText(pastas.DirNaoProcessados / "PV0000007_Erro.txt"), "erro anterior\r\n");
    EXPECT_EQ(test::readText(pastas.DirNaoProcessados / "PV0000007_Erro.2.txt"), "Falha nova\r\n");
    EXPECT_TRUE(Nomes(pastas.DirAProcessar).empty());
    ASSERT_EQ(memo.lines().count(), 3);
    EXPECT_EQ(memo.lines()[0], "Arquivo P0000007_000123.TXT: já havia outro com este nome em " +
                                   pastas.DirNaoProcessados.string() + "; gravado como P0000007_000123.2.TXT");
    EXPECT_EQ(memo.lines()[1], "Arquivo PV0000007_Erro.txt: já havia outro com este nome em " +
                                   pastas.DirNaoProcessados.string() + "; gravado como PV0000007_Erro.2.txt");
}

// A file that names no order names its error file by its own name, cut to leave room for the end
// and a number: never inside a character, so the name stays UTF-8 (a character of two or three
// bytes across the cut goes whole).
TEST_F(DestinoCupom, AFailedFileWithALongNameNamesItsErrorFileCutBetweenCharacters) {
    // The cases fit a prefix cut at 200 bytes on a character boundary. 199 A's plus a two-byte É
    // would make 201 bytes, and 198 B's plus a three-byte € would also make 201, so those
    // characters go whole. 200 C's fit exactly.
    const struct {
        std::string frente, prefixo;  // the name before its ".TXT"; the error file's name before "_Erro.txt"
    } casos[] = {
        {std::string(199, 'A') + "ÉÉ", std::string(199, 'A')},
        {std::string(198, 'B') + "€€", std::string(198, 'B')},
        {std::string(200, 'C') + "É", std::string(200, 'C')},
    };
    for (const auto& c : casos) {
        // Only the first letter is traced, since the whole prefix runs to about 200 characters.
        SCOPED_TRACE(c.prefixo.substr(0, 1));
        const std::string nome = c.frente + ".TXT";
        std::ofstream(pastas.DirAProcessar / nome, std::ios::binary) << "sem pedido";
        // An empty order number makes the error file take its name from the failed file's own
        // name.
        ArquivoFalhou(Saida(true, false), nome, "", "Arquivo fora do formato");
        // Exactly the cut name plus "_Erro.txt" must exist, while the moved coupon file keeps its
        // full name.
        EXPECT_EQ(Nomes(pastas.DirNaoProcessados).count(c.prefixo + "_Erro.txt"), 1u);
        EXPECT_EQ(test::readText(pastas.DirNaoProcessados / nome), "sem pedido");
    }
}

}  // namespace
}  // namespace talvex::cupom
