// Which side's line says "newer" and which "larger".

#include "match_list/side_hints.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zintara {
namespace {

// Builds a pair with sizes in bytes and times in nanoseconds. The entries differ in their second
// number, 1 and 2, so they are never the same entry; only B's type can be varied.
File pair_of(int64_t size_a, int64_t modified_a_ns, int64_t size_b, int64_t modified_b_ns,
             uint32_t type_b = S_IFREG) {
    File file;
    file.entry_a = EntryIdentity{1, 1, S_IFREG, size_a, modified_a_ns};
    file.entry_b = EntryIdentity{1, 2, type_b, size_b, modified_b_ns};
    return file;
}

// The time limit is exclusive: 5 s against 7 s gives no hint, one nanosecond more makes B newer.
// Sizes have no margin, so 1025 against 1024 is already larger.
TEST(SideHints, NewerOnlyPastTwoSecondsLargerForAnyByte) {
    constexpr int64_t kSecond = 1'000'000'000;
    struct Case {
        std::string what;
        File pair;
        bool a_newer, b_newer, a_larger, b_larger;
    };
    const std::vector<Case> cases = {
        {"same size and time", pair_of(10, 5 * kSecond, 10, 5 * kSecond), false, false, false,
         false},
        {"B two seconds later", pair_of(10, 5 * kSecond, 10, 7 * kSecond), false, false, false,
         false},
        {"B just over two seconds later", pair_of(10, 5 * kSecond, 10, 7 * kSecond + 1), false,
         true, false, false},
        {"A an hour later", pair_of(10, 3600 * kSecond, 10, 0), true, false, false, false},
        {"A one byte larger, same KiB", pair_of(1025, 0, 1024, 0), false, false, true, false},
        {"B larger and newer", pair_of(1, 0, 2, 3 * kSecond), false, true, false, true},
        {"B a folder: no size to weigh", pair_of(10, 0, 4096, 0, S_IFDIR), false, false, false,
         false},
    };
    // Checks all four flags for each case, so a hint on the wrong side fails as well as a missing
    // one.
    for (const Case& c : cases) {
        const PairHints hints = pair_hints(c.pair);
        EXPECT_EQ(hints.a.newer, c.a_newer) << c.what;
        EXPECT_EQ(hints.b.newer, c.b_newer) << c.what;
        EXPECT_EQ(hints.a.larger, c.a_larger) << c.what;
        EXPECT_EQ(hints.b.larger, c.b_larger) << c.what;
    }
}

}  // namespace
}  // namespace zintara
