// Radiance RGBE (.hdr): a text header, a "-Y h +X w" resolution line, then flat or
// run-length encoded scanlines of shared-exponent RGB.

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "image_decoders/box_shrinker.h"
#include "image_decoders/byte_reader.h"
#include "image_decoders/formats.h"
#include "image_decoders/limits.h"
#include "image_decoders/pixel_convert.h"

namespace zintara::image {
namespace {

// Turns a Radiance picture into 8-bit RGBA and shrinks it while reading. Both entry points parse
// the text header first; the decoder then checks the memory cap and that enough bytes remain
// before it allocates its row buffers. One reader then walks the scanlines in order, because where
// a coded row ends is known only once it has been read. Each row of RGBE bytes goes through a
// shared lookup table and on to the BoxShrinker, so this code itself holds one row at a time.
constexpr const char* kFormat = "HDR";
constexpr uint64_t kBytesPerPixel = 12;  // RGB, 32-bit float
// Counts the bytes before the '\n': a line of 4096 still passes, the 4097th byte without a '\n'
// fails.
constexpr size_t kMaxHeaderLine = 4096;

struct Header {
    uint32_t width = 0;
    uint32_t height = 0;
    // From the start of the file to the first scanline; parse_resolution leaves it 0 and
    // read_header fills it in.
    size_t data_offset = 0;
};

// One header line without its '\n'; false when the data ends first or the line is too long.
bool read_line(ByteReader& in, std::string_view& out, Bytes data) {
    // The position is used as an index into `data`, so `in` must read that same span. The
    // resulting view points into it and copies nothing.
    const size_t start = in.position();
    uint8_t c = 0;
    while (in.u8(c)) {
        if (c == '\n') {
            out = std::string_view(reinterpret_cast<const char*>(data.data()) + start,
                                   in.position() - start - 1);
            return true;
        }
        if (in.position() - start > kMaxHeaderLine) return false;
    }
    return false;
}

bool parse_dimension(std::string_view text, uint32_t& out) {
    // Ten digits are enough for UINT32_MAX and keep the sum far below the 64-bit limit. Leading
    // zeros count as digits too.
    if (text.empty() || text.size() > 10) return false;
    uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    if (value == 0 || value > UINT32_MAX) return false;
    out = static_cast<uint32_t>(value);
    return true;
}

// "-Y 600 +X 800" gives height 600 and width 800: the height comes first.
Result<Header> parse_resolution(std::string_view line) {
    // Only the usual orientation: rows top to bottom, pixels left to right.
    if (!line.starts_with("-Y "))
        return bad_field(kFormat, "unsupported resolution line orientation");
    line.remove_prefix(3);
    const size_t gap = line.find(' ');
    if (gap == std::string_view::npos) return bad_field(kFormat, "malformed resolution line");
    Header h;
    if (!parse_dimension(line.substr(0, gap), h.height))
        return bad_field(kFormat, "invalid height");
    line.remove_prefix(gap + 1);
    if (!line.starts_with("+X "))
        return bad_field(kFormat, "unsupported resolution line orientation");
    line.remove_prefix(3);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.remove_suffix(1);
    // Trailing blanks and '\r' had to go first, since read_line drops only '\n' and
    // parse_dimension accepts nothing but digits.
    if (!parse_dimension(line, h.width)) return bad_field(kFormat, "invalid width");
    return h;
}

Result<Header> read_header(Bytes data) {
    ByteReader in(data);
    std::string_view line;
    if (!read_line(in, line, data) ||
        !(line.starts_with("#?RADIANCE") || line.starts_with("#?RGBE"))) {
        return bad_field(kFormat, "missing #?RADIANCE or #?RGBE signature");
    }
    // The first empty line ends the header. Other lines are skipped, and a header without a FORMAT
    // line is accepted.
    for (;;) {
        if (!read_line(in, line, data)) return truncated(kFormat, "header");
        // Must come before the tests below, or a "\r\n" blank line would not end the header and a
        // valid FORMAT line would not match.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) break;
        if (line.starts_with("FORMAT=") && line != "FORMAT=32-bit_rle_rgbe") {
            return bad_field(kFormat, "unsupported pixel format " + std::string(line.substr(7)));
        }
    }
    if (!read_line(in, line, data)) return truncated(kFormat, "resolution line");
    auto header = parse_resolution(line);
    if (!header) return header;
    header.value().data_offset = in.position();
    return header;
}

// One scanline of RGBE quadruples into `line` (width * 4 bytes).
std::optional<Error> read_scanline(ByteReader& in, std::vector<uint8_t>& line, uint32_t width) {
    uint8_t start[4] = {};
    Bytes peeked;
    // A flat row has no start bytes of its own, so the four peeked ones are pixels and must be
    // given back.
    const size_t mark = in.position();
    // A coded row starts with 2, 2 and then its width, high byte first with the top bit clear.
    // Widths outside 8 to 32767 are read as flat without peeking.
    const bool new_rle = width >= 8 && width < 0x8000 && in.bytes(4, peeked) && peeked[0] == 2 &&
                         peeked[1] == 2 && (peeked[2] & 0x80) == 0;
    if (!new_rle) {
        in.seek(mark);
        Bytes flat;
        if (!in.bytes(uint64_t{width} * 4, flat)) return truncated(kFormat, "scanline");
        std::copy(flat.begin(), flat.end(), line.begin());
        return std::nullopt;
    }
    std::copy(peeked.begin(), peeked.end(), start);
    // Bytes 0x03 0x20 stand for 800.
    if (static_cast<uint32_t>((start[2] << 8) | start[3]) != width)
        return bad_field(kFormat, "scanline width mismatch");
    // Each channel is stored separately as runs and literal stretches.
    for (uint32_t channel = 0; channel < 4; ++channel) {
        uint32_t x = 0;
        while (x < width) {
            uint8_t count = 0;
            if (!in.u8(count)) return truncated(kFormat, "run-length scanline");
            // A count of 131 repeats the next byte 3 times; counts from 1 to 128 announce that
            // many literal bytes.
            const bool run = count > 128;
            const uint32_t n = run ? count - 128u : count;
            // A zero count would never advance x, and one past the row's end would write outside
            // `line`. x is below width here, so the subtraction cannot wrap.
            if (n == 0 || n > width - x) return bad_field(kFormat, "bad run length in scanline");
            if (run) {
                uint8_t value = 0;
                if (!in.u8(value)) return truncated(kFormat, "run-length scanline");
                for (uint32_t i = 0; i < n; ++i) line[(x + i) * 4 + channel] = value;
            } else {
                Bytes literal;
                if (!in.bytes(n, literal)) return truncated(kFormat, "run-length scanline");
                for (uint32_t i = 0; i < n; ++i) line[(x + i) * 4 + channel] = literal[i];
            }
            x += n;
        }
    }
    return std::nullopt;
}

// The fewest bytes a scanline can take: flat, or (where the width allows it) run-length coded
// with a 4-byte start and every channel in runs of at most 127 at 2 bytes each.
uint64_t least_scanline_bytes(uint32_t width) {
    const uint64_t flat = uint64_t{width} * 4;
    if (width < 8 || width >= 0x8000) return flat;
    // Width 800 needs 7 runs per channel, so 4 + 4 * 2 * 7 = 60 bytes against 3200 flat.
    return std::min<uint64_t>(flat, 4 + 4 * 2 * ((uint64_t{width} + 126) / 127));
}

// Each channel's 8-bit sRGB value by exponent, then mantissa: a shared exponent leaves only
// 65536 different values, so each is converted once instead of per pixel.
using SrgbTable = std::array<std::array<uint8_t, 256>, 256>;

// Indexed by exponent, then mantissa. Built on the first call and shared afterwards; C++ makes
// that initialisation safe across threads.
const SrgbTable& srgb_table() {
    static const SrgbTable table = [] {
        SrgbTable t{};
        for (int e = 1; e < 256; ++e) {
            // The value is m * 2^(e - 136): mantissa 128 with exponent 128 gives 0.5.
            const float scale = std::ldexp(1.0f, e - (128 + 8));
            for (int m = 0; m < 256; ++m) t[e][m] = linear_to_srgb8(m * scale);
        }
        return t;  // exponent 0 means black
    }();
    return table;
}

}  // namespace

Result<ImageSize> probe_hdr(Bytes data) {
    auto header = read_header(data);
    if (!header) return header.error();
    return ImageSize{header.value().width, header.value().height};
}

Result<Decoded> decode_hdr(Bytes data, const DecodeRequest& request) {
    auto header = read_header(data);
    if (!header) return header.error();
    const Header& h = header.value();
    if (auto error = check_memory_cap(h.width, h.height, kBytesPerPixel, request.memory_cap)) {
        return *error;
    }
    ByteReader in(data);
    in.seek(h.data_offset);
    // Stops a short file with a huge announced size before the buffers are allocated: 800x600
    // needs at least 600 * 60 = 36000 bytes.
    if (uint64_t{h.height} * least_scanline_bytes(h.width) > in.remaining()) {
        return truncated(kFormat, "pixel data");
    }

    const SrgbTable& srgb = srgb_table();
    // read_scanline writes into this without resizing it, so it must already hold four bytes per
    // pixel.
    std::vector<uint8_t> line(size_t{h.width} * 4);
    std::vector<uint8_t> rgba(size_t{h.width} * 4);
    BoxShrinker canvas({h.width, h.height}, request.target_width, request.target_height);
    for (uint32_t y = 0; y < h.height; ++y) {
        if (auto error = read_scanline(in, line, h.width)) return *error;
        for (size_t i = 0; i < line.size(); i += 4) {
            // The fourth byte is the exponent shared by all three colours, so one table row serves
            // the whole pixel.
            const uint8_t* to_srgb = srgb[line[i + 3]].data();
            rgba[i] = to_srgb[line[i]];
            rgba[i + 1] = to_srgb[line[i + 1]];
            rgba[i + 2] = to_srgb[line[i + 2]];
            rgba[i + 3] = 255;
        }
        canvas.fold_row(rgba.data());
    }
    // The size reported is the picture's own, not that of the shrunken canvas.
    return Decoded{{h.width, h.height}, canvas.finish()};
}

}  // namespace zintara::image
