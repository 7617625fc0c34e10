#include <gtest/gtest.h>

#include "platform/text/Utf.h"

using namespace talvex::text;

TEST(Utf, Utf16InEitherByteOrderWithPairsAndWithoutBrokenOnes) {
    EXPECT_EQ(Utf16ToUtf8(std::string("a\0\xE7\0\xB3\0", 6), false), "aç³");
    EXPECT_EQ(Utf16ToUtf8(std::string("\0a\0\xE7\0\xB3", 6), true), "aç³");
    EXPECT_EQ(Utf16ToUtf8(std::string("\x3D\xD8\x00\xDE", 4), false), "😀");
    EXPECT_EQ(Utf16ToUtf8("", false), "");
    EXPECT_FALSE(Utf16ToUtf8(std::string("a\0b", 3), false));              // odd byte count
    EXPECT_FALSE(Utf16ToUtf8(std::string("\x3D\xD8" "a\0", 4), false));    // high surrogate alone
    EXPECT_FALSE(Utf16ToUtf8(std::string("\x00\xDE", 2), false));           // low surrogate first
}

TEST(Utf, ValidUtf8AndCharactersOneByOne) {
    EXPECT_TRUE(IsValidUtf8("ação ³ 😀"));
    for (const char* ruim : {"\xC3", "\xC0\xAF", "\xED\xA0\x80", "a\xFF"}) EXPECT_FALSE(IsValidUtf8(ruim)) << ruim;
    const std::u32string u = Utf8ToUtf32("Já³😀");
    EXPECT_EQ(u, U"Já³😀");
    EXPECT_EQ(Utf32ToUtf8(u), "Já³😀");
    EXPECT_EQ(Utf8ToUtf32("a\xFF"), U"a\uFFFD");
}

// A text saved in UTF-8 without its mark, told from Windows-1252: the coupon separator 0xB3 alone is
// never valid UTF-8, its UTF-8 form C2 B3 is.
TEST(Utf, Utf8BeyondAscii) {
    EXPECT_TRUE(IsUtf8BeyondAscii("0000003\xC2\xB3JOS\xC3\x89\xC2\xB3"));
    EXPECT_FALSE(IsUtf8BeyondAscii("0000003\xB3JOS\xC9\xB3"));
    EXPECT_FALSE(IsUtf8BeyondAscii("ASCII"));
    EXPECT_FALSE(IsUtf8BeyondAscii(""));
    EXPECT_FALSE(IsUtf8BeyondAscii("\xC0\xAF"));  // overlong
}
