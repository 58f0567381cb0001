#pragma once
// The words the window uses for a comparison: the summary beside the count, and a row's verdict.

#include <cstdint>
#include <optional>
#include <string>

#include "compare/comparison.h"

namespace zintara {

// "{} identical, {} different" once every verdict is in; "comparing {} of {}" (and the reading
// rate, once known) while they come; "{} same file" and "{} not compared" added when there are
// any. Empty for an empty list.
std::string summary_text(const ComparisonSummary& summary);

// A row's verdict: its word, or "comparing…" with how far a large pair has been read.
std::string verdict_cell_text(const Judgement* judgement, std::optional<double> progress);

// Why a copy is judged cut short: "B holds only the first 1.2 MB of A's 3.4 MB", in bytes when
// both sizes would read the same in MB.
std::string cut_short_reason(const char* shorter, const char* longer, int64_t shorter_bytes,
                             int64_t longer_bytes);

}  // namespace zintara
