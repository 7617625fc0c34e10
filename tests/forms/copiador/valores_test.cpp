// A source field as the copiers' statements write it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "forms/copiador/Valores.h"
#include "framework/SqlLiterals.h"

namespace talvex::copiador {
namespace {

std::string numero(const db::Value& v) {
    db::Field f({"X", db::FieldType::Decimal, 18, 4}, 0);
    f.set(v);
    return NumeroOuZero(f);
}

// A decimal is written as its double would print (AjustaNumero), read off its digits: every
// shape of digits, near the limits where the double's text takes an exponent or loses digits.
TEST(NumeroOuZero, DecimalsAsTheirDoublesPrint) {
    const char* casos[] = {"0",       "-0.00",    "12.50",     "-12.50",     "007.10",      "100",
                           "1000.000", "0.5",      "0.05",      "0.00001",    "0.000001",    "-0.000010",
                           "123456789012345", "12345678901234.5", "0.12345678901234", "999999999999999",
                           "1.0000000000000", "-99999.99990", "5.", ".5", "1e5", "+3", "-", "1.2.3", "12a"};
    for (const char* d : casos)
        EXPECT_EQ(numero(db::Decimal{d, 0}), AjustaNumero(db::Decimal{d, 0}.toDouble())) << d;
    // Every place of one digit among zeros, every place of the point, up to 16 digits (beyond 15 the
    // digits stay as they are).
    for (int digitos = 1; digitos <= 16; ++digitos)
        for (int escala = 0; escala <= digitos; ++escala)
            for (char marca : {'1', '9', '5', '0'})
                for (int lugar = 0; lugar < digitos; ++lugar) {
                    std::string s(static_cast<std::size_t>(digitos), '0');
                    s[static_cast<std::size_t>(lugar)] = marca;
                    if (escala > 0) s.insert(s.size() - static_cast<std::size_t>(escala), escala == digitos ? "0." : ".");
                    for (const std::string& d : {s, "-" + s}) {
                        const db::Decimal v{d, escala};
                        const bool longo = std::count_if(d.begin(), d.end(), [](char c) { return c >= '0' && c <= '9'; }) > 15;
                        EXPECT_EQ(numero(v), longo ? Literal(v) : AjustaNumero(v.toDouble())) << d;
                    }
                }
    EXPECT_EQ(numero(db::Value()), "0");
    EXPECT_EQ(numero(db::Value(std::int64_t{9007199254740993})), "9007199254740993");
    EXPECT_EQ(numero(db::Value(0.1)), "0.1");
}

}  // namespace
}  // namespace talvex::copiador
