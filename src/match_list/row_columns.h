#pragma once
// The columns every row of the match list shares, so side lines, sizes, dates and buttons line
// up down the list whatever the length of each name.

#include <imgui.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "matching/file.h"
#include "ui/ui_context.h"

namespace zintara {

// The texts a row shows for a name and a size; measured and drawn alike.
std::string shown_name(const std::string& name);
std::string kib_text(uint64_t kib);

// The widest name, size and date texts of a list, in points.
struct ColumnWidths {
    float name = 0.0f;
    float verdict = 0.0f;  // 0: no verdict column
    float size = 0.0f;
    float date = 0.0f;
};

// How much measuring one frame may do: a long list is measured over several frames, so no
// frame waits for the whole list.
struct MeasureBudget {
    size_t pairs_per_step = 256;                // between looks at the clock
    std::chrono::microseconds per_frame{5000};  // at least one step a frame
};

// Measuring every name each frame would cost in proportion to the list; the widths change only
// when the list or the font does. The list changes in two ways: a search refills it (forget()),
// a removal shortens it (removed(); a length that changed otherwise also measures anew). Each
// measuring pass goes a budget's worth of pairs a frame; meanwhile a refilled list shows the
// widths of what was measured so far, a shortened one the widths it had.
class ColumnCache {
  public:
    explicit ColumnCache(MeasureBudget budget = {}) : budget_(budget) {}
    // The widths for `files` in the current font; measures on within the frame's budget.
    const ColumnWidths& widths(ui::UiContext& ui, const std::vector<File>& files);
    // The list was refilled: measure it anew even if its length stayed.
    void forget() { restart(0, false); }
    // `pair` left the list, which now holds `count` entries. Unless one of its texts was the
    // widest of its column, the widths stay: no need to measure the whole list again.
    void removed(ui::UiContext& ui, const File& pair, size_t count);
    // A pass is under way: the next frames measure more, so the window should draw them.
    bool measuring() const { return !done_; }

  private:
    // The widest of a column's texts, and how many texts are that wide.
    struct Widest {
        float width = 0.0f;
        size_t count = 0;
        void add(float text_width);
        // False once no text of that width is left: the column must be measured again.
        bool remove(float text_width);
    };
    void restart(size_t count, bool keep_shown);
    void measure_step(ui::UiContext& ui, const std::vector<File>& files);
    ColumnWidths measured() const;

    MeasureBudget budget_;
    Widest name_;
    Widest size_;
    Widest date_;
    ColumnWidths shown_;
    size_t next_ = 0;  // pairs measured so far in this pass
    bool done_ = true;
    bool keep_shown_ = false;  // show the widths of before until the pass ends
    size_t count_ = 0;
    // A new scale rebuilds the font, and the same texts measure differently.
    const ImFont* font_ = nullptr;
    float font_size_ = 0.0f;
};

// Where a row's parts start, in points from the row's left edge.
struct RowLayout {
    float name_width = 0.0f;  // longer names are shortened in the middle
    float verdict_x = 0.0f;   // the comparison's verdict, right after the name
    float label_x = 0.0f;     // "A:" / "B:"
    float size_x = 0.0f;      // sizes end at size_x + size_width
    float size_width = 0.0f;
    float larger_x = 0.0f;  // "larger" beside the size of the side with more bytes
    float date_x = 0.0f;
    float newer_x = 0.0f;  // "newer" beside the date of the side modified later
    float button_x = 0.0f;
};

// The name column is as wide as the longest name, but the name and the verdict column together
// take at most `name_share` of `window_width`.
RowLayout row_layout(const ColumnWidths& widths, float window_width, float name_share = 0.45f);

}  // namespace zintara
