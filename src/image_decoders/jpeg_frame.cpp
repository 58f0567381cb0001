/*
 * Estimates from a JPEG's markers alone what decoding it will cost, and tells harmless library
 * warnings from real ones. The walk steps from segment to segment, keeps the frame header and
 * stops at the first scan header, whose component count completes the estimate. It never reads
 * entropy-coded data, and any break in the structure ends it without a result.
 */
#include "image_decoders/jpeg_frame.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "image_decoders/byte_reader.h"

namespace zintara::image {
namespace {

struct Component {
    uint8_t id = 0;
    // Never 0 once read_frame has accepted them, which padded_blocks relies on when it divides by
    // them.
    uint32_t h = 1;  // sampling factors
    uint32_t v = 1;
};

struct Frame {
    uint32_t width = 0;
    uint32_t height = 0;
    bool progressive = false;
    bool arithmetic = false;
    std::vector<Component> components;
};

// C4, C8 and CC lie in the same range but do not start a frame.
bool is_frame_marker(uint8_t marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// The reader is a copy, so the caller's does not move. On false, `frame` may be half filled and
// must be dropped.
bool read_frame(ByteReader in, uint8_t marker, Frame& frame) {
    uint8_t precision = 0, count = 0;
    uint16_t height = 0, width = 0;
    if (!in.u8(precision) || !in.u16be(height) || !in.u16be(width) || !in.u8(count)) return false;
    if (width == 0 || height == 0 || count == 0) return false;
    frame.width = width;
    frame.height = height;
    frame.progressive = marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
    frame.arithmetic = marker >= 0xC9;
    for (uint8_t i = 0; i < count; ++i) {
        uint8_t id = 0, sampling = 0, table = 0;
        if (!in.u8(id) || !in.u8(sampling) || !in.u8(table)) return false;
        // One byte holds both factors: 0x21 means 2 across and 1 down.
        const uint32_t h = sampling >> 4, v = sampling & 15;
        if (h == 0 || v == 0) return false;
        frame.components.push_back({id, h, v});
    }
    return true;
}

uint64_t ceil_div(uint64_t a, uint64_t b) { return (a + b - 1) / b; }

struct Blocks {
    uint64_t across = 0;
    uint64_t down = 0;
};

// A component's blocks, padded to whole MCUs as the library stores them.
Blocks padded_blocks(const Frame& frame, const Component& c, uint32_t max_h, uint32_t max_v) {
    // With width 100 and max_h 2, a component with h 2 has 13 blocks, padded to 14; one with h 1
    // has 50 samples, so 7 blocks.
    const uint64_t across = ceil_div(ceil_div(uint64_t{frame.width} * c.h, max_h), 8);
    const uint64_t down = ceil_div(ceil_div(uint64_t{frame.height} * c.v, max_v), 8);
    return {ceil_div(across, c.h) * c.h, ceil_div(down, c.v) * c.v};
}

JpegFrameCost cost_of(const Frame& frame, uint8_t components_in_first_scan) {
    uint32_t max_h = 1, max_v = 1;
    for (const Component& c : frame.components) {
        max_h = std::max(max_h, c.h);
        max_v = std::max(max_v, c.v);
    }
    uint64_t coefficients = 0;
    uint64_t fewest_blocks = UINT64_MAX;
    for (const Component& c : frame.components) {
        const Blocks b = padded_blocks(frame, c, max_h, max_v);
        // 64 coefficients per block, 2 bytes each.
        coefficients += b.across * b.down * 64 * 2;
        fewest_blocks = std::min(fewest_blocks, b.across * b.down);
    }
    JpegFrameCost cost;
    // A sequential file needs no whole-picture buffer only if its first scan carries all the
    // components.
    const bool one_pass = !frame.progressive && components_in_first_scan >= frame.components.size();
    cost.coefficient_bytes = one_pass ? 0 : coefficients;
    // Which components the first scan holds is not looked up, so the smallest one sets the floor
    // at one bit per block: 4800 blocks give 600 bytes.
    cost.least_data_bytes = frame.arithmetic ? 0 : fewest_blocks / 8;
    return cost;
}

}  // namespace

std::optional<JpegFrameCost> read_jpeg_frame_cost(Bytes data) {
    ByteReader in(data);
    uint16_t start = 0;
    if (!in.u16be(start) || start != 0xFFD8) return std::nullopt;
    // Also records that a frame header was seen: a second one ends the walk, as does a scan header
    // before the first.
    std::optional<Frame> frame;
    for (;;) {
        uint8_t byte = 0, marker = 0;
        // Stray bytes before a marker are skipped, as the library does (with a warning).
        do {
            if (!in.u8(byte)) return std::nullopt;
        } while (byte != 0xFF);
        do {
            if (!in.u8(marker)) return std::nullopt;
        } while (marker == 0xFF);                                            // fill bytes
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length
        if (marker == 0xD9) return std::nullopt;                             // image ends
        uint16_t length = 0;
        Bytes body;
        // The length includes its own two bytes, so 2 means an empty body and anything less would
        // wrap in the subtraction.
        if (!in.u16be(length) || length < 2 || !in.bytes(length - 2u, body)) return std::nullopt;
        if (is_frame_marker(marker)) {
            Frame read;
            if (frame || !read_frame(ByteReader(body), marker, read)) return std::nullopt;
            frame = std::move(read);
        } else if (marker == 0xDA) {
            uint8_t count = 0;
            if (!frame || body.empty()) return std::nullopt;
            count = body[0];
            return cost_of(*frame, count);
        }
    }
}

bool is_harmless_jpeg_warning(const char* message) {
    // Without a text nothing can be matched, so the warning counts as harmful.
    if (message == nullptr) return false;
    for (const char* harmless : {"extraneous bytes before marker", "unknown JFIF revision",
                                 "Unknown Adobe color transform", "bad ICC marker"}) {
        // Matched as a substring, because the library puts other words and numbers around these
        // phrases.
        if (std::strstr(message, harmless) != nullptr) return true;
    }
    return false;
}

}  // namespace zintara::image
