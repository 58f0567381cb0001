/*
 * Keeps prepared sides in one list ordered by use and finds them by walking it, by file state or
 * by path, with format and fidelity matching too. A hit moves to the front; store() adds there and
 * evicts from the back. used_ stays the sum of the entries' charges, so whatever removes entries
 * must lower it. Sides are shared: an evicted one lives on while a caller holds it.
 */
#include "preview/preview_cache.h"

#include <utility>

namespace zintara {

namespace {

// Bookkeeping counted beside the pixels, so that many failed files also fill the budget.
constexpr size_t kEntryOverhead = 256;
// Lookups walk the list: a few hundred entries cost microseconds.
constexpr size_t kMaxEntries = 512;

}  // namespace

void PreviewCache::use_settings(const PreviewSettings& settings) {
    // Without this return, repeating the same settings would empty the cache.
    if (settings == settings_) return;
    settings_ = settings;
    entries_.clear();
    used_ = 0;
}

std::shared_ptr<const PreparedSide> PreviewCache::find(const FileState& identity,
                                                       image::Format format, Fidelity fidelity) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->format == format && it->fidelity == fidelity && it->identity == identity) {
            // splice relinks the node without copying it, so `it` stays valid for the return.
            entries_.splice(entries_.begin(), entries_, it);
            return it->side;
        }
    }
    return nullptr;
}

std::optional<PreviewCache::Kept> PreviewCache::find_at(const std::string& path,
                                                        image::Format format, Fidelity fidelity) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->format == format && it->fidelity == fidelity && it->path == path) {
            entries_.splice(entries_.begin(), entries_, it);
            return Kept{it->identity, it->side};
        }
    }
    return std::nullopt;
}

std::shared_ptr<const PreparedSide> PreviewCache::store(const FileState& identity,
                                                        image::Format format, PreparedSide side,
                                                        const std::string& path,
                                                        Fidelity fidelity) {
    // Measured before the move below empties `side`. A side without pixels is charged 256.
    size_t charge = side.pixels.pixels.capacity() + kEntryOverhead;
    for (const image::RgbaImage& level : side.smaller) charge += level.pixels.capacity();
    auto shared = std::make_shared<const PreparedSide>(std::move(side));
    // One entry per state of a file, and one per path: the path's older state is gone.
    for (auto it = entries_.begin(); it != entries_.end();) {
        // Entries stored without a path must not replace one another as if they were one file.
        const bool same_path = !path.empty() && it->path == path;
        if (it->format == format && it->fidelity == fidelity &&
            (it->identity == identity || same_path)) {
            used_ -= it->charge;
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
    // Tested after the outdated entries are gone, and before evicting others for a side that can
    // never fit.
    if (charge > budget_) return shared;
    // With a budget of 1000, 900 used and a charge of 300, entries go until at most 700 is used.
    while (!entries_.empty() && (used_ + charge > budget_ || entries_.size() >= kMaxEntries)) {
        used_ -= entries_.back().charge;
        entries_.pop_back();
    }
    entries_.push_front(Entry{identity, format, fidelity, shared, charge, path});
    used_ += charge;
    return shared;
}

}  // namespace zintara
