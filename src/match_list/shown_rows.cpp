/*
 * Filters pairs by verdict group and keeps the result between calls. pairs() calls work_out() when
 * that result is stale, and its arrangement number separates mere removals from other changes. The
 * returned `rows` points into this object, so a later work_out() or forget() alters it, while the
 * shared keys stay as they were.
 */
#include "match_list/shown_rows.h"

#include <algorithm>

#include "ui/amounts.h"

namespace zintara {

namespace {

// Whether every key of `now` is in `before`; both rise.
bool only_taken_away(const std::vector<PairKey>& before, const std::vector<PairKey>& now) {
    auto from = before.begin();
    for (const PairKey key : now) {
        // Each search resumes at the last match, since both lists rise: against {1, 4, 7}, {1, 7}
        // passes, while {1, 5} lands on 7 and fails.
        from = std::lower_bound(from, before.end(), key);
        if (from == before.end() || *from != key) return false;
    }
    return true;
}

}  // namespace

ShownPairs ShownRows::pairs(const std::vector<File>& files, const Comparison& verdicts,
                            const ShownGroups& groups) {
    if (groups.shows_all()) {
        // Only the step from filtered to unfiltered counts; repeated calls keep the number.
        if (filtered_) ++arrangement_;
        filtered_ = false;
        valid_ = false;
        keys_.reset();
        ShownPairs every;
        every.arrangement = arrangement_;
        return every;
    }
    if (!valid_ || changes_ != verdicts.changes() || count_ != files.size() ||
        !(groups_ == groups)) {
        work_out(files, verdicts, groups);
    }
    ShownPairs shown{&rows_, {}, keys_, arrangement_};
    if (rows_.empty()) shown.none_text = all_hidden_text(files.size(), groups);
    return shown;
}

void ShownRows::work_out(const std::vector<File>& files, const Comparison& verdicts,
                         const ShownGroups& groups) {
    rows_.clear();
    auto keys = std::make_shared<std::vector<PairKey>>();
    for (size_t index = 0; index < files.size(); ++index) {
        if (groups.shows(group_of(verdicts.verdict(files[index].key)))) {
            rows_.push_back(index);
            keys->push_back(files[index].key);
        }
    }
    // A new list numbers its pairs anew: its keys say nothing about the last one's.
    const bool same_list = valid_ && files.size() <= count_;
    // Going from keys {1, 4, 7} to {1, 7} keeps the number; going back raises it.
    if (!filtered_ || !same_list || !keys_ || !only_taken_away(*keys_, *keys)) ++arrangement_;
    filtered_ = true;
    keys_ = std::move(keys);
    valid_ = true;
    changes_ = verdicts.changes();
    count_ = files.size();
    groups_ = groups;
}

void ShownRows::forget() {
    // clear() would keep the capacity. `arrangement_` survives, and `valid_` being false makes the
    // next work_out() raise it.
    rows_ = std::vector<size_t>();
    keys_.reset();
    valid_ = false;
}

std::string all_hidden_text(size_t hidden, const ShownGroups& groups) {
    std::string text =
        ui::with_thousands(hidden) + (hidden == 1 ? " pair hidden: " : " pairs hidden: ");
    bool first = true;
    for (const VerdictGroup group : kEveryGroup) {
        if (groups.shows(group)) continue;
        if (!first) text.append(", ");
        text.append(group_name(group));
        first = false;
    }
    text.append(" unchecked above");
    return text;
}

}  // namespace zintara
