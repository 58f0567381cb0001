/*
 * Maps verdicts to the groups the list's toggles use, and groups to their labels and pair counts.
 * Comparing is the fallback throughout: a missing judgement lands there, and its count is what
 * remains of the total once the judged pairs are taken off, while the other groups read their own
 * counter from the summary.
 */
#include "compare/verdict_groups.h"

#include <algorithm>

namespace zintara {

const char* group_name(VerdictGroup group) {
    switch (group) {
        case VerdictGroup::Different:
            return "Different";
        case VerdictGroup::CutShort:
            return "Cut short";
        case VerdictGroup::SamePicture:
            return "Same picture";
        case VerdictGroup::Identical:
            return "Identical";
        case VerdictGroup::SameFile:
            return "Same file";
        case VerdictGroup::NotCompared:
            return "Not compared";
        case VerdictGroup::Comparing:
            // Falls to the return below, which also answers a value outside the enumeration;
            // without a default, compilers can warn about an unhandled new group.
            break;
    }
    return "Comparing";
}

VerdictGroup group_of(const Judgement* judgement) {
    if (judgement == nullptr) return VerdictGroup::Comparing;
    switch (judgement->verdict) {
        case Verdict::Different:
            return VerdictGroup::Different;
        case Verdict::ACutShort:
        case Verdict::BCutShort:
            return VerdictGroup::CutShort;
        case Verdict::SamePicture:
            return VerdictGroup::SamePicture;
        case Verdict::Identical:
            return VerdictGroup::Identical;
        case Verdict::SameFile:
            return VerdictGroup::SameFile;
        case Verdict::NotCompared:
            return VerdictGroup::NotCompared;
        case Verdict::Comparing:
            break;
    }
    return VerdictGroup::Comparing;
}

size_t group_count(const ComparisonSummary& summary, VerdictGroup group) {
    switch (group) {
        case VerdictGroup::Different:
            return summary.different;
        case VerdictGroup::CutShort:
            return summary.cut_short;
        case VerdictGroup::SamePicture:
            return summary.same_picture;
        case VerdictGroup::Identical:
            return summary.identical;
        case VerdictGroup::SameFile:
            return summary.same_file;
        case VerdictGroup::NotCompared:
            return summary.not_compared;
        case VerdictGroup::Comparing:
            break;
    }
    // With 10 pairs and 7 judged, 3 are left. The min keeps the result at 0 should judged() exceed
    // the total: 12 of 10 gives 10 - 10.
    return summary.total - std::min(summary.total, summary.judged());
}

// One hidden group is enough for false; an untouched ShownGroups gives true.
bool ShownGroups::shows_all() const {
    return std::all_of(shown_.begin(), shown_.end(), [](bool shown) { return shown; });
}

}  // namespace zintara
