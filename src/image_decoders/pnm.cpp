// Netpbm: P1-P6 (plain and raw bitmap, graymap, pixmap) and P7 (PAM).

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "image_decoders/box_shrinker.h"
#include "image_decoders/byte_reader.h"
#include "image_decoders/formats.h"
#include "image_decoders/limits.h"
#include "image_decoders/pixel_convert.h"
#include "image_decoders/rgba_canvas.h"

namespace zintara::image {
namespace {

// Turns Netpbm bytes held in memory into an RGBA picture shrunk to the requested box. Probing and
// decoding share one header parser, which brings the classic and the PAM header into the same
// Header, so the raster loops need not know which text form it came from. The decoder then checks
// the memory cap, works out the shown size and picks a loop for text samples, packed bits or
// whole-byte samples. Each loop refuses a raster that is too short before it allocates, then
// builds one RGBA row at a time and folds it into the shrinker.
constexpr const char* kFormat = "PNM";

// The order matters: pam_layout casts depth - 1 to this type, so the enumerators must run from one
// channel to four.
enum class Layout { Gray, GrayAlpha, Rgb, RgbAlpha };

// Filled by either header reader. Bitmaps carry no maxval in the file and keep the default of 1;
// data_offset counts from the start of the file, magic included.
struct Header {
    char kind = 0;  // '1'..'7'
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t maxval = 1;
    Layout layout = Layout::Gray;
    bool ink_is_one = false;  // P1/P4: 1 means black
    size_t data_offset = 0;
};

uint32_t channels(Layout layout) {
    switch (layout) {
        case Layout::Gray:
            return 1;
        case Layout::GrayAlpha:
            return 2;
        case Layout::Rgb:
            return 3;
        case Layout::RgbAlpha:
            return 4;
    }
    return 1;
}

bool is_space(uint8_t c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}
bool is_digit(uint8_t c) { return c >= '0' && c <= '9'; }

// Walks the text parts of a PNM file: numbers separated by whitespace and # comments.
class TextCursor {
  public:
    // The cursor starts at any offset, so the same class reads a header from just after the magic
    // and later a plain raster from data_offset.
    explicit TextCursor(Bytes data, size_t pos = 0) : data_(data), pos_(pos) {}
    size_t position() const { return pos_; }

    void skip_space_and_comments() {
        while (pos_ < data_.size()) {
            if (data_[pos_] == '#') {
                while (pos_ < data_.size() && data_[pos_] != '\n' && data_[pos_] != '\r') ++pos_;
            } else if (is_space(data_[pos_])) {
                ++pos_;
            } else {
                return;
            }
        }
    }
    // An unsigned decimal number up to `limit`; false when absent or too large.
    bool number(uint32_t limit, uint32_t& out) {
        skip_space_and_comments();
        if (pos_ >= data_.size() || !is_digit(data_[pos_])) return false;
        uint64_t value = 0;
        while (pos_ < data_.size() && is_digit(data_[pos_])) {
            value = value * 10 + (data_[pos_] - '0');
            // Checking after each digit keeps the sum from overflowing: value is at most 2^32 - 1
            // before the next step, and ten times that plus 9 fits easily in 64 bits. On failure
            // `out` is left as it was.
            if (value > limit) return false;
            ++pos_;
        }
        out = static_cast<uint32_t>(value);
        return true;
    }
    // A P1 bit: a single '0' or '1', with or without separators between bits.
    bool bit(uint32_t& out) {
        skip_space_and_comments();
        if (pos_ >= data_.size() || (data_[pos_] != '0' && data_[pos_] != '1')) return false;
        // Takes one character only, so "101" gives three bits where number() would read one
        // hundred and one.
        out = data_[pos_++] - '0';
        return true;
    }
    // The single whitespace byte that ends a raw header.
    bool one_space() {
        // Exactly one byte is taken, because raster bytes may have whitespace values themselves: a
        // first sample of 10 is the same byte as a newline.
        if (pos_ >= data_.size() || !is_space(data_[pos_])) return false;
        ++pos_;
        return true;
    }
    // One line of a PAM header, without its line end; false at the end of the data.
    bool line(std::string_view& out) {
        if (pos_ >= data_.size()) return false;
        const size_t start = pos_;
        while (pos_ < data_.size() && data_[pos_] != '\n') ++pos_;
        // The view points into the file's bytes and must not outlive them. A '\r' before the
        // newline stays in it; the PAM reader trims it off.
        out = std::string_view(reinterpret_cast<const char*>(data_.data()) + start, pos_ - start);
        if (pos_ < data_.size()) ++pos_;
        return true;
    }

  private:
    Bytes data_;
    size_t pos_;
};

Result<Header> read_classic_header(Bytes data, char kind) {
    Header h;
    h.kind = kind;
    TextCursor text(data, 2);
    if (!text.number(UINT32_MAX, h.width)) return bad_field(kFormat, "missing or invalid width");
    if (!text.number(UINT32_MAX, h.height)) return bad_field(kFormat, "missing or invalid height");
    const bool bitmap = kind == '1' || kind == '4';
    // For bitmaps the test stops before number() runs, so the first raster bits are not eaten as a
    // maxval.
    if (!bitmap && !text.number(65535, h.maxval)) {
        return bad_field(kFormat, "missing or invalid maxval (must be 1..65535)");
    }
    // number() checks only the upper limit, so a zero has to be refused here, before samples are
    // scaled by it.
    if (h.maxval == 0) return bad_field(kFormat, "maxval is zero");
    h.ink_is_one = bitmap;
    h.layout = (kind == '3' || kind == '6') ? Layout::Rgb : Layout::Gray;
    // Only raw rasters need the exact separator. In plain files the offset may rest on whitespace
    // or a comment, which the raster's own cursor skips.
    if (kind >= '4' && !text.one_space()) {
        return bad_field(kFormat, "no whitespace between header and raster");
    }
    h.data_offset = text.position();
    return h;
}

// An empty value, as from a bare "WIDTH" line, fails here because number() needs at least one
// digit.
bool parse_pam_number(std::string_view value, uint32_t limit, uint32_t& out) {
    TextCursor text(Bytes(reinterpret_cast<const uint8_t*>(value.data()), value.size()));
    return text.number(limit, out);
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && is_space(static_cast<uint8_t>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && is_space(static_cast<uint8_t>(s.back()))) s.remove_suffix(1);
    return s;
}

Result<Layout> pam_layout(std::string_view tupltype, uint32_t depth, uint32_t maxval) {
    struct Known {
        std::string_view name;
        uint32_t depth;
        Layout layout;
    };
    static constexpr Known kKnown[] = {
        {"BLACKANDWHITE", 1, Layout::Gray},
        {"GRAYSCALE", 1, Layout::Gray},
        {"RGB", 3, Layout::Rgb},
        {"BLACKANDWHITE_ALPHA", 2, Layout::GrayAlpha},
        {"GRAYSCALE_ALPHA", 2, Layout::GrayAlpha},
        {"RGB_ALPHA", 4, Layout::RgbAlpha},
    };
    if (tupltype.empty()) {
        if (depth < 1 || depth > 4) return bad_field(kFormat, "PAM DEPTH must be 1..4");
        // Without a TUPLTYPE the depth alone decides: 1 gives Gray, 2 GrayAlpha, 3 Rgb and 4
        // RgbAlpha.
        return static_cast<Layout>(depth - 1);
    }
    for (const Known& known : kKnown) {
        if (known.name != tupltype) continue;
        if (known.depth != depth) return bad_field(kFormat, "PAM DEPTH does not match TUPLTYPE");
        // The prefix test covers the variant with alpha as well.
        if (tupltype.starts_with("BLACKANDWHITE") && maxval != 1) {
            return bad_field(kFormat, "PAM BLACKANDWHITE needs MAXVAL 1");
        }
        return known.layout;
    }
    return bad_field(kFormat, "unsupported PAM TUPLTYPE " + std::string(tupltype));
}

Result<Header> read_pam_header(Bytes data) {
    TextCursor text(data, 2);
    std::string_view line;
    // Nothing but whitespace may follow the magic on its line.
    if (!text.line(line) || !trim(line).empty()) return bad_field(kFormat, "bad PAM magic line");
    bool have_width = false, have_height = false, have_depth = false, have_maxval = false;
    uint32_t depth = 0;
    std::string tupltype;
    Header h;
    h.kind = '7';
    for (;;) {
        if (!text.line(line)) return truncated(kFormat, "PAM header (no ENDHDR)");
        line = trim(line);
        if (line.empty() || line.front() == '#') continue;
        const size_t gap = line.find_first_of(" \t");
        const std::string_view key = line.substr(0, gap);
        // "WIDTH 640" has its gap at 5, giving the key "WIDTH" and the value "640". Without a gap
        // the value must be set empty by hand, since substr(npos) would throw.
        const std::string_view value =
            gap == std::string_view::npos ? std::string_view() : trim(line.substr(gap));
        // line() has already stepped over the newline after ENDHDR, so the cursor now stands on
        // the first raster byte, which becomes data_offset.
        if (key == "ENDHDR") break;
        if (key == "WIDTH") {
            if (!parse_pam_number(value, UINT32_MAX, h.width)) {
                return bad_field(kFormat, "invalid PAM WIDTH");
            }
            have_width = true;
        } else if (key == "HEIGHT") {
            if (!parse_pam_number(value, UINT32_MAX, h.height)) {
                return bad_field(kFormat, "invalid PAM HEIGHT");
            }
            have_height = true;
        } else if (key == "DEPTH") {
            if (!parse_pam_number(value, 4, depth)) return bad_field(kFormat, "invalid PAM DEPTH");
            have_depth = true;
        } else if (key == "MAXVAL") {
            if (!parse_pam_number(value, 65535, h.maxval) || h.maxval == 0) {
                return bad_field(kFormat, "invalid PAM MAXVAL (must be 1..65535)");
            }
            have_maxval = true;
        } else if (key == "TUPLTYPE") {
            // Repeated TUPLTYPE lines are joined with a space in the order they appear. No known
            // name contains a space, so two non-empty parts end up as unsupported.
            if (!tupltype.empty()) tupltype += ' ';
            tupltype += value;
        } else {
            return bad_field(kFormat, "unknown PAM header line " + std::string(key));
        }
    }
    // Flags tell a missing field from a stored value; maxval could not show it, as its default of
    // 1 is also a valid entry.
    if (!have_width) return bad_field(kFormat, "PAM header has no WIDTH");
    if (!have_height) return bad_field(kFormat, "PAM header has no HEIGHT");
    if (!have_depth) return bad_field(kFormat, "PAM header has no DEPTH");
    if (!have_maxval) return bad_field(kFormat, "PAM header has no MAXVAL");
    auto layout = pam_layout(tupltype, depth, h.maxval);
    if (!layout) return layout.error();
    h.layout = layout.value();
    h.data_offset = text.position();
    return h;
}

Result<Header> read_header(Bytes data) {
    if (data.size() < 2 || data[0] != 'P' || data[1] < '1' || data[1] > '7') {
        return bad_field(kFormat, "missing P1-P7 magic");
    }
    auto header = data[1] == '7' ? read_pam_header(data)
                                 : read_classic_header(data, static_cast<char>(data[1]));
    if (!header) return header;
    // Zero sides are refused here for both header kinds, so the probe never reports them and the
    // raster loops can count on at least one pixel.
    if (header.value().width == 0) return bad_field(kFormat, "width is zero");
    if (header.value().height == 0) return bad_field(kFormat, "height is zero");
    return header;
}

uint64_t own_bytes_per_pixel(const Header& h) {
    // The cap counts whole bytes per sample: RGB with maxval 65535 costs 3 * 2 = 6 per pixel, and
    // a bitmap pixel costs 1 even where the file packs eight to a byte.
    return channels(h.layout) * (h.maxval > 255 ? 2 : 1);
}

// Writes one pixel from its samples (already read, each in [0, maxval]).
void put(RgbaImage& image, uint32_t x, uint32_t y, const Header& h, const uint32_t* s) {
    auto to8 = [&](uint32_t v) { return scale_to_8bit(v, h.maxval); };
    uint8_t gray = 0;
    switch (h.layout) {
        case Layout::Gray:
            // Bitmaps are inverted, 1 becoming 0 and 0 becoming 255. A PAM BLACKANDWHITE sample
            // leaves ink_is_one false and is scaled like any grey, so there 1 is the bright value.
            gray = h.ink_is_one ? (s[0] ? 0 : 255) : to8(s[0]);
            set_pixel(image, x, y, gray, gray, gray, 255);
            break;
        case Layout::GrayAlpha:
            gray = to8(s[0]);
            set_pixel(image, x, y, gray, gray, gray, to8(s[1]));
            break;
        case Layout::Rgb:
            set_pixel(image, x, y, to8(s[0]), to8(s[1]), to8(s[2]), 255);
            break;
        case Layout::RgbAlpha:
            set_pixel(image, x, y, to8(s[0]), to8(s[1]), to8(s[2]), to8(s[3]));
            break;
    }
}

// One decoded row at a time, shrunk into the box as the rows arrive.
struct RowsToBox {
    RowsToBox(const Header& h, ImageSize shown)
        : row{h.width, 1, std::vector<uint8_t>(size_t{h.width} * 4)},
          canvas({h.width, h.height}, shown) {}
    // Call once, after the last row is folded. The size reported is the file's own, while the
    // pixels are those of the shrunk picture.
    Decoded finish(const Header& h) { return Decoded{{h.width, h.height}, canvas.finish()}; }

    RgbaImage row;
    BoxShrinker canvas;
};

Result<Decoded> decode_plain(Bytes data, const Header& h, ImageSize shown) {
    const uint32_t n = channels(h.layout);
    // Every plain sample takes at least one character: refuse short files before allocating.
    const uint64_t min_chars = uint64_t{h.width} * h.height * n;
    if (!fits(h.data_offset, min_chars, data.size())) return truncated(kFormat, "plain raster");
    TextCursor text(data, h.data_offset);
    RowsToBox out(h, shown);
    uint32_t samples[4] = {};
    for (uint32_t y = 0; y < h.height; ++y) {
        for (uint32_t x = 0; x < h.width; ++x) {
            for (uint32_t c = 0; c < n; ++c) {
                const bool ok =
                    h.kind == '1' ? text.bit(samples[c]) : text.number(65535, samples[c]);
                if (!ok) return truncated(kFormat, "or invalid plain sample");
            }
            // y is 0 because the buffer is a single row that each source row overwrites in full;
            // it must be folded before the next one begins.
            put(out.row, x, 0, h, samples);
        }
        out.canvas.fold_row(out.row.pixels.data());
    }
    return out.finish(h);
}

Result<Decoded> decode_raw_bitmap(Bytes data, const Header& h, ImageSize shown) {
    const uint64_t stride = *row_bytes(h.width, 1);
    const auto total = checked_mul(stride, h.height);
    if (!total || !fits(h.data_offset, *total, data.size()))
        return truncated(kFormat, "bitmap data");
    RowsToBox out(h, shown);
    const uint8_t* row = data.data() + h.data_offset;
    for (uint32_t y = 0; y < h.height; ++y, row += stride) {
        for (uint32_t x = 0; x < h.width; ++x) {
            // The leftmost pixel is the highest bit: x = 10 reads byte 1 shifted right by 5.
            // Adding stride starts each row on a fresh byte, so unused low bits at a row's end are
            // skipped.
            const uint32_t bit = (row[x / 8] >> (7 - x % 8)) & 1;
            // One sample is enough, as P4 always has the Gray layout and put() then reads only
            // s[0].
            put(out.row, x, 0, h, &bit);
        }
        out.canvas.fold_row(out.row.pixels.data());
    }
    return out.finish(h);
}

Result<Decoded> decode_raw(Bytes data, const Header& h, ImageSize shown) {
    const uint32_t n = channels(h.layout);
    // A maxval of 255 still fits one byte; from 256 on each sample takes two.
    const uint32_t sample_bytes = h.maxval > 255 ? 2 : 1;
    // The cap check already bounded width * height * n * sample_bytes.
    const uint64_t total = uint64_t{h.width} * h.height * n * sample_bytes;
    if (!fits(h.data_offset, total, data.size())) return truncated(kFormat, "raster data");
    RowsToBox out(h, shown);
    const uint8_t* p = data.data() + h.data_offset;
    uint32_t samples[4] = {};
    for (uint32_t y = 0; y < h.height; ++y) {
        for (uint32_t x = 0; x < h.width; ++x) {
            for (uint32_t c = 0; c < n; ++c) {
                // Two-byte samples have the high byte first: 1 then 2 gives 258. Rows have no
                // padding, so p simply runs on from one to the next.
                samples[c] = sample_bytes == 2 ? (p[0] << 8) | p[1] : p[0];
                p += sample_bytes;
            }
            put(out.row, x, 0, h, samples);
        }
        out.canvas.fold_row(out.row.pixels.data());
    }
    return out.finish(h);
}

}  // namespace

// Reads the header only, so a file with a cut raster still reports its size.
Result<ImageSize> probe_pnm(Bytes data) {
    auto header = read_header(data);
    if (!header) return header.error();
    return ImageSize{header.value().width, header.value().height};
}

Result<Decoded> decode_pnm(Bytes data, const DecodeRequest& request) {
    auto header = read_header(data);
    if (!header) return header.error();
    const Header& h = header.value();
    // This must come before decoding: the cap is tested on the full stored size, however small the
    // box, and decode_raw relies on it to keep its byte count from overflowing.
    if (auto error =
            check_memory_cap(h.width, h.height, own_bytes_per_pixel(h), request.memory_cap)) {
        return *error;
    }
    const ImageSize shown =
        fit_in_box({h.width, h.height}, request.target_width, request.target_height);
    // The kinds compare as characters: '1' to '3' are text, '4' is packed bits, and '5' to '7'
    // share the whole-byte loop.
    if (h.kind <= '3') return decode_plain(data, h, shown);
    if (h.kind == '4') return decode_raw_bitmap(data, h, shown);
    return decode_raw(data, h, shown);
}

}  // namespace zintara::image
