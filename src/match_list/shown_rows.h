#pragma once
// The pairs the list shows when the toggles hide some verdicts: worked out again only when a
// verdict, the list or the toggles changed, so a frame costs nothing however long the list.

#include <cstddef>
#include <cstdint>
#include <memory>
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
    // The shown pairs' keys, in list order (with `rows`): a copy that stays as it was when the
    // rows are worked out again, so a description read between frames keeps its meaning.
    std::shared_ptr<const std::vector<PairKey>> keys;
    // Goes up whenever a pair is shown that was not, or every pair is shown again: what the
    // rows were cannot be had from what they are by taking some away.
    uint64_t arrangement = 0;
};

class ShownRows {
  public:
    ShownPairs pairs(const std::vector<File>& files, const Comparison& verdicts,
                     const ShownGroups& groups);
    // The list is gone: hands back the storage sized by it.
    void forget();

  private:
    void work_out(const std::vector<File>& files, const Comparison& verdicts,
                  const ShownGroups& groups);

    std::vector<size_t> rows_;
    std::shared_ptr<const std::vector<PairKey>> keys_;
    uint64_t arrangement_ = 0;
    bool filtered_ = false;
    bool valid_ = false;
    uint64_t changes_ = 0;
    size_t count_ = 0;
    ShownGroups groups_;
};

// "3,012 pairs hidden: Identical, Same file unchecked above".
std::string all_hidden_text(size_t hidden, const ShownGroups& groups);

}  // namespace zintara
