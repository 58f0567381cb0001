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

std::string date_text(const EntryIdentity& entry) {
    // Rounded down, also before 1970: the seconds of the status the search read.
    constexpr int64_t kNs = 1'000'000'000;
    int64_t seconds = entry.modified_ns / kNs;
    if (entry.modified_ns % kNs < 0) --seconds;
    return format_local_time(static_cast<std::time_t>(seconds));
}

}  // namespace zintara
