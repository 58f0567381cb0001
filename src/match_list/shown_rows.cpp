#include "match_list/shown_rows.h"

#include "ui/amounts.h"

namespace zintara {

ShownPairs ShownRows::pairs(const std::vector<File>& files, const Comparison& verdicts,
                            const ShownGroups& groups) {
    if (groups.shows_all()) return {};
    if (!valid_ || changes_ != verdicts.changes() || count_ != files.size() ||
        !(groups_ == groups)) {
        rows_.clear();
        for (size_t index = 0; index < files.size(); ++index) {
            if (groups.shows(group_of(verdicts.verdict(files[index].key)))) rows_.push_back(index);
        }
        valid_ = true;
        changes_ = verdicts.changes();
        count_ = files.size();
        groups_ = groups;
    }
    ShownPairs shown{&rows_, {}};
    if (rows_.empty()) shown.none_text = all_hidden_text(files.size(), groups);
    return shown;
}

void ShownRows::forget() {
    rows_ = std::vector<size_t>();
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
