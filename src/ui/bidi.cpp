#include "ui/bidi.h"

#include <fribidi.h>

#include <array>
#include <utility>
#include <vector>

namespace zintara::ui {

std::u32string visual_line(std::u32string_view logical, std::vector<int>* origin) {
    const auto length = static_cast<FriBidiStrIndex>(logical.size());
    if (origin != nullptr) {
        // Stored order until the reordering below moves the indices with their characters.
        origin->resize(logical.size());
        for (FriBidiStrIndex i = 0; i < length; ++i) (*origin)[static_cast<size_t>(i)] = i;
    }
    if (length == 0) return {};
    std::vector<FriBidiChar> text(logical.begin(), logical.end());
    std::vector<FriBidiCharType> types(text.size());
    std::vector<FriBidiBracketType> brackets(text.size());
    std::vector<FriBidiLevel> levels(text.size());
    std::vector<FriBidiArabicProp> joining(text.size());

    fribidi_get_bidi_types(text.data(), length, types.data());
    fribidi_get_bracket_types(text.data(), length, types.data(), brackets.data());
    FriBidiParType direction = FRIBIDI_PAR_ON;  // neutral: the first strong character decides
    if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), length, &direction,
                                            levels.data()) == 0) {
        return std::u32string(logical);  // out of memory: stored order beats nothing
    }
    // Joining and shaping work on the logical order: neighbours in the word, not on screen.
    constexpr FriBidiFlags kFlags = FRIBIDI_FLAGS_DEFAULT | FRIBIDI_FLAGS_ARABIC;
    fribidi_get_joining_types(text.data(), length, joining.data());
    fribidi_join_arabic(types.data(), length, levels.data(), joining.data());
    fribidi_shape(kFlags, levels.data(), length, joining.data(), text.data());
    std::vector<FriBidiStrIndex> map(text.size());
    for (FriBidiStrIndex i = 0; i < length; ++i) map[static_cast<size_t>(i)] = i;
    if (fribidi_reorder_line(kFlags, types.data(), length, 0, direction, levels.data(), text.data(),
                             map.data()) == 0) {
        return std::u32string(logical);
    }
    if (origin != nullptr) origin->assign(map.begin(), map.end());
    return std::u32string(text.begin(), text.end());
}

bool is_invisible_format(char32_t c) {
    // Default-ignorable characters that no font is expected to draw.
    static constexpr std::array<std::pair<char32_t, char32_t>, 12> kRanges = {{
        {0x034F, 0x034F},    // combining grapheme joiner
        {0x061C, 0x061C},    // Arabic letter mark
        {0x180B, 0x180F},    // Mongolian variation selectors
        {0x200B, 0x200F},    // zero-width space, joiners, direction marks
        {0x202A, 0x202E},    // embeddings and overrides
        {0x2060, 0x206F},    // word joiner, invisible operators, isolates
        {0xFE00, 0xFE0F},    // variation selectors (emoji or text presentation)
        {0xFEFF, 0xFEFF},    // byte order mark
        {0xFFF0, 0xFFF8},    // unassigned specials
        {0x1BCA0, 0x1BCA3},  // shorthand format controls
        {0x1D173, 0x1D17A},  // musical formatting
        {0xE0000, 0xE0FFF},  // tags and the supplementary variation selectors
    }};
    for (const auto& [first, last] : kRanges) {
        if (c < first) return false;
        if (c <= last) return true;
    }
    return false;
}

}  // namespace zintara::ui
