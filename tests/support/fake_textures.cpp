#include "support/fake_textures.h"

#include <stdexcept>

namespace zintara::testing {

ui::TextureHandle FakeTextures::register_texture(std::string_view, image::RgbaImage image) {
    if (image.width > max_size || image.height > max_size) {
        throw std::logic_error("texture larger than the renderer allows");
    }
    if (image.pixels.size() != static_cast<size_t>(image.width) * image.height * 4) {
        throw std::logic_error("texture pixels do not match its size");
    }
    const uintptr_t id = next_id_++;
    live_[id] = Entry{};
    ++registered_total_;
    ui::TextureHandle handle{reinterpret_cast<ImTextureID>(id), image.width, image.height};
    this_frame_.push_back(std::move(image));
    return handle;
}

void FakeTextures::release(ui::TextureHandle handle) {
    const auto it = live_.find(reinterpret_cast<uintptr_t>(handle.id));
    if (it == live_.end() || it->second.released) throw std::logic_error("bad texture release");
    it->second.released = true;
}

void FakeTextures::end_frame() {
    std::erase_if(live_, [](const auto& entry) { return entry.second.released; });
    last_frame_ = std::move(this_frame_);
    this_frame_.clear();
}

}  // namespace zintara::testing
