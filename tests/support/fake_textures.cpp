/*
 * Checks texture use in tests, throwing std::logic_error on a broken rule. Registration validates
 * an image and gives it a fresh id; release only marks that id. Ending the frame drops the marked
 * entries and makes the images registered since the previous end the last frame's.
 */
#include "support/fake_textures.h"

#include <stdexcept>

#include "ui/digest.h"

namespace zintara::testing {

ui::TextureHandle FakeTextures::register_texture(std::string_view, const image::RgbaImage& image,
                                                 uint64_t content) {
    if (image.width > max_size || image.height > max_size) {
        throw std::logic_error("texture larger than the renderer allows");
    }
    // Four values per pixel: a 2 by 3 image needs exactly 24.
    if (image.pixels.size() != static_cast<size_t>(image.width) * image.height * 4) {
        throw std::logic_error("texture pixels do not match its size");
    }
    if (content != ui::pixels_digest(image)) {
        throw std::logic_error("texture content does not match its pixels");
    }
    const uintptr_t id = next_id_++;
    live_[id] = Entry{};
    ++registered_total_;
    ui::TextureHandle handle{reinterpret_cast<ImTextureID>(id), image.width, image.height};
    this_frame_.push_back(image);
    return handle;
}

void FakeTextures::release(ui::TextureHandle handle) {
    const auto it = live_.find(reinterpret_cast<uintptr_t>(handle.id));
    // An entry outlives its release until the frame ends, so a second release is caught by the
    // flag before then and by the missing id afterwards.
    if (it == live_.end() || it->second.released) throw std::logic_error("bad texture release");
    it->second.released = true;
}

void FakeTextures::end_frame() {
    std::erase_if(live_, [](const auto& entry) { return entry.second.released; });
    last_frame_ = std::move(this_frame_);
    this_frame_.clear();
}

}  // namespace zintara::testing
