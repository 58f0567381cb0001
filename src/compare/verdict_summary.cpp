#include "compare/verdict_summary.h"

#include <cmath>
#include <cstdio>

namespace zintara {

namespace {

std::string rate_text(double bytes_per_second) {
    char text[32];
    std::snprintf(text, sizeof text, "%.0f MB/s", bytes_per_second / 1e6);
    return text;
}

}  // namespace

std::string summary_text(const ComparisonSummary& summary) {
    if (summary.total == 0) return {};
    std::string text;
    if (summary.running()) {
        text = "comparing " + std::to_string(summary.judged()) + " of " +
               std::to_string(summary.total);
        if (summary.bytes_per_second > 0.0) text += ", " + rate_text(summary.bytes_per_second);
    } else {
        text = std::to_string(summary.identical) + " identical, " +
               std::to_string(summary.different) + " different";
    }
    if (summary.same_file > 0) text += ", " + std::to_string(summary.same_file) + " same file";
    if (summary.not_compared > 0) {
        text += ", " + std::to_string(summary.not_compared) + " not compared";
    }
    return text;
}

std::string verdict_cell_text(const Judgement* judgement, std::optional<double> progress) {
    if (judgement != nullptr) return std::string(verdict_text(judgement->verdict));
    std::string text(verdict_text(Verdict::Comparing));
    if (progress) {
        text += " " + std::to_string(static_cast<int>(std::floor(*progress * 100.0))) + " %";
    }
    return text;
}

}  // namespace zintara
