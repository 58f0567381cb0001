#pragma once
// The characters each frame asks the window to show, as the toolkit must be given them, and
// their widths as the font atlas will draw them.
//
// The toolkit is built with 16-bit characters. Those it cannot index (beyond U+FFFF), emoji
// sequences a colour font draws as one picture, and private-use characters found in texts (so
// the two never meet) are lent a private-use code: the atlas then holds the real glyph under
// the lent code. A code not drawn for a while is taken back for the next character that needs
// one, so codes never run out.

#include <imgui.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace zintara::ui {

// What the atlas can tell about a glyph it does not hold yet. The window shell answers from the
// installed fonts; without one (headless tests) every glyph measures as the toolkit's fallback.
class GlyphSource {
  public:
    virtual ~GlyphSource() = default;
    // The advance, in pixels of `font`'s size, of one character or one emoji sequence as the
    // atlas draws it; negative when no installed font draws it as one glyph.
    virtual float advance(const ImFont* font, std::u32string_view glyph) = 0;
};

// A glyph a frame drew that is not always in the atlas.
struct DrawnGlyph {
    const ImFont* font;
    ImWchar code;
};

class GlyphSet {
  public:
    static constexpr char32_t kFirstLentCode = 0xE000;
    static constexpr char32_t kLastLentCode = 0xF8FF;

    // The characters every atlas holds from the start: printable ASCII, Latin-1, the
    // replacement character, and the symbols the window itself shows ("…", Control Pictures).
    static bool always_in_atlas(char32_t c);
    // Those as sorted, inclusive ranges terminated by 0, as the toolkit's font loader takes them.
    static std::vector<ImWchar> fixed_ranges();
    static bool needs_lent_code(char32_t c);

    void set_source(GlyphSource* source) { source_ = source; }

    // The text as the toolkit must be given it to draw in `font`: each character or emoji
    // sequence that needs a lent code replaced by it (U+FFFD in the rare frame that draws
    // more than there are codes). Records the glyphs for the atlas.
    std::string drawable(std::string_view utf8, const ImFont* font);
    // The width in points of the text drawn in `font` at `font_size` points, whatever the atlas
    // holds at the moment.
    float width(std::string_view utf8, const ImFont* font, float font_size);

    // The glyphs drawn in this frame that the fixed set lacks, each once, in order of first use.
    const std::vector<DrawnGlyph>& drawn() const { return drawn_; }
    // What a code drawn this frame stands for: the lent character or sequence, or the code.
    std::u32string unit_of(ImWchar code) const;
    // Lent codes taken back since the last call: the atlas must forget their old glyphs.
    std::vector<ImWchar> take_reclaimed();
    // Call before each frame: what was drawn so far becomes "drawn earlier".
    void next_frame();

    // True when the character is in the fixed set, holds a lent code, or was drawn this frame.
    bool contains(char32_t c) const;
    size_t lent_count() const { return lent_.size(); }

  private:
    struct Lent {
        std::u32string unit;
        uint64_t last_drawn = 0;
    };
    // Calls `fn(unit)` for each character or emoji sequence of the text, in order.
    template <typename Fn>
    void for_each_unit(std::string_view utf8, const ImFont* font, Fn&& fn);
    ImWchar code_for(const std::u32string& unit, const ImFont* font);
    ImWchar lend(const std::u32string& unit);
    void note_drawn(const ImFont* font, ImWchar code);

    GlyphSource* source_ = nullptr;
    uint64_t frame_ = 1;
    std::vector<Lent> lent_;  // lent_[i] is drawn under kFirstLentCode + i
    std::unordered_map<std::u32string, ImWchar> lent_code_of_;
    std::vector<ImWchar> reclaimed_;
    std::vector<DrawnGlyph> drawn_;
    std::unordered_set<uint64_t> drawn_keys_;
    std::vector<const ImFont*> fonts_;  // small indices for the keys above
};

}  // namespace zintara::ui
