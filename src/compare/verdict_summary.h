#pragma once
// The words the window uses for a comparison: the summary beside the count, and a row's verdict.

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

// The widest text verdict_cell_text gives, for a column that never changes width.
inline constexpr const char* kWidestVerdictText = "comparing\xe2\x80\xa6 100 %";

}  // namespace zintara
