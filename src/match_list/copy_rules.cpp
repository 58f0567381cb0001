/*
 * Sorts compared files into copies that a rule would remove from one side and files that are kept,
 * with the reason. fate_of turns one verdict into a rule or a kept group, and select_copies
 * applies it to the whole list, counting both and collecting the copies whose rule is checked.
 * find_changed_keepers looks at the disk again and returns, sorted, the keys of keepers that no
 * longer match their judged state, in the form select_copies takes.
 */
#include "match_list/copy_rules.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>

#include "matching/open_folder.h"

namespace zintara {

std::string rule_name(CopyRule rule, RemovalSide side) {
    // The letter is the side that loses files, so removing from B gives "B cut short" and "Older
    // in B".
    const char* letter = side == RemovalSide::A ? "A" : "B";
    switch (rule) {
        case CopyRule::Identical:
            return "Identical";
        case CopyRule::CutShort:
            return std::string(letter) + " cut short";
        case CopyRule::SamePicture:
            return "Same picture";
        case CopyRule::Older:
            return std::string("Older in ") + letter;
    }
    return "Identical";
}

// At most one half of the result is set: a rule that takes the copy, or the group it is kept
// under.
PairFate fate_of(const Judgement* judgement, RemovalSide side) {
    if (judgement == nullptr) return {std::nullopt, KeptGroup::Undecided};
    const bool from_a = side == RemovalSide::A;
    switch (judgement->verdict) {
        case Verdict::Comparing:
        case Verdict::NotCompared:
            return {std::nullopt, KeptGroup::Undecided};
        case Verdict::SameFile:
            return {std::nullopt, KeptGroup::SameFile};
        case Verdict::Identical:
            return {CopyRule::Identical, std::nullopt};
        case Verdict::SamePicture:
            return {CopyRule::SamePicture, std::nullopt};
        case Verdict::ACutShort:
            // Only the cut short copy itself may go; when it is on the other side, removing this
            // one would leave just the damaged file.
            if (from_a) return {CopyRule::CutShort, std::nullopt};
            return {std::nullopt, KeptGroup::OtherCutShort};
        case Verdict::BCutShort:
            if (!from_a) return {CopyRule::CutShort, std::nullopt};
            return {std::nullopt, KeptGroup::OtherCutShort};
        case Verdict::Different: {
            const int64_t removed = (from_a ? judgement->a : judgement->b).modified_ns;
            const int64_t kept = (from_a ? judgement->b : judgement->a).modified_ns;
            // Compared as a difference of the two, which cannot overflow for real times.
            const int64_t newer_by = kept - removed;
            if (newer_by > kOlderMarginNs) return {CopyRule::Older, std::nullopt};
            // A difference of exactly the margin, in either direction, is still a tie.
            if (newer_by >= -kOlderMarginNs) return {std::nullopt, KeptGroup::Tie};
            return {};  // the copy to remove is the newer one: no rule of this side takes it
        }
    }
    return {std::nullopt, KeptGroup::Undecided};
}

CopySelection select_copies(const std::vector<File>& files, const Comparison& comparison,
                            RemovalSide side, const CheckedRules& rules,
                            const std::vector<PairKey>& keepers_changed) {
    CopySelection selection;
    selection.side = side;
    const bool from_a = side == RemovalSide::A;
    for (size_t index = 0; index < files.size(); ++index) {
        const File& file = files[index];
        const Judgement* judgement = comparison.verdict(file.key);
        const PairFate fate = fate_of(judgement, side);
        if (fate.kept) {
            ++selection.kept[static_cast<size_t>(*fate.kept)];
            continue;
        }
        // Neither half is set when the copy is the newer one; it enters no count at all.
        if (!fate.rule) continue;
        // The search needs keepers_changed sorted. A hit moves the file from its rule to
        // KeeperChanged, before any tally.
        if (std::binary_search(keepers_changed.begin(), keepers_changed.end(), file.key)) {
            ++selection.kept[static_cast<size_t>(KeptGroup::KeeperChanged)];
            continue;
        }
        // judgement is not null here, since fate_of gives a null one a kept group and never a
        // rule.
        const FileState& copy = from_a ? judgement->a : judgement->b;
        // A negative size counts as 0; cast directly it would become a huge number.
        const uint64_t bytes = static_cast<uint64_t>(std::max<int64_t>(copy.size, 0));
        RuleTally& tally = selection.per_rule[static_cast<size_t>(*fate.rule)];
        ++tally.count;
        tally.bytes += bytes;
        // The tally comes first, so an unchecked rule still shows what it would take: two copies
        // of 10 and 20 bytes add 30 to its tally and nothing to selection.bytes.
        if (!rules.checks(*fate.rule)) continue;
        selection.copies.push_back({static_cast<uint32_t>(index), *fate.rule});
        selection.bytes += bytes;
    }
    return selection;
}

std::vector<PairKey> find_changed_keepers(const std::vector<KeeperToCheck>& keepers,
                                          const std::string& folder,
                                          const FolderIdentity& searched) {
    std::vector<PairKey> changed;
    const OpenFolder open(folder);
    // If the folder is not the one searched, every keeper is reported as changed.
    const bool trusted = open.is(searched);
    for (const KeeperToCheck& keeper : keepers) {
        struct stat status {};
        // Names are looked up relative to the opened folder. A link is not followed, so it fails
        // the regular file test, and a file that is gone or unreadable to fstatat counts as
        // changed too.
        const bool same =
            trusted && fstatat(open.fd(), keeper.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(status.st_mode) && file_state(status) == keeper.judged;
        if (!same) changed.push_back(keeper.key);
    }
    // select_copies finds keys by binary search, which depends on this order.
    std::sort(changed.begin(), changed.end());
    return changed;
}

}  // namespace zintara
