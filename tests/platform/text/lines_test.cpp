#include <gtest/gtest.h>

#include "platform/text/Lines.h"

using namespace talvex::text;

TEST(Lines, SplitAtEveryKindOfBreak) {
    EXPECT_EQ(SplitLines("a\r\nb\rc\nd\r\n"), (std::vector<std::string>{"a", "b", "c", "d"}));
}

// A name with a line break stays on its log line; UTF-8 letters are kept as they are.
TEST(Lines, ControlCharactersWrittenOut) {
    EXPECT_EQ(VisibleControls("P0000001\n.TXT"), "P0000001\\n.TXT");
    EXPECT_EQ(VisibleControls(std::string("a\rb\tc\x1B" "d\x7F" "e\0f", 11)), "a\\rb\\tc\\x1Bd\\x7Fe\\x00f");
    EXPECT_EQ(VisibleControls("JOSÉ ³"), "JOSÉ ³");
}
