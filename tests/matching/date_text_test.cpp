#include "matching/date_text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace zintara {
namespace {

// Central European time with its daylight-saving rule, written out so no zone database is needed.
class DateTextTest : public ::testing::Test {
  protected:
    void SetUp() override { use_zone("CET-1CEST,M3.5.0,M10.5.0/3"); }
    void TearDown() override {
        unsetenv("TZ");
        tzset();
    }
    static void use_zone(const char* zone) {
        setenv("TZ", zone, 1);
        tzset();
    }
};

struct DateCase {
    std::time_t utc_seconds;
    const char* expected;
};

TEST_F(DateTextTest, FormatsLocalTimeWithDaylightSaving) {
    const DateCase cases[] = {
        {1653134587, "14:03:07 05/21/2022"},  // 12:03:07 UTC, summer time (+2)
        {1641816000, "13:00:00 01/10/2022"},  // 12:00:00 UTC, winter time (+1)
        {1648342799, "01:59:59 03/27/2022"},  // the second before the clocks go forward
        {1648342800, "03:00:00 03/27/2022"},  // and the second after
        {0, "01:00:00 01/01/1970"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(format_local_time(c.utc_seconds), c.expected) << c.utc_seconds;
    }
}

TEST_F(DateTextTest, PadsEarlyYearsToFourDigits) {
    use_zone("UTC0");
    // 0999-01-05 00:00:00 UTC
    EXPECT_EQ(format_local_time(-30641414400), "00:00:00 01/05/0999");
}

// A row's date is its entry's modification time to the second, rounded down on both sides of
// 1970 as the system's own seconds are.
TEST_F(DateTextTest, AnEntrysDateDropsTheFractionOfItsSecond) {
    use_zone("UTC0");
    const struct {
        int64_t modified_ns;
        const char* expected;
    } cases[] = {
        {1'999'999'999, "00:00:01 01/01/1970"},
        {0, "00:00:00 01/01/1970"},
        {-1, "23:59:59 12/31/1969"},
        {-1'000'000'000, "23:59:59 12/31/1969"},
        {-1'000'000'001, "23:59:58 12/31/1969"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(date_text(EntryIdentity{0, 0, S_IFREG, 0, c.modified_ns}), c.expected)
            << c.modified_ns;
    }
}

TEST_F(DateTextTest, UnconvertibleTimeIsNamedNotFatal) {
    // Far beyond the years a struct tm can hold.
    EXPECT_EQ(format_local_time(static_cast<std::time_t>(1) << 62), "invalid date");
}

}  // namespace
}  // namespace zintara
