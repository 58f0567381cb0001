#pragma once
// Which copies of one side the user's rules select for removal, worked out from the verdicts as
// they stand: the other side keeps its copy of every selected pair, and holds the same bytes,
// the same picture, all of a cut-short copy, or a copy newer by more than two seconds. Ties and
// doubts are never decided here: those pairs are counted and left alone.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "compare/comparison.h"
#include "match_list/remove_identical.h"
#include "matching/file.h"

namespace zintara {

// A rule that selects one side's copy of a pair. Named for the side it removes from:
// "Identical", "B cut short", "Same picture", "Older in B".
enum class CopyRule : uint8_t { Identical, CutShort, SamePicture, Older };

inline constexpr std::array kEveryRule = {CopyRule::Identical, CopyRule::CutShort,
                                          CopyRule::SamePicture, CopyRule::Older};

// How much newer the kept copy must be for "Older in" to select the other: file systems that
// keep times to two seconds would otherwise make ties look like a difference.
inline constexpr int64_t kOlderMarginNs = int64_t{2'000'000'000};

std::string rule_name(CopyRule rule, RemovalSide side);

// The rules checked, all alike for both sides; "Identical" and the cut-short copy at first.
class CheckedRules {
  public:
    bool checks(CopyRule rule) const { return checked_[index(rule)]; }
    void set(CopyRule rule, bool checked) { checked_[index(rule)] = checked; }
    bool any() const { return checked_[0] || checked_[1] || checked_[2] || checked_[3]; }
    bool operator==(const CheckedRules&) const = default;

  private:
    static size_t index(CopyRule rule) { return static_cast<size_t>(rule); }
    std::array<bool, kEveryRule.size()> checked_{true, true, false, false};
};

// Pairs no rule ever selects, each group counted on a line of its own.
enum class KeptGroup : uint8_t {
    Undecided,      // still being compared, or not compared
    OtherCutShort,  // the kept side's copy is the one cut short: the other holds more
    Tie,            // contents differ and the times are within two seconds: left for you
    SameFile,       // both names lead to one file
    KeeperChanged,  // the kept side's copy is gone or changed since its verdict
};

inline constexpr std::array kEveryKeptGroup = {KeptGroup::Undecided, KeptGroup::OtherCutShort,
                                               KeptGroup::Tie, KeptGroup::SameFile,
                                               KeptGroup::KeeperChanged};

// One selected copy: the pair's place in the list (not a copy of its name) and its rule.
struct SelectedCopy {
    uint32_t index;
    CopyRule rule;
};

struct RuleTally {
    size_t count = 0;
    uint64_t bytes = 0;  // of the copies on the side removed from, as judged
};

struct CopySelection {
    RemovalSide side = RemovalSide::B;
    // What every rule would select, checked or not: the check boxes show it.
    std::array<RuleTally, kEveryRule.size()> per_rule{};
    std::array<size_t, kEveryKeptGroup.size()> kept{};
    // The copies the checked rules select, in list order, and their total.
    std::vector<SelectedCopy> copies;
    uint64_t bytes = 0;

    const RuleTally& tally(CopyRule rule) const { return per_rule[static_cast<size_t>(rule)]; }
    size_t kept_count(KeptGroup group) const { return kept[static_cast<size_t>(group)]; }
};

// The rule that selects `side`'s copy of a judged pair, or the group that keeps it. Exactly
// one of the two is set; a pair whose other copy is newer or that no rule covers sets neither.
struct PairFate {
    std::optional<CopyRule> rule;
    std::optional<KeptGroup> kept;
};
PairFate fate_of(const Judgement* judgement, RemovalSide side);

// The selection over the whole list. `keepers_changed` holds the keys, sorted, of the pairs whose
// copy on the kept side was found gone or changed since its verdict.
CopySelection select_copies(const std::vector<File>& files, const Comparison& comparison,
                            RemovalSide side, const CheckedRules& rules,
                            const std::vector<PairKey>& keepers_changed = {});

// A kept side's copy to look at on disk, as its verdict judged it.
struct KeeperToCheck {
    PairKey key;
    std::string name;
    FileState judged;
};

// The keys, sorted, of the copies that are gone from `folder` or no longer in the state their
// verdict was made for. A stat per pair: run off the window's thread. A folder that cannot be
// opened, or is no longer the searched one, counts every copy as changed.
std::vector<PairKey> find_changed_keepers(const std::vector<KeeperToCheck>& keepers,
                                          const std::string& folder,
                                          const FolderIdentity& searched);

}  // namespace zintara
