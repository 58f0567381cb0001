#pragma once
// The pairs the list shows when the toggles hide some verdicts: worked out again only when a
// verdict, the list or the toggles changed, so a frame costs nothing however long the list.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "compare/comparison.h"
#include "compare/verdict_groups.h"
#include "matching/file.h"

namespace zintara {

// Which of the list's pairs to lay out: every one (`rows` null), or those at the indices in
// `rows`, in list order. When none is shown, `none_text` says in the list's frame why.
struct ShownPairs {
    const std::vector<size_t>* rows = nullptr;
    std::string none_text;
};

class ShownRows {
  public:
    ShownPairs pairs(const std::vector<File>& files, const Comparison& verdicts,
                     const ShownGroups& groups);
    // The list is gone: hands back the storage sized by it.
    void forget();

  private:
    std::vector<size_t> rows_;
    bool valid_ = false;
    uint64_t changes_ = 0;
    size_t count_ = 0;
    ShownGroups groups_;
};

// "3,012 pairs hidden: Identical, Same file unchecked above".
std::string all_hidden_text(size_t hidden, const ShownGroups& groups);

}  // namespace zintara
