/*
 * Checks the exact text that counts and byte sizes are shown as, with tables of values chosen
 * around the points where a separator or a unit changes.
 */
#include "ui/amounts.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace zintara::ui {
namespace {

TEST(WithThousands, SeparatesEveryThreeDigitsFromTheRight) {
    // 999 and 1000 sit on either side of the first comma; the last value is the largest a uint64_t
    // holds.
    const std::pair<uint64_t, const char*> cases[] = {
        {0, "0"},
        {7, "7"},
        {999, "999"},
        {1000, "1,000"},
        {45000, "45,000"},
        {100000, "100,000"},
        {1234567, "1,234,567"},
        {18446744073709551615u, "18,446,744,073,709,551,615"}};
    for (const auto& [count, text] : cases) EXPECT_EQ(with_thousands(count), text) << count;
}

TEST(SizeTextTest, ReadableUnitsRoundedDown) {
    // One byte short of 1 MiB is 1023.999 KiB, which must be cut to 1023.9 and not shown as 1024.0
    // KiB.
    const std::vector<std::pair<uint64_t, std::string>> cases = {
        {0, "0 bytes"},
        {1, "1 byte"},
        {1023, "1023 bytes"},
        {1024, "1.0 KiB"},
        {1536, "1.5 KiB"},
        {1024 * 1024 - 1, "1023.9 KiB"},
        {uint64_t{5} << 30, "5.0 GiB"},
    };
    for (const auto& [bytes, text] : cases) EXPECT_EQ(size_text(bytes), text) << bytes;
}

TEST(DecimalSizeTextTest, DecimalUnitsRoundedDown) {
    // 3,499,999 bytes is 3.499999 MB: cut to 3.4, where rounding to the nearest tenth would give
    // 3.5.
    const std::vector<std::pair<uint64_t, std::string>> cases = {
        {0, "0 bytes"},
        {1, "1 byte"},
        {999, "999 bytes"},
        {1000, "1.0 kB"},
        {1'250'000, "1.2 MB"},
        {3'499'999, "3.4 MB"},
        {999'999'999, "999.9 MB"},
        {1'000'000'000, "1.0 GB"},
        {18446744073709551615u, "18.4 EB"},
    };
    for (const auto& [bytes, text] : cases) EXPECT_EQ(decimal_size_text(bytes), text) << bytes;
}

}  // namespace
}  // namespace zintara::ui
