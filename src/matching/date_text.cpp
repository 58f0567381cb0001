#include "matching/date_text.h"

#include <cstdio>

namespace zintara {

std::string format_local_time(std::time_t seconds) {
    std::tm local{};
    if (localtime_r(&seconds, &local) == nullptr) return "invalid date";
    char text[64];
    const size_t length = std::strftime(text, sizeof text, "%T %m/%d/", &local);
    if (length == 0) return "invalid date";
    // The year by hand: glibc's %Y does not pad years before 1000 to four digits.
    char year[16];
    std::snprintf(year, sizeof year, "%04lld", static_cast<long long>(local.tm_year) + 1900);
    return std::string(text, length) + year;
}

}  // namespace zintara
