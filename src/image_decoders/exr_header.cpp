#include "image_decoders/exr_header.h"

#include <cstring>
#include <optional>
#include <string_view>
#include <utility>

namespace zintara::image {
namespace {

// The library refuses wider or taller pictures too (see exr.cpp).
constexpr int64_t kMaxSide = 1 << 16;
// Each tile has an 8-byte offset; more tiles than this is a hostile table.
constexpr uint64_t kMaxTiles = 1 << 20;
constexpr uint32_t kMultiPartFlag = 0x1000;

class Cursor {
  public:
    explicit Cursor(Bytes data) : data_(data) {}

    // A NUL-terminated name, or nullopt at the end of the data.
    std::optional<std::string_view> name() {
        const auto* begin = reinterpret_cast<const char*>(data_.data()) + at_;
        const void* nul = std::memchr(begin, 0, data_.size() - at_);
        if (nul == nullptr) return std::nullopt;
        const size_t length = static_cast<size_t>(static_cast<const char*>(nul) - begin);
        at_ += length + 1;
        return std::string_view(begin, length);
    }
    std::optional<int32_t> int32() {
        if (data_.size() - at_ < 4) return std::nullopt;
        const uint8_t* p = data_.data() + at_;
        at_ += 4;
        return static_cast<int32_t>(uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 |
                                    uint32_t{p[3]} << 24);
    }
    // The next `size` bytes as their own cursor, or nullopt when the data is shorter.
    std::optional<Cursor> take(int32_t size) {
        if (size < 0 || static_cast<uint64_t>(size) > data_.size() - at_) return std::nullopt;
        Cursor part(data_.subspan(at_, static_cast<size_t>(size)));
        at_ += static_cast<size_t>(size);
        return part;
    }
    bool at_end() const { return at_ == data_.size(); }
    uint8_t peek() const { return at_ < data_.size() ? data_[at_] : 0; }

  private:
    Bytes data_;
    size_t at_ = 0;
};

struct Walk {
    std::optional<ImageSize> size;
    bool has_alpha = false;
    bool tiled = false;
    uint32_t tile_width = 0;
    uint32_t tile_height = 0;
};

bool read_box(Cursor value, Walk& walk) {
    const auto x0 = value.int32(), y0 = value.int32(), x1 = value.int32(), y1 = value.int32();
    if (!x0 || !y0 || !x1 || !y1) return false;
    const int64_t width = int64_t{*x1} - *x0 + 1;
    const int64_t height = int64_t{*y1} - *y0 + 1;
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return false;
    walk.size = ImageSize{static_cast<uint32_t>(width), static_cast<uint32_t>(height)};
    return true;
}

bool read_channels(Cursor value, Walk& walk) {
    for (;;) {
        const auto name = value.name();
        if (!name) return false;
        if (name->empty()) return value.at_end();
        if (*name == "A") walk.has_alpha = true;
        if (!value.take(16)) return false;  // type, linear flag, reserved, sampling
    }
}

bool read_tiles(Cursor value, Walk& walk) {
    const auto width = value.int32(), height = value.int32();
    if (!width || !height || *width <= 0 || *height <= 0) return false;
    walk.tiled = true;
    walk.tile_width = static_cast<uint32_t>(*width);
    walk.tile_height = static_cast<uint32_t>(*height);
    return true;
}

// Bytes of the types the library reads at a fixed size, whatever the size field says.
int32_t fixed_size(std::string_view type) {
    static constexpr std::pair<std::string_view, int32_t> kSizes[] = {
        {"box2i", 16},      {"box2f", 16},   {"chromaticities", 32},
        {"compression", 1}, {"envmap", 1},   {"deepImageState", 1},
        {"lineOrder", 1},   {"float", 4},    {"double", 8},
        {"int", 4},         {"keycode", 28}, {"m33f", 36},
        {"m33d", 72},       {"m44f", 64},    {"m44d", 128},
        {"rational", 8},    {"tiledesc", 9}, {"timecode", 8},
        {"v2i", 8},         {"v2f", 8},      {"v2d", 16},
        {"v3i", 12},        {"v3f", 12},     {"v3d", 24}};
    for (const auto& [name, size] : kSizes) {
        if (name == type) return size;
    }
    return -1;
}

// A channel list ends at its empty name; it must end exactly where its size says.
bool channel_list_fills(Cursor value) {
    Walk ignored;
    return read_channels(value, ignored);
}

// The library reads some values by their own structure rather than the size field; where the
// two disagree the library would go on reading from the wrong place, so such files are refused.
bool value_matches_size(std::string_view type, Cursor value, int32_t size) {
    const int32_t fixed = fixed_size(type);
    if (fixed >= 0) return size == fixed;
    if (type == "chlist") return channel_list_fills(value);
    if (type == "preview") {  // width, height, then 4 bytes per pixel
        const auto width = value.int32(), height = value.int32();
        // Two 32-bit sides multiply within 64 bits unsigned; times 4 they may not.
        return width && height && size >= 8 && (size - 8) % 4 == 0 &&
               uint64_t{static_cast<uint32_t>(*width)} * static_cast<uint32_t>(*height) ==
                   static_cast<uint64_t>(size - 8) / 4;
    }
    return true;
}

bool read_attribute(Cursor& cursor, std::string_view name, Walk& walk, bool first_part) {
    const auto type = cursor.name();
    const auto size = cursor.int32();
    if (!type || !size) return false;
    const auto value = cursor.take(*size);
    if (!value) return false;  // claims more bytes than the file has
    if (!value_matches_size(*type, *value, *size)) return false;
    if (!first_part) return true;
    if (name == "dataWindow" && *type == "box2i") return read_box(*value, walk);
    if (name == "channels" && *type == "chlist") return read_channels(*value, walk);
    if (name == "tiles" && *type == "tiledesc") return read_tiles(*value, walk);
    return true;
}

Error bad_header() { return invalid_data("OpenEXR: bad header"); }

}  // namespace

Result<ExrHeader> read_exr_header(Bytes data) {
    Cursor cursor(data);
    const auto magic = cursor.int32();
    const auto version = cursor.int32();
    if (!magic || *magic != 20000630 || !version) return invalid_data("OpenEXR: not an EXR file");
    const bool multi_part = (static_cast<uint32_t>(*version) & kMultiPartFlag) != 0;
    Walk walk;
    for (bool first_part = true;; first_part = false) {
        for (;;) {
            const auto name = cursor.name();
            if (!name) return bad_header();
            if (name->empty()) break;
            if (!read_attribute(cursor, *name, walk, first_part)) return bad_header();
        }
        if (!multi_part || cursor.peek() == 0)
            break;  // a multi-part list ends with an empty header
    }
    if (!walk.size) return bad_header();
    if (walk.tiled) {
        const uint64_t across =
            (walk.size->width + uint64_t{walk.tile_width} - 1) / walk.tile_width;
        const uint64_t down =
            (walk.size->height + uint64_t{walk.tile_height} - 1) / walk.tile_height;
        if (across * down > kMaxTiles) return invalid_data("OpenEXR: too many tiles");
    }
    return ExrHeader{*walk.size, walk.has_alpha};
}

}  // namespace zintara::image
