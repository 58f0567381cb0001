// Which copies the rules select, over folders holding a pair of every kind, judged by the real
// comparison: for each side and set of rules, exactly the expected copies, in list order, and
// the pairs no rule takes counted in their groups.

#include "match_list/copy_rules.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "compare/comparison.h"
#include "matching/find_matching.h"
#include "support/planted_pairs.h"
#include "support/temp_folder.h"

namespace zintara {
namespace {

using testing::TempFolder;
using Rule = CopyRule;

struct Expected {
    std::string name;
    CopyRule rule;
};

struct Case {
    const char* what;
    RemovalSide side;
    std::vector<CopyRule> checked;
    std::vector<Expected> selected;
};

CheckedRules only(const std::vector<CopyRule>& rules) {
    CheckedRules checked;
    for (const CopyRule rule : kEveryRule) checked.set(rule, false);
    for (const CopyRule rule : rules) checked.set(rule, true);
    return checked;
}

class CopyRulesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(testing::plant_pairs(a, b));
        // One more identical pair whose verdict is dropped: it waits to be compared again.
        testing::plant_bytes(a / "14-waiting", "waiting");
        testing::plant_bytes(b / "14-waiting", "waiting");
        SearchedFolders searched;
        ASSERT_EQ(find_matching(a.str(), b.str(), files, searched), std::nullopt);
        folders = searched;
        comparison.start(files, ComparedFolders{a.str(), b.str(), searched.a, searched.b});
        comparison.step(nullptr, files, {});
        ASSERT_FALSE(comparison.summary().running());
        comparison.judge_again(files.back().key);
        ASSERT_TRUE(testing::change_after_verdict(a, b));
    }

    // The kept side's copies looked at on disk, as the window does when the question opens.
    std::vector<PairKey> changed_keepers(RemovalSide side) const {
        std::vector<KeeperToCheck> keepers;
        for (const File& file : files) {
            const Judgement* judgement = comparison.verdict(file.key);
            if (judgement == nullptr) continue;
            keepers.push_back(
                {file.key, file.name, side == RemovalSide::B ? judgement->a : judgement->b});
        }
        return side == RemovalSide::B ? find_changed_keepers(keepers, a.str(), folders.a)
                                      : find_changed_keepers(keepers, b.str(), folders.b);
    }

    std::vector<Expected> selected(const CopySelection& selection) const {
        std::vector<Expected> names;
        for (const SelectedCopy& copy : selection.copies) {
            names.push_back({files[copy.index].name, copy.rule});
        }
        return names;
    }

    TempFolder a;
    TempFolder b;
    std::vector<File> files;
    SearchedFolders folders;
    Comparison comparison;
};

bool operator==(const Expected& x, const Expected& y) {
    return x.name == y.name && x.rule == y.rule;
}
void PrintTo(const Expected& e, std::ostream* out) {
    *out << e.name << " by " << static_cast<int>(e.rule);
}

TEST_F(CopyRulesTest, EachSetOfRulesSelectsExactlyItsCopies) {
    using enum RemovalSide;
    const Expected identical_b{"01-identical", Rule::Identical};
    const Expected picture{"02-same-picture.tga", Rule::SamePicture};
    const std::vector<Case> cases = {
        {"B, none", B, {}, {}},
        {"B, at first",
         B,
         {Rule::Identical, Rule::CutShort},
         {identical_b, {"04-b-cut-short", Rule::CutShort}, {"11-b-later", Rule::Identical}}},
        {"B, same picture only", B, {Rule::SamePicture}, {picture}},
        {"B, older only", B, {Rule::Older}, {{"05-a-newer", Rule::Older}}},
        {"B, every rule",
         B,
         {Rule::Identical, Rule::CutShort, Rule::SamePicture, Rule::Older},
         {identical_b,
          picture,
          {"04-b-cut-short", Rule::CutShort},
          {"05-a-newer", Rule::Older},
          {"11-b-later", Rule::Identical}}},
        {"A, at first",
         A,
         {Rule::Identical, Rule::CutShort},
         {identical_b, {"03-a-cut-short", Rule::CutShort}, {"10-a-later", Rule::Identical}}},
        {"A, every rule",
         A,
         {Rule::Identical, Rule::CutShort, Rule::SamePicture, Rule::Older},
         {identical_b,
          picture,
          {"03-a-cut-short", Rule::CutShort},
          {"06-b-newer", Rule::Older},
          {"10-a-later", Rule::Identical}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CopySelection selection =
            select_copies(files, comparison, c.side, only(c.checked), changed_keepers(c.side));
        EXPECT_EQ(selected(selection), c.selected);
        // The total is that of the selected copies, as the comparison read them.
        uint64_t bytes = 0;
        const TempFolder& from = c.side == RemovalSide::A ? a : b;
        for (const Expected& copy : c.selected) {
            bytes += std::filesystem::file_size(from / copy.name);
        }
        EXPECT_EQ(selection.bytes, bytes);

        // What each rule would take and what none takes do not depend on the rules checked.
        EXPECT_EQ(selection.tally(Rule::Identical).count, 2u);
        EXPECT_EQ(selection.tally(Rule::CutShort).count, 1u);
        EXPECT_EQ(selection.tally(Rule::SamePicture).count, 1u);
        EXPECT_EQ(selection.tally(Rule::Older).count, 1u);
        EXPECT_EQ(selection.tally(Rule::CutShort).bytes, c.side == RemovalSide::B ? 4u : 3u);
        EXPECT_EQ(selection.kept_count(KeptGroup::Undecided), 2u);  // the fifo and the waiting
        EXPECT_EQ(selection.kept_count(KeptGroup::OtherCutShort), 1u);
        EXPECT_EQ(selection.kept_count(KeptGroup::Tie), 3u);  // 1 s, 2 s, the fake picture
        EXPECT_EQ(selection.kept_count(KeptGroup::SameFile), 1u);
        EXPECT_EQ(selection.kept_count(KeptGroup::KeeperChanged), 1u);
    }
}

// Times at the margin: more than two seconds apart is older; two or less is a tie, whichever
// side is newer.
TEST(CopyRuleFate, TimesDecideOnlyBeyondTwoSeconds) {
    const struct {
        int64_t a_ns;
        int64_t b_ns;
        std::optional<CopyRule> from_b;
        std::optional<KeptGroup> kept_b;
    } cases[] = {
        {2'000'000'001, 0, CopyRule::Older, std::nullopt},
        {2'000'000'000, 0, std::nullopt, KeptGroup::Tie},
        {0, 0, std::nullopt, KeptGroup::Tie},
        {0, 2'000'000'000, std::nullopt, KeptGroup::Tie},
        {0, 2'000'000'001, std::nullopt, std::nullopt},  // B's is newer: not B's to remove
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.a_ns) + " against " + std::to_string(c.b_ns));
        Judgement judgement;
        judgement.verdict = Verdict::Different;
        judgement.a.modified_ns = c.a_ns;
        judgement.b.modified_ns = c.b_ns;
        const PairFate fate = fate_of(&judgement, RemovalSide::B);
        EXPECT_EQ(fate.rule, c.from_b);
        EXPECT_EQ(fate.kept, c.kept_b);
        // The mirror image holds from A's side.
        std::swap(judgement.a, judgement.b);
        const PairFate mirrored = fate_of(&judgement, RemovalSide::A);
        EXPECT_EQ(mirrored.rule, c.from_b);
        EXPECT_EQ(mirrored.kept, c.kept_b);
    }
}

TEST(CopyRuleNames, NamedForTheSideRemovedFrom) {
    EXPECT_EQ(rule_name(CopyRule::CutShort, RemovalSide::B), "B cut short");
    EXPECT_EQ(rule_name(CopyRule::Older, RemovalSide::A), "Older in A");
    EXPECT_EQ(rule_name(CopyRule::SamePicture, RemovalSide::A), "Same picture");
    const CheckedRules at_first;
    EXPECT_TRUE(at_first.checks(CopyRule::Identical) && at_first.checks(CopyRule::CutShort));
    EXPECT_FALSE(at_first.checks(CopyRule::SamePicture) || at_first.checks(CopyRule::Older));
}

}  // namespace
}  // namespace zintara
