#pragma once
// The window as ATK objects, built from the widgets each frame recorded: the application, its
// frame, a node per button and text (keyed by the button's identity, or a text's place among
// its window's texts), the list as one table whose cells are made when asked for (keyed by
// the pair and column, a few hundred kept), and the modal dialog while one is open. Each
// update sends only the differences as ATK signals: names, focus, children, deleted rows.
// Everything here runs on the window's thread.

#include <atk/atk.h>

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "accessibility/nodes.h"
#include "ui/focus_order.h"
#include "ui/frame_recorder.h"

namespace zintara::accessibility {

// Where the window is and how big, in pixels, and the toolkit's pixels per point.
struct WindowPlacement {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    float pixels_per_point = 1.0f;
};

class AccessibleTree : public NodeHost {
  public:
    // The columns of the list's table: name, verdict, then per side size, date and its
    // Remove button.
    static constexpr int kColumns = 8;
    // Table cells kept between requests; the least recently asked go first.
    static constexpr size_t kMostCells = 256;

    AccessibleTree(const std::string& program, const std::string& title);
    ~AccessibleTree() override;
    AccessibleTree(const AccessibleTree&) = delete;
    AccessibleTree& operator=(const AccessibleTree&) = delete;

    AtkObject* root() const { return application_; }
    // Announces the frame as created: sent again as it first gets the keyboard.
    void window_shown();
    // The window got or lost the keyboard: the frame reports it activated or deactivated, as
    // assistive programs follow the active window.
    void window_activated(bool active);
    // Mirrors the frame just laid out. The table's functions are kept to answer requests
    // until the next frame.
    void update(const ui::FrameRecorder& frame, const WindowPlacement& placement);
    // A press an assistive program asked for since the last call.
    std::optional<ui::RemotePress> take_press();
    // Accessible objects alive in the tree (the table's cached cells included).
    size_t object_count() const;

    // NodeHost
    void window_origin(int& x, int& y) const override;
    void press(AtkObject* button) override;
    int table_rows() const override;
    int table_columns() const override { return kColumns; }
    AtkObject* ref_cell(int row, int column) override;
    AtkObject* ref_column_header(int column) override;
    int row_of_cell(AtkObject* cell) const override;

  private:
    struct Rect {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
    };
    struct Cell {
        AtkObject* node = nullptr;
        uint64_t last_asked = 0;
    };
    using CellKey = std::pair<std::string, int>;

    Rect to_pixels(ImVec2 min, ImVec2 max) const;
    AtkObject* node_for(uint64_t key, const ui::RecordedWidget& widget);
    void set_children(AtkObject* parent, std::vector<AtkObject*> children);
    void update_table(const ui::FrameRecorder& frame);
    void update_cells();
    void refresh_cell(AtkObject* cell, const ui::RecordedRow& row);
    void update_focus(AtkObject* focused);
    // Reads out this frame's news that was not there or said otherwise in the last frame.
    void tell_news(const std::vector<std::pair<uint64_t, std::string>>& news);
    void drop_table();
    void drop_dialog();
    static void retire(AtkObject* node);

    AtkObject* application_ = nullptr;
    AtkObject* frame_ = nullptr;
    AtkObject* table_ = nullptr;
    AtkObject* dialog_ = nullptr;
    std::array<AtkObject*, kColumns> headers_{};      // made with the table
    std::unordered_map<uint64_t, AtkObject*> nodes_;  // buttons and texts outside the list
    std::map<CellKey, Cell> cells_;
    std::optional<ui::RecordedTable> table_record_;
    // The list rows laid out in the last frame: the row's rectangle, its name's and its two
    // buttons'.
    struct RowRects {
        Rect row;
        Rect name;
        bool name_focused = false;
        Rect button_a;
        Rect button_b;
        bool button_a_focused = false;
        bool button_b_focused = false;
    };
    std::map<int, RowRects> rows_in_view_;
    AtkObject* focused_ = nullptr;
    // The notification whose appearance read the last news out, and a few before it.
    static constexpr size_t kNoticesKept = 4;
    AtkObject* notice_ = nullptr;
    std::deque<AtkObject*> told_notices_;
    std::unordered_map<uint64_t, std::string> news_told_;  // by the text's key
    bool created_told_ = false;
    std::optional<ui::RemotePress> press_;
    WindowPlacement placement_;
    uint64_t requests_ = 0;  // a clock for the cells' last use
};

}  // namespace zintara::accessibility
