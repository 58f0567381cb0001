#pragma once
// The characters the window has been asked to show, so the font atlas can hold a glyph for each.

#include <imgui.h>

#include <string_view>
#include <vector>

namespace zintara::ui {

class GlyphSet {
  public:
    GlyphSet();
    // Notes every character of a UTF-8 text (invalid bytes stand for U+FFFD).
    void note(std::string_view utf8);
    // True once after characters were noted that the atlas did not have yet.
    bool take_changed();
    // Sorted, inclusive ranges terminated by 0, as the toolkit's font loader takes them.
    std::vector<ImWchar> ranges() const;
    bool contains(char32_t codepoint) const;

  private:
    std::vector<bool> seen_;  // indexed by codepoint, within what the toolkit can render
    bool changed_ = false;
};

}  // namespace zintara::ui
