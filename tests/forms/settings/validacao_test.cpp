#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "forms/settings/Validacao.h"

using namespace talvex;

namespace {

TEST(CodigoEmpresaTest, OneToThreeDigitsArePaddedAndNothingElsePasses) {
    struct Caso {
        std::string texto;
        std::optional<std::string> codigo;
    };
    const Caso casos[] = {
        {"1", "001"},
        {"12", "012"},
        {"123", "123"},
        {"007", "007"},
        {"0", "000"},
        {"", std::nullopt},
        {"1234", std::nullopt},
        {"0001", std::nullopt},
        {"a", std::nullopt},
        {"1a", std::nullopt},
        {" 1", std::nullopt},
        {"1 ", std::nullopt},
        {"1 2", std::nullopt},
        {"-1", std::nullopt},
        {"+1", std::nullopt},
        {"1.0", std::nullopt},
        {"x' OR '1'='1", std::nullopt},
        {"0'", std::nullopt},
        {"\xEF\xBC\x91", std::nullopt},  // full-width one
        {std::string("1\0", 2), std::nullopt},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE("\"" + c.texto + "\"");
        EXPECT_EQ(CodigoEmpresa(c.texto), c.codigo);
    }
}

TEST(IdentificadorBDTest, OnlyPlainIdentifiersUpTo128Characters) {
    struct Caso {
        std::string nome;
        bool valido;
    };
    const Caso casos[] = {
        {"DBA", true},
        {"dba", true},
        {"_replica", true},
        {"ana2", true},
        {"u@loja#1$", true},
        {"A" + std::string(127, 'b'), true},
        {"A" + std::string(128, 'b'), false},
        {"", false},
        {"2ana", false},
        {"@ana", false},
        {"$ana", false},
        {"o'brien", false},
        {"DBA'", false},
        {"dba.x", false},
        {"DBA.FIRE_TRIGGERS = 'OFF'; --", false},
        {"ana maria", false},
        {"ana-maria", false},
        {"\"DBA\"", false},
        {"[DBA]", false},
        {"ana;", false},
        {"jos\xC3\xA9", false},  // accented letter
        {"ana\n", false},
        {std::string("ana\0x", 5), false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE("\"" + c.nome + "\"");
        EXPECT_EQ(IdentificadorBD(c.nome), c.valido);
    }
}

TEST(NomeBancoSemCaminhoTest, NoSeparatorNoDotDotUpTo128Characters) {
    struct Caso {
        std::string nome;
        bool valido;
    };
    const Caso casos[] = {
        {"", true},  // not configured
        {"OFICIAL", true},
        {"base.2024", true},
        {"CONTINGÊNCIA", true},
        {std::string(128, 'A'), true},
        {std::string(129, 'A'), false},
        {"dados/OFICIAL", false},
        {"/OFICIAL", false},
        {"C:\\base", false},
        {"..", false},
        {"../OFICIAL", false},
        {"base..2024", false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE("\"" + c.nome.substr(0, 40) + "\"");
        EXPECT_EQ(NomeBancoSemCaminho(c.nome), c.valido);
    }
}

}  // namespace
