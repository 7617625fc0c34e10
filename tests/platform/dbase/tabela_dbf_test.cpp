// dBASE tables: what is written reads back as it was, in Windows-1252 on disk; what the field
// cannot hold is refused, never cut.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/dbase/TabelaDbf.h"
#include "platform/rtl/DateTime.h"
#include "support/Scripts.h"
#include "support/TempDir.h"

namespace talvex::dbase {
namespace {

using Linha = std::vector<std::optional<std::string>>;

const std::vector<Campo> kCampos{{"NOME", TipoCampo::Caractere, 12, 0},
                                 {"VALOR", TipoCampo::Numero, 12, 4},
                                 {"DATA", TipoCampo::Data, 8, 0}};

TEST(TabelaDbf, RowsReadBackWithTheirFieldsAndCodePage) {
    test::TempDir dir;
    const auto arquivo = dir / "T.DBF";
    EscritaDbf t(arquivo, kCampos);
    t.adiciona({"Ação Ünica", "-12.5", "1899-12-30"});
    t.adiciona({"  NULL", "7", std::nullopt});
    t.adiciona({std::nullopt, std::nullopt, "2024-02-29"});
    t.fecha();

    // Accents are single Windows-1252 bytes on disk.
    EXPECT_NE(test::readText(arquivo).find("A\xE7\xE3o \xDCnica"), std::string::npos);

    LeituraDbf l(arquivo);
    ASSERT_EQ(l.campos().size(), 3u);
    EXPECT_EQ(l.campos()[1].nome, "VALOR");
    EXPECT_EQ(l.campos()[1].tipo, TipoCampo::Numero);
    EXPECT_EQ(l.campos()[1].tamanho, 12);
    EXPECT_EQ(l.campos()[1].decimais, 4);
    EXPECT_EQ(l.campos()[2].tipo, TipoCampo::Data);
    ASSERT_EQ(l.linhas(), 3);
    const std::vector<Linha> esperado{{"Ação Ünica", "-12.5000", "1899-12-30"},
                                      {"  NULL", "7.0000", std::nullopt},
                                      {std::nullopt, std::nullopt, "2024-02-29"}};
    for (int i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j)
            EXPECT_EQ(l.valor(i, kCampos[j].nome), esperado[i][j]) << i << "," << j;
    EXPECT_EQ(l.valor(0, "valor"), "-12.5000");
    EXPECT_THROW(l.valor(0, "OUTRO"), ErroDbf);
}

TEST(TabelaDbf, ValuesTheFieldCannotHoldAreRefusedAndTheRowIsNotAdded) {
    const Linha recusadas[] = {
        {"treze letras!", "1", std::nullopt},  // longer than the field
        {"€ ok", "1", std::nullopt},            // fits: the euro sign is one byte
        {"日本", "1", std::nullopt},             // no such characters in the code page
        {"x", "1.12345", std::nullopt},         // more decimals than the field
        {"x", "12345678", std::nullopt},        // 12345678.0000 is 13 characters
        {"x", "1) OR 1=1", std::nullopt},       // no number
        {"x", "1", "2024-2-3"},                 // no date
    };
    test::TempDir dir;
    EscritaDbf t(dir / "T.DBF", kCampos);
    int aceitas = 0;
    for (const Linha& l : recusadas) {
        try {
            t.adiciona(l);
            ++aceitas;
        } catch (const ErroDbf&) {
        }
    }
    t.fecha();
    EXPECT_EQ(aceitas, 1);
    LeituraDbf l(dir / "T.DBF");
    ASSERT_EQ(l.linhas(), 1);
    EXPECT_EQ(l.valor(0, "NOME"), "€ ok");
}

// A table abandoned before it is closed (its writer failed) leaves the earlier file whole and no
// half-written one beside it; one closed whole replaces it.
TEST(TabelaDbf, TheEarlierFileStaysUntilTheNewOneIsWhole) {
    test::TempDir dir;
    {
        EscritaDbf t(dir / "T.DBF", kCampos);
        t.adiciona({"antiga", "1", std::nullopt});
        t.fecha();
    }
    const std::string antes = test::readText(dir / "T.DBF");
    {
        EscritaDbf t(dir / "T.DBF", kCampos);
        t.adiciona({"nova", "2", std::nullopt});
        EXPECT_EQ(test::readText(dir / "T.DBF"), antes);
    }
    EXPECT_EQ(test::readText(dir / "T.DBF"), antes);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 1);
    {
        EscritaDbf t(dir / "T.DBF", kCampos);
        t.adiciona({"nova", "2", std::nullopt});
        t.fecha();
    }
    EXPECT_EQ(LeituraDbf(dir / "T.DBF").valor(0, "NOME"), "nova");
}

// The header's last-update date (year since 1900, month, day) is the day the table is made, with
// rows or without.
TEST(TabelaDbf, TheHeaderCarriesTheDayTheTableIsMade) {
    const struct {
        int ano, mes, dia, linhas;
    } casos[] = {{2026, 12, 10, 2}, {2000, 1, 5, 0}, {1999, 7, 31, 1}};
    struct Relogio {
        ~Relogio() { rtl::SetClock(nullptr); }
    } relogio;
    test::TempDir dir;
    for (const auto& k : casos) {
        SCOPED_TRACE(k.ano);
        rtl::SetClock([&] { return rtl::EncodeDate(k.ano, k.mes, k.dia) + rtl::EncodeTime(23, 59, 0, 0); });
        EscritaDbf t(dir / "T.DBF", kCampos);
        for (int i = 0; i < k.linhas; ++i) t.adiciona({"x", "1", std::nullopt});
        t.fecha();
        const std::string cabecalho = test::readText(dir / "T.DBF").substr(1, 3);
        EXPECT_EQ(cabecalho, std::string({static_cast<char>(k.ano - 1900), static_cast<char>(k.mes),
                                          static_cast<char>(k.dia)}));
        EXPECT_EQ(LeituraDbf(dir / "T.DBF").linhas(), k.linhas);
    }
}

TEST(TabelaDbf, AMissingFileIsAnError) {
    test::TempDir dir;
    EXPECT_THROW(LeituraDbf(dir / "NADA.DBF"), ErroDbf);
}

void TresLinhas(const std::filesystem::path& arquivo) {
    EscritaDbf t(arquivo, kCampos);
    for (const char* nome : {"um", "dois", "tres"}) t.adiciona({nome, "1", "2024-01-01"});
    t.fecha();
}

// A file from another station may lie in its header: the header must agree with the file's size
// before any record is read, and the fields must fill the record it declares.
TEST(TabelaDbf, AHeaderThatDoesNotAgreeWithTheFileIsRefused) {
    test::TempDir dir;
    const auto arquivo = dir / "T.DBF";
    TresLinhas(arquivo);
    const std::string bom = test::readText(arquivo);
    ASSERT_NO_THROW(LeituraDbf{arquivo});
    // The bytes from `pos` replaced, in a file of its own.
    const auto altera = [&](std::size_t pos, std::string bytes, const std::string& resto = "") {
        std::string s = bom;
        s.replace(pos, bytes.size(), bytes);
        s += resto;
        std::ofstream(arquivo, std::ios::binary | std::ios::trunc) << s;
    };
    const struct {
        const char* caso;
        std::size_t pos;
        std::string bytes;
        std::string resto;
    } casos[] = {
        {"1000 records claimed, 3 held", 4, std::string("\xE8\x03\x00\x00", 4), ""},
        {"0x7FFFFFFF records claimed", 4, std::string("\xFF\xFF\xFF\x7F", 4), ""},
        {"2 records claimed, 3 held", 4, std::string("\x02\x00\x00\x00", 4), ""},
        {"a record longer than its fields", 10, std::string("\x30\x00", 2), std::string(3 * (0x30 - 33), ' ')},
        {"bytes after the end mark", 0, "", "garbage"},
    };
    for (const auto& k : casos) {
        SCOPED_TRACE(k.caso);
        altera(k.pos, k.bytes, k.resto);
        EXPECT_THROW(LeituraDbf{arquivo}, ErroDbf);
    }
    // Without the optional end mark the file is whole.
    std::ofstream(arquivo, std::ios::binary | std::ios::trunc) << bom.substr(0, bom.size() - 1);
    EXPECT_EQ(LeituraDbf(arquivo).linhas(), 3);
}

TEST(TabelaDbf, ARecordMarkedDeletedIsSaid) {
    test::TempDir dir;
    const auto arquivo = dir / "T.DBF";
    TresLinhas(arquivo);
    std::string s = test::readText(arquivo);
    const std::size_t cabecalho = static_cast<unsigned char>(s[8]) | static_cast<unsigned char>(s[9]) << 8;
    const std::size_t registro = static_cast<unsigned char>(s[10]) | static_cast<unsigned char>(s[11]) << 8;
    s[cabecalho + registro] = '*';
    std::ofstream(arquivo, std::ios::binary | std::ios::trunc) << s;
    LeituraDbf l(arquivo);
    EXPECT_FALSE(l.excluida(0));
    EXPECT_TRUE(l.excluida(1));
    EXPECT_FALSE(l.excluida(2));
}

}  // namespace
}  // namespace talvex::dbase
