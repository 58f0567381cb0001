#include "ui/utf8.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "ui/bidi.h"
#include "ui/emoji_sequence.h"
#include "ui/visible_chars.h"

namespace zintara::ui {

namespace {

bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

bool is_blank_or_control(char32_t c) { return is_blank(c) || control_stand_in(c).has_value(); }

// The line in drawing order. A control character takes part in the ordering as a neutral
// placeholder, which its stand-in then replaces, so an escape keeps its own reading order.
// Other invisible characters are dropped, but not the joiners and selectors of an emoji
// sequence: a colour font draws the whole sequence as one picture.
void append_visual_line(std::string& out, std::u32string logical) {
    constexpr char32_t kPlaceholder = 0xFFFC;  // object replacement: neutral in either direction
    std::vector<std::optional<std::u32string>> stand_ins(logical.size());
    for (size_t i = 0; i < logical.size(); ++i) {
        stand_ins[i] = control_stand_in(logical[i]);
        if (stand_ins[i]) logical[i] = kPlaceholder;
    }
    std::vector<int> origin;
    const std::u32string visual = visual_line(logical, &origin);
    size_t at = 0;
    while (at < visual.size()) {
        const size_t length = emoji_sequence_length(visual, at);
        for (size_t i = at; i < at + length; ++i) {
            const auto& stand_in = stand_ins[static_cast<size_t>(origin[i])];
            if (stand_in) {
                append_utf8(out, *stand_in);
            } else if (length > 1 || !is_invisible_format(visual[i])) {
                append_utf8(out, visual[i]);
            }
        }
        at += length;
    }
}

}  // namespace

void append_utf8(std::string& out, std::u32string_view text) {
    for (char32_t c : text) append_utf8(out, c);
}

void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

char32_t next_codepoint(std::string_view text, size_t& pos) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    if (lead < 0x80) {
        ++pos;
        return lead;
    }
    size_t length = 0;
    char32_t c = 0;
    char32_t minimum = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, c = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, c = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, c = lead & 0x07, minimum = 0x10000;
    } else {
        ++pos;
        return kReplacementCharacter;
    }
    if (pos + length > text.size()) {
        ++pos;
        return kReplacementCharacter;
    }
    for (size_t i = 1; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text[pos + i]);
        if (!is_continuation(byte)) {
            ++pos;
            return kReplacementCharacter;
        }
        c = (c << 6) | (byte & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not valid UTF-8.
    if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        ++pos;
        return kReplacementCharacter;
    }
    pos += length;
    return c;
}

bool is_valid_utf8(std::string_view text) {
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t start = pos;
        const char32_t c = next_codepoint(text, pos);
        // A real U+FFFD in the text takes three bytes; an invalid byte only one.
        if (c == kReplacementCharacter && pos - start == 1) return false;
    }
    return true;
}

std::string display_text(std::string_view bytes) {
    // Printable ASCII is drawn as stored: nothing to reorder, join or replace.
    const bool printable = std::all_of(bytes.begin(), bytes.end(),
                                       [](char byte) { return byte >= 0x20 && byte < 0x7F; });
    if (printable && bytes.find_first_not_of(' ') != std::string_view::npos) {
        return std::string(bytes);
    }
    std::u32string codepoints;
    codepoints.reserve(bytes.size());
    for_each_codepoint(bytes, [&](char32_t c) { codepoints += c; });
    std::string out;
    out.reserve(bytes.size() + 8);
    if (std::all_of(codepoints.begin(), codepoints.end(), is_blank_or_control)) {
        // Nothing would show: every character shows as its stand-in, in stored order.
        for (char32_t c : codepoints) {
            append_utf8(out, control_stand_in(c).value_or(blank_stand_in(c)));
        }
        return out;
    }
    // Each line of a name is its own paragraph for the bidirectional algorithm; the lines follow
    // each other on one line, with the newline's picture between them.
    const std::u32string newline = *control_stand_in(U'\n');
    std::u32string line;
    for (char32_t c : codepoints) {
        if (c != U'\n') {
            line += c;
            continue;
        }
        append_visual_line(out, line);
        append_utf8(out, newline);
        line.clear();
    }
    append_visual_line(out, line);
    return out;
}

bool display_hides_bytes(std::string_view bytes) {
    if (!is_valid_utf8(bytes)) return true;
    bool all_blank = true;
    bool hidden = false;
    for_each_codepoint(bytes, [&](char32_t c) {
        const bool control = control_stand_in(c).has_value();
        all_blank = all_blank && (control || is_blank(c));
        // A no-break space looks like a space; an invisible character like nothing.
        hidden = hidden || control || (is_blank(c) && c != U' ');
    });
    return hidden || all_blank;
}

std::string escaped_bytes(std::string_view bytes) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (char byte : bytes) {
        const auto value = static_cast<unsigned char>(byte);
        if (value > 0x20 && value < 0x7F && value != '\\') {
            out += byte;
        } else {
            out += "\\x";
            out += kHex[value >> 4];
            out += kHex[value & 0xF];
        }
    }
    return out;
}

}  // namespace zintara::ui
