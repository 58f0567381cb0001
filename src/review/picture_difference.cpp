/*
 * Compares two pictures pixel by pixel, counts the differing ones, finds the smallest rectangle
 * around them and can paint a map of them; a second step words the result. Rows are handled one at
 * a time, and each differing row's extent is merged into the whole. `same_size` has to be checked
 * before the other results, because they are filled in only once it is set.
 */
#include "review/picture_difference.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>

namespace zintara {

namespace {

static_assert(std::endian::native == std::endian::little, "pixels are read as RGBA words");

std::string dimensions(const image::ImageSize& size) {
    return std::to_string(size.width) + " \u00d7 " + std::to_string(size.height);
}

// One RGBA pixel as a word: red in the low byte, alpha in the high one.
uint32_t load(const uint8_t* pixel) {
    // Copied rather than read through a cast pointer, since bytes need not be aligned for a word.
    uint32_t word;
    std::memcpy(&word, pixel, sizeof word);
    return word;
}
void store(uint8_t* pixel, uint32_t word) { std::memcpy(pixel, &word, sizeof word); }

// Shifting a whole word spills bits of one colour into its neighbour; the masks below drop them
// along with the old alpha, and this sets alpha to full. A colour of 200 becomes 50 dimmed and 228
// brightened.
constexpr uint32_t kOpaque = 0xFF000000u;
// A quarter of each colour: the dimmed copy of A.
uint32_t dimmed(uint32_t pixel) { return ((pixel >> 2) & 0x003F3F3Fu) | kOpaque; }
// A differing pixel lifted into the upper half of the range, so it stands out against the
// dimmed rest whatever its colour.
uint32_t brightened(uint32_t pixel) { return 0x00808080u | ((pixel >> 1) & 0x007F7F7Fu) | kOpaque; }

}  // namespace

PictureDifference picture_difference(const image::RgbaImage& a, const image::RgbaImage& b,
                                     bool with_map) {
    PictureDifference found;
    if (a.width != b.width || a.height != b.height) return found;
    const size_t width = a.width;
    const size_t height = a.height;
    // The loops read this many bytes from both buffers without further checks.
    if (a.pixels.size() < width * height * 4 || b.pixels.size() < width * height * 4) return found;
    found.same_size = true;
    if (with_map) {
        found.map.width = a.width;
        found.map.height = a.height;
        found.map.pixels.resize(width * height * 4);
    }
    // The edges start inverted, so the first differing row replaces them through min and max.
    uint32_t left = a.width;
    uint32_t right = 0;
    uint32_t top = a.height;
    uint32_t bottom = 0;
    uint64_t differing = 0;
    for (size_t y = 0; y < height; ++y) {
        const uint8_t* row_a = a.pixels.data() + y * width * 4;
        const uint8_t* row_b = b.pixels.data() + y * width * 4;
        uint8_t* row_map = with_map ? found.map.pixels.data() + y * width * 4 : nullptr;
        // Whole rows alike are the common case: one memcmp each.
        if (std::memcmp(row_a, row_b, width * 4) == 0) {
            // A row without differences still has to be painted, or its part of the map would stay
            // blank.
            if (row_map != nullptr) {
                for (size_t x = 0; x < width; ++x)
                    store(row_map + x * 4, dimmed(load(row_a + x * 4)));
            }
            continue;
        }
        uint32_t row_left = a.width;
        uint32_t row_right = 0;
        uint64_t row_count = 0;
        for (size_t x = 0; x < width; ++x) {
            const uint32_t pa = load(row_a + x * 4);
            const uint32_t pb = load(row_b + x * 4);
            // The whole word is compared, so a difference in alpha alone counts too.
            const bool differs = pa != pb;
            if (differs) {
                row_left = std::min(row_left, static_cast<uint32_t>(x));
                // One past the pixel, so that right minus left is a width: pixels 3 to 7 give 3
                // and 8, width 5.
                row_right = static_cast<uint32_t>(x) + 1;
                ++row_count;
            }
            if (row_map != nullptr) store(row_map + x * 4, differs ? brightened(pb) : dimmed(pa));
        }
        differing += row_count;
        left = std::min(left, row_left);
        right = std::max(right, row_right);
        top = std::min(top, static_cast<uint32_t>(y));
        bottom = static_cast<uint32_t>(y) + 1;
    }
    found.differing = differing;
    // Without a difference the edges are still inverted, so they are not handed out.
    if (differing != 0) {
        found.left = left;
        found.top = top;
        found.right = right;
        found.bottom = bottom;
    }
    return found;
}

std::string difference_text(const PictureDifference& difference, const image::ImageSize& a,
                            const image::ImageSize& b) {
    if (!difference.same_size) {
        const uint64_t pixels_a = uint64_t{a.width} * a.height;
        const uint64_t pixels_b = uint64_t{b.width} * b.height;
        // Judged by pixel count, not by sides: 200 × 300 and 300 × 200 both hold 60,000, which
        // makes it another shape.
        const char* kind = pixels_b < pixels_a   ? "a smaller picture than"
                           : pixels_b > pixels_a ? "a larger picture than"
                                                 : "a picture of another shape than";
        return "B is " + dimensions(b) + ", " + kind + " A's " + dimensions(a);
    }
    if (difference.differing == 0) return "the pixels are the same";
    const image::ImageSize area{difference.right - difference.left,
                                difference.bottom - difference.top};
    // The share is that of the surrounding rectangle, not of the differing pixels: two of them in
    // opposite corners give 100 %. A differing pixel implies that A has pixels, so the divisor is
    // not 0.
    const double share = 100.0 * static_cast<double>(uint64_t{area.width} * area.height) /
                         static_cast<double>(uint64_t{a.width} * a.height);
    char percent[32];
    if (share < 0.01) {
        std::snprintf(percent, sizeof percent, "< 0.01");
    } else {
        std::snprintf(percent, sizeof percent, "%.2f", share);
    }
    return "pixels differ in a " + dimensions(area) + " area (" + percent + " % of the picture)";
}

}  // namespace zintara
