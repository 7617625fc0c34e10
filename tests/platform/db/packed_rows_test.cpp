// Rows packed to wait in memory come back value for value: every type, NULL beside an empty text,
// texts with quotes, line breaks, accents, a NUL byte and a length past one byte of its prefix.
#include <gtest/gtest.h>

#include "platform/db/PackedRows.h"

namespace talvex::db {
namespace {

TEST(PackedRows, EveryValueComesBackAsItWent) {
    const std::string longo(70000, 'x');
    const std::vector<std::vector<Value>> linhas{
        {Value(), Value(""), Value("O'Brien\r\nSão Paulo"), Value(std::string("a\0b", 3)), Value(longo)},
        {Value(std::int64_t{-9007199254740993}), Value(Decimal{"-12.50", 2}), Value(0.1), Value(true), Value(false)},
        {Value(Date{2026, 12, 14}), Value(Timestamp{{2024, 2, 29}, {23, 59, 58, 999999}}), Value(TimeOfDay{0, 0, 1, 5}),
         Value(Blob{0, 255, 10}), Value(Blob{})},
        {},
    };
    const PackedRows p(linhas);
    ASSERT_EQ(p.size(), linhas.size());
    for (std::size_t i = 0; i < linhas.size(); ++i) {
        const std::vector<Value> r = p.row(i);
        ASSERT_EQ(r.size(), linhas[i].size()) << i;
        for (std::size_t c = 0; c < r.size(); ++c) {
            EXPECT_EQ(r[c].storage().index(), linhas[i][c].storage().index()) << i << "," << c;
            EXPECT_EQ(r[c], linhas[i][c]) << i << "," << c;
        }
    }
    // Unpacking again into a row in use replaces its values.
    std::vector<Value> r{Value("resto"), Value(1), Value(2), Value(3), Value(4), Value(5)};
    p.row(1, r);
    EXPECT_EQ(r, linhas[1]);
}

}  // namespace
}  // namespace talvex::db
