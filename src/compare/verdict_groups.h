#pragma once
// The verdicts as the list's toggles group them ("A cut short" and "B cut short" are one group,
// so are a pair waiting and one being read), and which groups the list shows.

#include <array>
#include <cstddef>

#include "compare/comparison.h"

namespace zintara {

enum class VerdictGroup {
    Different,
    CutShort,
    SamePicture,
    Identical,
    SameFile,
    NotCompared,
    Comparing
};

// In the order the toggles show them: what most needs a decision first.
inline constexpr std::array kEveryGroup = {VerdictGroup::Different,   VerdictGroup::CutShort,
                                           VerdictGroup::SamePicture, VerdictGroup::Identical,
                                           VerdictGroup::SameFile,    VerdictGroup::NotCompared,
                                           VerdictGroup::Comparing};

// "Different", "Cut short", "Same picture", "Identical", "Same file", "Not compared", "Comparing".
const char* group_name(VerdictGroup group);
// The group of a pair's verdict; null (no verdict yet) is Comparing.
VerdictGroup group_of(const Judgement* judgement);
// How many listed pairs are in the group right now.
size_t group_count(const ComparisonSummary& summary, VerdictGroup group);

// Which groups the list shows; every one to begin with. Hiding never removes anything.
class ShownGroups {
  public:
    bool shows(VerdictGroup group) const { return shown_[index(group)]; }
    void set(VerdictGroup group, bool shown) { shown_[index(group)] = shown; }
    bool shows_all() const;
    bool operator==(const ShownGroups&) const = default;

  private:
    static size_t index(VerdictGroup group) { return static_cast<size_t>(group); }
    std::array<bool, kEveryGroup.size()> shown_{true, true, true, true, true, true, true};
};

}  // namespace zintara
