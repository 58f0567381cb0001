/*
 * Builds the short texts that report a comparison: the line over all pairs, the verdict of one
 * row, and the sentence for a copy that was cut short. The functions keep no state and only format
 * the numbers handed to them, with the size texts coming from the ui helpers.
 */
#include "compare/verdict_summary.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ui/amounts.h"

namespace zintara {

namespace {

// Decimal megabytes, rounded to whole ones: 123,400,000 bytes a second reads "123 MB/s".
std::string rate_text(double bytes_per_second) {
    char text[32];
    std::snprintf(text, sizeof text, "%.0f MB/s", bytes_per_second / 1e6);
    return text;
}

}  // namespace

// Strings are built by appending: GCC 12 at -O3 warns falsely about chains of operator+.
std::string summary_text(const ComparisonSummary& summary) {
    if (summary.total == 0) return {};
    std::string text;
    if (summary.running()) {
        text.append("comparing ").append(std::to_string(summary.judged()));
        text.append(" of ").append(std::to_string(summary.total));
        if (summary.bytes_per_second > 0.0) {
            text.append(", ").append(rate_text(summary.bytes_per_second));
        }
    } else {
        // Both counts show even at zero, so the text is not empty here and the parts below can
        // start with a comma: "7 identical, 0 different, 1 cut short".
        text.append(std::to_string(summary.identical)).append(" identical, ");
        text.append(std::to_string(summary.different)).append(" different");
    }
    if (summary.cut_short > 0) {
        text.append(", ").append(std::to_string(summary.cut_short)).append(" cut short");
    }
    if (summary.same_picture > 0) {
        text.append(", ").append(std::to_string(summary.same_picture)).append(" same picture");
    }
    if (summary.same_file > 0) {
        text.append(", ").append(std::to_string(summary.same_file)).append(" same file");
    }
    if (summary.not_compared > 0) {
        text.append(", ").append(std::to_string(summary.not_compared)).append(" not compared");
    }
    return text;
}

std::string verdict_cell_text(const Judgement* judgement, std::optional<double> progress) {
    if (judgement != nullptr) return std::string(verdict_text(judgement->verdict));
    std::string text(verdict_text(Verdict::Comparing));
    if (progress) {
        // Rounded down, so 0.379 gives 37 and 0.999 gives 99: 100 does not show before the share
        // reaches 1.
        const int percent = static_cast<int>(std::floor(*progress * 100.0));
        text.append(" ").append(std::to_string(percent)).append(" %");
    }
    return text;
}

std::string cut_short_reason(const char* shorter, const char* longer, int64_t shorter_bytes,
                             int64_t longer_bytes) {
    // A negative size counts as 0; cast as it is, -1 would become a huge unsigned number.
    const auto bytes = static_cast<uint64_t>(std::max<int64_t>(shorter_bytes, 0));
    const auto whole = static_cast<uint64_t>(std::max<int64_t>(longer_bytes, 0));
    std::string part = ui::decimal_size_text(bytes);
    std::string of = ui::decimal_size_text(whole);
    // A copy cut at its last byte must not read as if it held all of the other.
    if (part == of) {
        part = ui::with_thousands(bytes) + (bytes == 1 ? " byte" : " bytes");
        of = ui::with_thousands(whole) + (whole == 1 ? " byte" : " bytes");
    }
    std::string text(shorter);
    text.append(" holds only the first ").append(part).append(" of ").append(longer);
    text.append("'s ").append(of);
    return text;
}

}  // namespace zintara
