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

TEST_F(DateTextTest, UnconvertibleTimeIsNamedNotFatal) {
    // Far beyond the years a struct tm can hold.
    EXPECT_EQ(format_local_time(static_cast<std::time_t>(1) << 62), "invalid date");
}

}  // namespace
}  // namespace zintara
