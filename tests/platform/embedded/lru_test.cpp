// The cache the engine keeps its parsed statements, translations and idle statements in: each entry
// charged its cost, the least recently used dropped first until the charge fits the limit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/db/embedded/Lru.h"

namespace talvex::db::embedded {
namespace {

// Keys 1 to 4 put in that order, costing 10, 20, 30 and 40; the keys `used` looked up; then trimmed to
// `limit`, the `keep` most recently used staying (only entries never looked up going, `metOnceOnly`).
struct Case {
    const char* what;
    std::vector<int> used;
    std::size_t limit, keep;
    bool metOnceOnly;
    std::vector<int> left;
    std::size_t charge;
};

TEST(Lru, DropsTheLeastRecentlyUsedUntilItsChargeFits) {
    const Case cases[] = {
        {"within the limit all stay", {}, 100, 0, false, {1, 2, 3, 4}, 100},
        {"the oldest go first", {}, 70, 0, false, {3, 4}, 70},
        {"a look-up makes an entry the newest", {1, 3}, 50, 0, false, {1, 3}, 40},
        {"the newest stay when asked, whatever they cost", {}, 0, 1, false, {4}, 40},
        {"nothing fits", {}, 0, 0, false, {}, 0},
        {"entries met again stay when only those met once go", {1, 2, 3}, 30, 0, true, {1, 2, 3}, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Lru<int, int> lru;
        for (int k = 1; k <= 4; ++k) lru.put(k, k, 10u * static_cast<std::size_t>(k));
        for (int k : c.used) ASSERT_NE(lru.find(k, [](int) { return true; }), nullptr);
        lru.trim(c.limit, c.keep, c.metOnceOnly);
        std::vector<int> left;
        for (int k = 1; k <= 4; ++k)
            if (lru.find(k, [](int) { return true; })) left.push_back(k);
        EXPECT_EQ(left, c.left);
        EXPECT_EQ(lru.charge(), c.charge);
        EXPECT_EQ(lru.size(), c.left.size());
    }
}

// Entries of one key are told apart by their values; one recharged or taken out changes the charge.
TEST(Lru, ChargesEachEntryWhatItCostsNow) {
    Lru<int, std::string> lru;
    const auto is = [](const char* v) { return [v](const std::string& s) { return s == v; }; };
    lru.put(7, "a", 5);
    lru.put(7, "b", 6);
    EXPECT_EQ(lru.charge(), 11u);
    EXPECT_NE(lru.find(7, is("a")), nullptr);
    EXPECT_TRUE(lru.recharge(7, is("b"), 16));
    EXPECT_EQ(lru.charge(), 21u);
    const auto taken = lru.take(7, is("a"));
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->cost, 5u);
    EXPECT_EQ(lru.charge(), 16u);
    EXPECT_FALSE(lru.recharge(7, is("a"), 1));
    EXPECT_EQ(lru.find(7, is("a")), nullptr);
    lru.trim(15);
    EXPECT_EQ(lru.size(), 0u);
    EXPECT_EQ(lru.charge(), 0u);
}

}  // namespace
}  // namespace talvex::db::embedded
