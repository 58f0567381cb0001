#pragma once
// The characters the window has been asked to show, so the font atlas can hold a glyph for each.
//
// The toolkit is built with 16-bit characters. Those it cannot index (beyond U+FFFF) are lent a
// private-use code of their own, and private-use characters found in texts are too, so the two
// never meet: the atlas then holds the real glyph under the lent code.

#include <imgui.h>

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zintara::ui {

class GlyphSet {
  public:
    // The codes lent out, in order of first use; enough for any screenful of names.
    static constexpr char32_t kFirstLentCode = 0xE000;
    static constexpr char32_t kLastLentCode = 0xF8FF;

    GlyphSet();
    // Notes every character of a UTF-8 text (invalid bytes stand for U+FFFD).
    void note(std::string_view utf8);
    // Notes the text and returns it as the toolkit must be given it: each character that needs
    // a lent code replaced by that code (U+FFFD once all are lent).
    std::string drawable(std::string_view utf8);
    // True once after characters were noted that the atlas did not have yet.
    bool take_changed();
    // Sorted, inclusive ranges terminated by 0, as the toolkit's font loader takes them.
    std::vector<ImWchar> ranges() const;
    // The characters behind the lent codes: lent()[i] is drawn under kFirstLentCode + i.
    const std::vector<char32_t>& lent() const { return lent_; }
    bool contains(char32_t codepoint) const;

    static bool needs_lent_code(char32_t codepoint);

  private:
    char32_t code_for(char32_t codepoint);

    std::vector<bool> seen_;  // indexed by codepoint, within what the toolkit can render
    std::vector<char32_t> lent_;
    std::unordered_map<char32_t, char32_t> lent_code_of_;
    bool changed_ = false;
};

}  // namespace zintara::ui
