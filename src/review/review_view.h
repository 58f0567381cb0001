#pragma once
// One pair up close, over the whole window: A's copy on the left, B's on the right, both at
// full resolution under one locked zoom and place, with a flick between them, a map of the
// pixels that differ, the reason behind the verdict, and each side's Remove button. The list
// keeps its place beneath.

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "background/task.h"
#include "compare/comparison.h"
#include "match_list/match_row.h"
#include "match_list/shown_rows.h"
#include "matching/file.h"
#include "preview/prepare_side.h"
#include "review/locked_view.h"
#include "review/picture_difference.h"
#include "ui/ui_context.h"

namespace zintara {

// What the view works on: the list and what its rows work with.
struct ReviewedList {
    std::vector<File>& files;
    const MatchListFolders& folders;
    DeletionRecord& record;
    Comparison& verdicts;
    const ShownPairs& shown;  // the pairs the list shows: Left / Right go through these
};

class Review {
  public:
    // Opens the view on the pair named `name` in the next frame.
    void open(const std::string& name);
    void close();
    bool is_open() const { return name_.has_value(); }
    // The pair shown, if open.
    const std::optional<std::string>& name() const { return name_; }

    // Lays the view out when open, as a modal dialog over the whole window; call it after
    // the list in every frame. Keys: Escape closes, F fits, 1 shows pixels 1:1, X flicks,
    // D shows the differences, Left / Right and Page Up / Page Down go from pair to pair.
    void show(ui::UiContext& ui, ReviewedList& list);

    // The pair the view showed as it closed, once: the list's focus goes back to its name.
    std::optional<std::string> take_closed_on() { return std::exchange(closed_on_, std::nullopt); }

    const LockedView& locked_view() const { return view_; }
    bool flicked() const { return flick_; }
    bool showing_differences() const { return differences_; }
    // The view's jobs are under way (for tests and the frame's redraw).
    bool working() const { return difference_task_.valid() || reason_task_.valid(); }

  private:
    struct Sides;
    void go_to(const std::string& name);
    void step(const ReviewedList& list, int direction);
    void take_jobs();
    void start_difference(ui::UiContext& ui, const Sides& sides);
    void start_reason(ui::UiContext& ui, const ReviewedList& list, const File& pair);
    std::string verdict_line(const ReviewedList& list, const File& pair, const Sides& sides);
    bool handle_keys(const ReviewedList& list, bool can_differ);
    void pictures(ui::UiContext& ui, const Sides& sides, ImVec2 size);
    void follow_mode(const Sides& sides, float display_scale);
    void follow_presses();
    void keep_pair_left(ui::UiContext& ui, const ReviewedList& list);

    std::optional<std::string> name_;
    std::optional<std::string> closed_on_;
    // The pair shown before this one, whose pictures stay decoded while the view is open (one
    // pair at most): Right then Left shows it again without reading its files.
    std::optional<std::string> kept_;
    bool current_ready_ = false;  // both sides of the pair shown came in (pictures or not)
    bool just_opened_ = false;
    // Frames in which the focus is put on "Close", the safe choice, as the view opens: the
    // toolkit hands a new window's first button the focus in its first frame.
    int focus_close_frames_ = 0;
    // The pointer's presses act in the view only from the first single click after it opened:
    // the press that opened it, and the rest of a double-click on the name, belong to the list.
    bool own_presses_ = false;
    // Fit and 1:1 hold from pair to pair and as the window's size changes; a zoom or a drag
    // leaves the view where the user put it.
    enum class ZoomMode { Fit, OneToOne, Free };
    ZoomMode mode_ = ZoomMode::Fit;
    LockedView view_;
    bool flick_ = false;
    bool differences_ = false;
    ScreenRect half_;  // where A's half was in the last frame

    // The difference of the two full pictures, once per pair of prepared sides.
    struct Difference {
        PictureDifference found;
        uint64_t map_content = 0;                   // ui::pixels_digest of its map
        std::vector<image::RgbaImage> map_smaller;  // the map's levels, when it is large
    };
    std::shared_ptr<const PreparedSide> difference_of_a_;
    std::shared_ptr<const PreparedSide> difference_of_b_;
    background::Task<std::shared_ptr<const Difference>> difference_task_;
    std::shared_ptr<const Difference> difference_;
    // Why a "same picture" pair's files differ, once per pair.
    std::string reason_of_;
    background::Task<std::string> reason_task_;
    std::string reason_;
};

}  // namespace zintara
