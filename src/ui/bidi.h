#pragma once
// Right-to-left text in the order it is drawn. The toolkit lays glyphs out left to right, one
// per character, so Hebrew and Arabic must be reordered, and Arabic letters swapped for the
// presentation forms that join them, before it sees them.

#include <string>
#include <string_view>
#include <vector>

namespace zintara::ui {

// One line of text from stored (logical) order into drawing order: runs reordered by the
// Unicode bidirectional algorithm, Arabic letters joined through their presentation forms,
// brackets mirrored inside right-to-left runs. The direction of the line is taken from its
// first strong character, as file managers do. `origin`, when given, receives for each drawn
// position the index in `logical` of the character drawn there.
std::u32string visual_line(std::u32string_view logical, std::vector<int>* origin = nullptr);

// Invisible formatting characters (direction marks, joiners, variation selectors, tags): they
// steer ordering, joining or glyph choice but are never drawn themselves.
bool is_invisible_format(char32_t c);

}  // namespace zintara::ui
