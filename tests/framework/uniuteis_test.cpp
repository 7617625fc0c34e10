#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "support/TempDir.h"
#include "framework/UniUteis.h"
#include "platform/rtl/DateTime.h"

using namespace talvex;

namespace {
struct Shown {
    std::string text, caption;
    MsgIcon icon;
};
// Records what the unit would show.
class Messages : public ::testing::Test {
protected:
    void SetUp() override {
        SetMessageHook([this](const std::string& t, const std::string& c, MsgIcon i) { shown.push_back({t, c, i}); });
    }
    void TearDown() override { SetMessageHook(nullptr); }
    std::vector<Shown> shown;
};
}  // namespace

TEST(UniUteis, TextHelpers) {
    EXPECT_EQ(Espaco(3), "   ");
    EXPECT_EQ(Espaco(-1), "");
    EXPECT_EQ(Replique("ab", 3), "ababab");
    EXPECT_EQ(Alltrim("  a b  c "), "abc");
    EXPECT_EQ(TiraPonto("1.234.567,89"), "1234.567,89");
    EXPECT_EQ(TiraPontoMaisVirgulaString("1.234,56"), "123456");
    EXPECT_EQ(FazMascara(2), ",0.00;-,0.00");
    EXPECT_EQ(FazMascara(0), ",0;-,0");
    EXPECT_EQ(Iif(true, 1, 2.5), 1.0);
    EXPECT_EQ(Iff(false, std::string("a"), "b"), "b");
}

TEST(UniUteis, StrZero) {
    const std::tuple<double, int, int, const char*> cases[] = {
        {7, 3, 0, "007"}, {12.5, 6, 2, "012.50"}, {-5, 3, 0, "0-5"}, {123456, 3, 0, "123456"},
        {2.675, 0, 2, "2.68"}, {0.5, 2, 0, "01"},
    };
    for (auto [n, z, d, text] : cases) EXPECT_EQ(StrZero(n, z, d), text) << n;
}

TEST(UniUteis, Alinha) {
    const std::tuple<const char*, TAlinhamento, int, const char*> cases[] = {
        {"ABC", walEsquerdo, 5, "ABC  "},
        {"ABC", walDireito, 5, "  ABC"},
        {"ABC", walCentro, 8, "   ABC  "},
        {"ABCDEF", walCentro, 4, "ABCD"},
        {"A B C", walJustificado, 9, "A    B  C"},  // every blank of a run widens in later passes
        {"A B C", walJustificado, 8, "A   B  C"},
        {"  A B", walJustificado, 7, "  A   B"},  // leading blanks are not widened
        {"ABC", walJustificado, 6, "ABC   "},     // no inner blank: padded on the right
        {"  ", walJustificado, 4, "    "},
        {"Ação", walEsquerdo, 6, "Ação  "},       // characters, not bytes
        {"Ação x", walCentro, 3, "Açã"},
    };
    for (auto [t, pos, n, text] : cases) EXPECT_EQ(Alinha(t, pos, n), text) << t << " " << n;
}

TEST(UniUteis, NumbersFromCells) {
    EXPECT_EQ(Desmascara("(011) 3456-7890"), "01134567890");
    EXPECT_EQ(Desmascara("12.345-6"), "123456");
    const std::string longText = " " + std::string(130, 'x') + "1 ";
    EXPECT_EQ(Desmascara(longText), longText.substr(1, 131));
    // The 128 limit counts characters: 126 accented ones and a digit are 253 bytes.
    std::string accented;
    for (int i = 0; i < 126; ++i) accented += "ç";
    EXPECT_EQ(Desmascara(accented + "1"), "1");
    EXPECT_EQ(Desmascara(accented + "12 "), accented + "12");
    EXPECT_EQ(DesmascaraNumero("R$ -1.234,50"), "-1234,50");
    EXPECT_EQ(DesmascaraNumero("-"), "-0");
    EXPECT_TRUE(NumericoInteiro("0123"));
    EXPECT_FALSE(NumericoInteiro(""));
    EXPECT_FALSE(NumericoInteiro("1,2"));
    EXPECT_TRUE(Numerico("-1,2"));
    EXPECT_FALSE(Numerico("1.2"));
    const std::pair<const char*, double> cells[] = {
        {"", 0}, {"1.234,56", 1234.56}, {"-", 0}, {"abc", 0}, {"1-2", 0}, {"1,2,3", 0}, {"R$ 10,5", 10.5}, {"-3", -3},
    };
    for (auto [text, v] : cells) EXPECT_DOUBLE_EQ(CellToFloat(text), v) << text;
    char k = 'a';
    KeyPressNumerico(k);
    EXPECT_EQ(k, 0);
    k = '5';
    KeyPressNumerico(k);
    EXPECT_EQ(k, '5');
    k = 8;
    KeyPressNumerico(k);
    EXPECT_EQ(k, 8);
}

// Half away from zero on the 15-digit decimal form, never on the binary neighbour.
TEST(UniUteis, ArredondaRoundingRule) {
    const std::tuple<double, int, double> cases[] = {
        {2.675, 2, 2.68}, {-2.675, 2, -2.68}, {1.005, 2, 1.01}, {0.125, 2, 0.13}, {-0.125, 2, -0.13},
        {2.665, 2, 2.67}, {1.2345, 3, 1.235}, {2.5, 0, 3}, {-2.5, 0, -3}, {0.004, 2, 0}, {1234.5678, 1, 1234.6},
        {0.1 + 0.2, 1, 0.3}, {99.995, 2, 100},
    };
    for (auto [n, q, r] : cases) EXPECT_DOUBLE_EQ(Arredonda(n, q), r) << n << " " << q;
}

TEST(UniUteis, Mascara) {
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"00/00/0000;0", "010224", "01/02/2024"},
        {"00/00/0000;0", "010275", "01/02/1975"},
        {"99/99/9999;0", "01/02/60", "01/02/2060"},
        {"99/99/9999;0", "01/02/61", "01/02/1961"},
        {"00/00/0000;0", "01022024", "01/02/2024"},
        {"00/00/0000;0", "", "  /  /    "},
        {"(000) 000-0000;0", "1134567890", "(113) 456-7890"},
        {"(000) 000-0000;0", "(113) 456-7890", "(113) 456-7890"},  // not digits only: unchanged
    };
    for (auto [m, c, text] : cases) EXPECT_EQ(Mascara(m, c), text) << m << " " << c;
    EXPECT_EQ(MascaraStrTelefone("0113456789"), "(011) 345-6789");
    EXPECT_EQ(MascaraStrTelefone("01134567890"), "(011) 3456-7890");
    EXPECT_EQ(MascaraStrTelefone("011345678"), "(011) 34-5678");
    EXPECT_EQ(MascaraStrTelefone("(011) 345-6789"), "(011) 345-6789");
    EXPECT_EQ(MascaraStrTelefone("34567890"), "");
}

TEST_F(Messages, TaxNumbers) {
    EXPECT_TRUE(vercpf("123.456.789-09", true));
    EXPECT_TRUE(vercgc("11.222.333/0001-81", true));
    EXPECT_TRUE(shown.empty());
    EXPECT_FALSE(vercpf("", true));
    EXPECT_FALSE(vercpf("   .   .   -  ", true));
    EXPECT_FALSE(vercgc("  .   .   /    -", true));
    EXPECT_TRUE(shown.empty());

    EXPECT_FALSE(vercpf("123.456.789-00", true));
    EXPECT_FALSE(vercgc("11.222.333/0001-82", true));
    EXPECT_FALSE(vercgc("11.222.33x/0001-81", true));
    EXPECT_FALSE(vercgc("11.222.333/0001-82", false));
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].text, "C.P.F. Inválido !");
    EXPECT_EQ(shown[1].text, "CNPJ Inválido !");
    EXPECT_EQ(shown[2].text, "Valor informado não é válido !");
    for (const auto& s : shown) {
        EXPECT_EQ(s.caption, "Atenção!");
        EXPECT_EQ(s.icon, MsgIcon::Error);
    }
}

TEST_F(Messages, CPFCGC) {
    EXPECT_EQ(CPFCGC("12345678909", false, true), "123.456.789-09");
    EXPECT_EQ(CPFCGC("11.222.333/0001-81", false, true), "11.222.333/0001-81");
    EXPECT_EQ(CPFCGC("12345678900", true, true), "123.456.789-00");
    EXPECT_EQ(CPFCGC("123", true, true), "123");
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(CPFCGC("12345678900", false, true), "");
    EXPECT_EQ(CPFCGC("123", false, true), "");
    EXPECT_EQ(CPFCGC("123", false, false), "");
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, "C.P.F. Inválido !");
    EXPECT_EQ(shown[1].text, "CPF ou CNPJ Inválido !");
    EXPECT_EQ(shown[1].icon, MsgIcon::Error);
}

TEST_F(Messages, DataValida) {
    const std::pair<const char*, bool> cases[] = {
        {"01/01/1900", true}, {"31/12/1899", false}, {"01/01/2100", true}, {"31/12/2100", false},
        {"31/02/2020", false}, {"29/02/2024", true}, {"  /  /    ", false}, {"", false},
    };
    for (auto [d, ok] : cases) EXPECT_EQ(DataValida(d, nullptr, false), ok) << d;
    EXPECT_TRUE(shown.empty());
    EXPECT_FALSE(DataValida("31/02/2020", nullptr, true));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "Data inválida");
    EXPECT_EQ(shown[0].icon, MsgIcon::Warning);
}

namespace {
struct TinyGrid {
    std::vector<std::vector<std::string>> rows;
    int cols = 3;
    int RowCount() const { return static_cast<int>(rows.size()); }
    void setRowCount(int n) { rows.resize(static_cast<std::size_t>(n), std::vector<std::string>(static_cast<std::size_t>(cols))); }
    int ColCount() const { return cols; }
    std::string& Cells(int c, int r) { return rows.at(static_cast<std::size_t>(r)).at(static_cast<std::size_t>(c)); }
};
TinyGrid filled(int n) {
    TinyGrid g;
    g.setRowCount(n);
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < 3; ++c) g.Cells(c, r) = std::to_string(r) + char('a' + c);
    return g;
}
}  // namespace

TEST(UniUteis, StringGrids) {
    TinyGrid g = filled(4);
    ReajustaGrid(g, 1, 2);  // only columns 0 and 1 move
    ASSERT_EQ(g.RowCount(), 3);
    EXPECT_EQ(g.Cells(0, 1), "2a");
    EXPECT_EQ(g.Cells(2, 1), "1c");
    EXPECT_EQ(g.Cells(0, 2), "3a");
    TinyGrid two = filled(2);
    ReajustaGrid(two, 0, 3);
    ASSERT_EQ(two.RowCount(), 2);
    EXPECT_EQ(two.Cells(0, 0), "1a");
    EXPECT_EQ(two.Cells(0, 1), "");

    TinyGrid big = filled(10);
    LimpaStringGrid(big);
    ASSERT_EQ(big.RowCount(), 2);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_EQ(big.Cells(c, r), "") << r << c;
}

TEST(UniUteis, ArquivoEmUso) {
    const test::TempDir tmp{"uso"};
    const auto& dir = tmp.path();
    const std::string file = (dir / "a.txt").string();
    EXPECT_FALSE(ArquivoEmUso(file));  // missing
    std::ofstream(file) << "x";
    EXPECT_FALSE(ArquivoEmUso(file));
    EXPECT_FALSE(ArquivoEmUso(file));  // our own probe left no lock behind

    // Another process holds a write lock on it.
    int ready[2], release[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const int fd = ::open(file.c_str(), O_RDWR);
        struct flock fl {};
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        const char ok = fd >= 0 && ::fcntl(fd, F_OFD_SETLK, &fl) == 0 ? '1' : '0';
        (void)!::write(ready[1], &ok, 1);
        char c;
        (void)!::read(release[0], &c, 1);
        ::_exit(0);
    }
    char ok = 0;
    ASSERT_EQ(::read(ready[0], &ok, 1), 1);
    ASSERT_EQ(ok, '1');
    EXPECT_TRUE(ArquivoEmUso(file));
    (void)!::write(release[1], "x", 1);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_FALSE(ArquivoEmUso(file));
    for (int fd : {ready[0], ready[1], release[0], release[1]}) ::close(fd);
}
