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

// The widest verdict, for a column that never changes width. The share read of a large pair
// ("comparing… 37 %") may reach a little into the gap after the column.
inline constexpr const char* kWidestVerdictText = "not compared";

}  // namespace zintara
