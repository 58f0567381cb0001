#include "ui/utf8.h"

#include <algorithm>

#include "ui/bidi.h"
#include "ui/emoji_sequence.h"

namespace zintara::ui {

namespace {

bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Invisible characters are dropped, but not the joiners and selectors of an emoji sequence: a
// colour font draws the whole sequence as one picture.
void append_visual_line(std::string& out, const std::u32string& logical) {
    const std::u32string visual = visual_line(logical);
    size_t at = 0;
    while (at < visual.size()) {
        const size_t length = emoji_sequence_length(visual, at);
        for (size_t i = at; i < at + length; ++i) {
            if (length > 1 || !is_invisible_format(visual[i])) append_utf8(out, visual[i]);
        }
        at += length;
    }
}

}  // namespace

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
    // ASCII is drawn as stored: nothing to reorder, join or replace.
    const bool ascii = std::all_of(bytes.begin(), bytes.end(), [](char byte) {
        return static_cast<unsigned char>(byte) < 0x80;
    });
    if (ascii) return std::string(bytes);
    std::string out;
    out.reserve(bytes.size() + 8);
    // Each line of a name is its own paragraph for the bidirectional algorithm.
    std::u32string line;
    for_each_codepoint(bytes, [&](char32_t c) {
        if (c != U'\n') {
            line += c;
            return;
        }
        append_visual_line(out, line);
        out += '\n';
        line.clear();
    });
    append_visual_line(out, line);
    return out;
}

}  // namespace zintara::ui
