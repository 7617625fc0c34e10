// dBASE tables: what is written reads back as it was, in Windows-1252 on disk; what the field
// cannot hold is refused, never cut.
#include <gtest/gtest.h>

#include "platform/dbase/TabelaDbf.h"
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

TEST(TabelaDbf, AMissingFileIsAnError) {
    test::TempDir dir;
    EXPECT_THROW(LeituraDbf(dir / "NADA.DBF"), ErroDbf);
}

}  // namespace
}  // namespace talvex::dbase
