#pragma once
// Previews prepared in earlier frames, kept while their files stay the same: the pixels already
// scaled to what the tooltip shows, or the fact that the file cannot be shown. Lives as long as
// the window; holds at most a fixed amount of memory, least recently used out.

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <optional>
#include <string>

#include "image_decoders/decoded_image.h"
#include "image_decoders/file_type.h"
#include "picture_files/picture_file.h"
#include "preview/prepare_side.h"
#include "preview/preview_work.h"

namespace zintara {

class PreviewCache {
  public:
    static constexpr size_t kDefaultBudget = size_t{64} << 20;

    explicit PreviewCache(size_t budget_bytes = kDefaultBudget) : budget_(budget_bytes) {}

    // Drops every entry prepared for other settings.
    void use_settings(const PreviewSettings& settings);
    const PreviewSettings& settings() const { return settings_; }

    // The entry for this state of the file, now the most recently used; null if none.
    std::shared_ptr<const PreparedSide> find(const FileState& identity, image::Format format,
                                             Fidelity fidelity = Fidelity::Preview);
    // The entry last stored for a file at this path, whatever state the file is in now, now
    // the most recently used; none if none. Reads nothing from the file.
    struct Kept {
        FileState identity;
        std::shared_ptr<const PreparedSide> side;
    };
    std::optional<Kept> find_at(const std::string& path, image::Format format,
                                Fidelity fidelity = Fidelity::Preview);
    // Keeps `side`, prepared from the file at `path`, unless it alone exceeds the budget;
    // evicts the least recently used entries to make room. Returns it either way. A picture at
    // full size is kept only while it fits the budget: a large one lives as long as its user
    // holds it, so closing the view gives its memory back.
    std::shared_ptr<const PreparedSide> store(const FileState& identity, image::Format format,
                                              PreparedSide side, const std::string& path = {},
                                              Fidelity fidelity = Fidelity::Preview);

    // The previews being prepared in the background.
    PreviewWork& work() { return work_; }

    // Preparations run so far (each one read and decoded a file): compare the count before
    // and after a frame to learn whether the frame decoded.
    uint64_t decodes() const { return decodes_; }
    void count_decode() { ++decodes_; }

    size_t memory_used() const { return used_; }
    size_t entries() const { return entries_.size(); }

  private:
    struct Entry {
        FileState identity;
        image::Format format;
        Fidelity fidelity;
        std::shared_ptr<const PreparedSide> side;
        size_t charge;
        std::string path;
    };

    std::list<Entry> entries_;  // most recently used first
    size_t budget_;
    size_t used_ = 0;
    PreviewSettings settings_;
    uint64_t decodes_ = 0;
    PreviewWork work_;  // last: its jobs stop before the entries go
};

}  // namespace zintara
