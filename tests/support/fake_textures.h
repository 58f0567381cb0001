#pragma once
// A texture registry without a GPU: it keeps the pixels and enforces the one-frame lifetime
// the window shell promises, so tests can see what was registered and that nothing leaks.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "ui/texture_registry.h"

namespace zintara::testing {

class FakeTextures : public ui::TextureRegistry {
  public:
    // Keeps a copy of the pixels, checked against `content`.
    ui::TextureHandle register_texture(std::string_view name, const image::RgbaImage& image,
                                       uint64_t content) override;
    void release(ui::TextureHandle handle) override;
    uint32_t max_texture_size() const override { return max_size; }

    // Called after a frame is painted: released textures are deleted.
    void end_frame();

    size_t live() const { return live_.size(); }
    size_t registered_total() const { return registered_total_; }
    // The textures registered in the last frame, in order, as they were handed over.
    const std::vector<image::RgbaImage>& last_frame_images() const { return last_frame_; }

    uint32_t max_size = 16384;

  private:
    struct Entry {
        bool released = false;
    };
    std::map<uintptr_t, Entry> live_;
    std::vector<image::RgbaImage> this_frame_;
    std::vector<image::RgbaImage> last_frame_;
    uintptr_t next_id_ = 1;
    size_t registered_total_ = 0;
};

}  // namespace zintara::testing
