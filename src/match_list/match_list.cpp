#include "match_list/match_list.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "compare/verdict_summary.h"
#include "match_list/match_row.h"
#include "match_list/side_hints.h"
#include "matching/date_text.h"
#include "preview/show_preview.h"
#include "ui/widgets.h"

namespace zintara {

namespace {

// The frame's padding around the rows, in points.
constexpr float kFramePadding = 6.0f;

// The rows to lay out in a frame: those in view, and those the focus or an assistive program
// needs, as ranges of row indices [first, end).
class RowRanges {
  public:
    explicit RowRanges(int row_count) : row_count_(row_count) {}
    // Kept within the list.
    void add(int first, int end) {
        first = std::max(first, 0);
        end = std::min(end, row_count_);
        if (first < end) ranges_.emplace_back(first, end);
    }
    // Sorted, overlapping and touching ranges merged, so no row is laid out twice.
    std::vector<std::pair<int, int>> merged() {
        std::sort(ranges_.begin(), ranges_.end());
        std::vector<std::pair<int, int>> out;
        for (const auto& range : ranges_) {
            if (!out.empty() && range.first <= out.back().second) {
                out.back().second = std::max(out.back().second, range.second);
            } else {
                out.push_back(range);
            }
        }
        return out;
    }

  private:
    int row_count_;
    std::vector<std::pair<int, int>> ranges_;
};

bool key_pressed(ImGuiKey key) { return ImGui::IsKeyPressedMap(key); }

// Page Up/Down, Home/End and the arrow keys scroll the list wherever the focus is: the list is
// the only part of the window that scrolls. `top` is where this frame's rows are laid out from.
void scroll_by_keys(ListScroll& scroll, double top, float pitch) {
    const ImGuiIO& io = ImGui::GetIO();
    if (io.KeyCtrl || io.KeyAlt || io.KeySuper) return;
    // A dialog over the list has the keys.
    if (ImGui::GetTopMostPopupModal() != nullptr) return;
    // A page keeps one row of the last view in sight. In a view under two rows high it still
    // takes the top row wholly out of sight, the frame's padding above the rows included.
    const double page = std::max(pitch + kFramePadding, ImGui::GetWindowHeight() - pitch);
    const double bottom = ImGui::GetScrollMaxY();
    double down = 0.0;
    if (key_pressed(ImGuiKey_PageDown)) down += page;
    if (key_pressed(ImGuiKey_PageUp)) down -= page;
    if (key_pressed(ImGuiKey_DownArrow)) down += pitch;
    if (key_pressed(ImGuiKey_UpArrow)) down -= pitch;
    if (down != 0.0) scroll.scroll_to(std::clamp(top + down, 0.0, std::max(bottom, top)));
    if (key_pressed(ImGuiKey_Home)) scroll.scroll_to(0.0);
    if (key_pressed(ImGuiKey_End)) scroll.scroll_to(bottom);
    const float step = 4.0f * ImGui::GetFontSize();
    float right = 0.0f;
    if (key_pressed(ImGuiKey_RightArrow)) right += step;
    if (key_pressed(ImGuiKey_LeftArrow)) right -= step;
    if (right != 0.0f) ImGui::SetScrollX(std::max(0.0f, ImGui::GetScrollX() + right));
}

// Rows out of view are not laid out, but the keyboard focus may have to reach them: the rows
// around the focused one and both ends of the list (Tab from the panel, Shift+Tab around the
// start), and the row a removal handed the focus to.
void keep_focus_rows(const ui::UiContext& ui, RowRanges& rows, int row_count) {
    if (ui.focus == nullptr) return;
    if (const auto row = ui.focus->requested_row(row_count)) rows.add(*row, *row + 1);
    if (ui.focus->pending_move() == 0) return;
    rows.add(0, 1);
    rows.add(row_count - 1, row_count);
    if (const auto row = ui.focus->focused_row()) {
        const int focused = std::min(*row, row_count - 1);
        rows.add(std::max(0, focused - 1), std::min(row_count, focused + 2));
    }
}

// A row's button an assistive program pressed: its row is laid out, and the press is aimed at
// the identity the button takes there.
void keep_remote_press_row(const ui::UiContext& ui, RowRanges& rows,
                           const std::vector<File>& files) {
    if (ui.focus == nullptr) return;
    const std::string* key = ui.focus->remote_press_row();
    if (key == nullptr) return;
    const auto it = pair_named(files, *key);
    if (it == files.end()) return;
    const int row = static_cast<int>(it - files.begin());
    rows.add(row, row + 1);
    ImGui::PushID(key->data(), key->data() + key->size());
    ui.focus->aim_remote_press(ImGui::GetID(ui.focus->remote_press_caption().c_str()));
    ImGui::PopID();
}

// The row of the pair whose name is to take the focus, laid out so that it can.
void keep_named_row(const DeletionRecord& record, RowRanges& rows, const std::vector<File>& files,
                    const ShownPairs& shown) {
    if (record.focus_name == nullptr) return;
    const auto it = pair_named(files, *record.focus_name);
    if (it == files.end()) return;
    const auto index = static_cast<size_t>(it - files.begin());
    if (!shown.rows) {
        rows.add(static_cast<int>(index), static_cast<int>(index) + 1);
        return;
    }
    const auto at = std::lower_bound(shown.rows->begin(), shown.rows->end(), index);
    if (at == shown.rows->end() || *at != index) return;  // hidden by the verdicts' toggles
    const int row = static_cast<int>(at - shown.rows->begin());
    rows.add(row, row + 1);
}

// The list as a table whose rows can be read by index, for the accessibility bridge: the pairs
// the toggles leave shown, in their order. Recorded where the list starts among the frame's
// widgets; its rows are counted once the frame's removals are done (finish_table).
void record_table(const ui::UiContext& ui, const DeletionRecord& record, const ShownPairs& shown) {
    if (ui.recorder == nullptr) return;
    ui::RecordedTable table;
    table.min = ImGui::GetWindowPos();
    table.max =
        ImVec2(table.min.x + ImGui::GetWindowWidth(), table.min.y + ImGui::GetWindowHeight());
    table.buttons_enabled = !record.paused;
    table.arrangement = shown.arrangement;
    table.widgets_before = ui.recorder->widgets.size();
    ui.recorder->table = std::move(table);
}

// The shown pairs' keys less those removed in this frame: the rows as the next frame shows them.
std::shared_ptr<const std::vector<PairKey>> keys_still_listed(const std::vector<PairKey>& keys,
                                                              const std::vector<File>& files) {
    auto left = std::make_shared<std::vector<PairKey>>();
    left->reserve(keys.size());
    auto file = files.begin();
    for (const PairKey key : keys) {
        while (file != files.end() && file->key < key) ++file;
        if (file != files.end() && file->key == key) left->push_back(key);
    }
    return left;
}

void finish_table(const ui::UiContext& ui, std::vector<File>& files, const Comparison& verdicts,
                  const ShownPairs& shown, bool removed_any) {
    if (ui.recorder == nullptr || !ui.recorder->table) return;
    ui::RecordedTable& table = *ui.recorder->table;
    std::shared_ptr<const std::vector<PairKey>> keys = shown.keys;
    if (keys && removed_any) keys = keys_still_listed(*keys, files);
    table.row_count = static_cast<int>(keys ? keys->size() : files.size());
    // Read when an assistive program asks, on the window's thread, between frames: the list
    // may have changed since, so every index is checked.
    table.row = [&files, &verdicts, keys](int index) -> std::optional<ui::RecordedRow> {
        if (index < 0) return std::nullopt;
        const auto at = static_cast<size_t>(index);
        const File* pair = nullptr;
        if (keys) {
            if (at < keys->size()) pair = pair_with_key(files, (*keys)[at]);
        } else if (at < files.size()) {
            pair = &files[at];
        }
        if (pair == nullptr) return std::nullopt;
        const std::string verdict =
            verdicts.active()
                ? verdict_cell_text(verdicts.verdict(pair->key), verdicts.progress(pair->key))
                : std::string();
        // The hints follow the size and the date as the row shows them.
        const PairHints hints = pair_hints(*pair);
        const auto hinted = [](std::string text, bool hint, const char* word) {
            return hint ? text.append(" ").append(word) : text;
        };
        return ui::RecordedRow{pair->name,
                               {shown_name(pair->name), verdict,
                                hinted(kib_text(pair->kib_a()), hints.a.larger, "larger"),
                                hinted(date_text(pair->entry_a), hints.a.newer, "newer"),
                                hinted(kib_text(pair->kib_b()), hints.b.larger, "larger"),
                                hinted(date_text(pair->entry_b), hints.b.newer, "newer")}};
    };
    table.index_of = [&files, keys](const std::string& key) -> std::optional<int> {
        const auto it = pair_named(files, key);
        if (it == files.end()) return std::nullopt;
        if (!keys) return static_cast<int>(it - files.begin());
        const auto shown_at = std::lower_bound(keys->begin(), keys->end(), it->key);
        if (shown_at == keys->end() || *shown_at != it->key) return std::nullopt;
        return static_cast<int>(shown_at - keys->begin());
    };
}

}  // namespace

void match_list(ui::UiContext& ui, std::vector<File>& files, const MatchListFolders& folders,
                DeletionRecord& record, ColumnCache& columns, ListScroll& scroll,
                Comparison& verdicts, float room_below, const ShownPairs& shown) {
    // Previews no row asks for in a frame stop: the pointer moved on or the list changed.
    if (files.empty()) return settle_previews(ui);
    // The frame: the style's outline and rounding, no fill, 6 points inside. It is also the
    // scroll area, and it takes all the room left in the panel. Rows wider than the frame
    // scroll sideways, so every button can be reached at any window size.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(kFramePadding, kFramePadding));
    ImGui::PushStyleVar(ImGuiStyleVar_ChildRounding, ImGui::GetStyle().FrameRounding);
    ImGui::PushStyleColor(ImGuiCol_ChildBg, ImVec4(0, 0, 0, 0));
    // At least one row and the scroll bar below it: in a window too small for that, the panel
    // scrolls instead.
    const ImGuiStyle& style = ImGui::GetStyle();
    const float least = match_row_pitch() + 2.0f * kFramePadding + style.ScrollbarSize;
    const float height = std::max(ImGui::GetContentRegionAvail().y - room_below, least);
    const bool open = ImGui::BeginChild("##matches", ImVec2(0.0f, height), true,
                                        ImGuiWindowFlags_HorizontalScrollbar);
    ImGui::PopStyleColor();
    ImGui::PopStyleVar(2);
    if (open) {
        const float pitch = match_row_pitch();
        const double top = scroll.settle(ImGui::GetScrollY());
        scroll_by_keys(scroll, top, pitch);
        ColumnWidths widths = columns.widths(ui, files);
        // One width for every verdict, so the columns never move as verdicts come in.
        if (verdicts.active()) {
            for (const Verdict verdict : kEveryVerdict) {
                widths.verdict =
                    std::max(widths.verdict, ui::text_width(ui, verdict_text(verdict)));
            }
        }
        const RowLayout layout = row_layout(widths, ImGui::GetMainViewport()->Size.x);
        std::vector<PairKey> in_view;
        const int row_count = static_cast<int>(shown.rows ? shown.rows->size() : files.size());
        if (row_count == 0) ui::label(ui, shown.none_text);
        // Pairs removed in this frame, all at or above the row being drawn: the shown rows'
        // indices into `files` move up by as many.
        size_t removed_here = 0;
        // Rows are placed from the exact scroll position, relative to the frame: their screen
        // positions stay small, so they are exactly one pitch apart however long the list.
        const ImVec2 frame = ImGui::GetWindowPos();
        const float row_left = ImGui::GetCursorScreenPos().x;
        const double first_row_y = frame.y + kFramePadding - top;
        RowRanges ranges(row_count);
        const double view = ImGui::GetWindowHeight();
        ranges.add(static_cast<int>(std::floor((top - kFramePadding) / pitch)),
                   static_cast<int>(std::ceil((top + view) / pitch)));
        keep_focus_rows(ui, ranges, row_count);
        keep_remote_press_row(ui, ranges, files);
        keep_named_row(record, ranges, files, shown);
        record_table(ui, record, shown);
        for (const auto& [first, end] : ranges.merged()) {
            for (int i = first; i < end; ++i) {
                ImGui::SetCursorScreenPos(
                    ImVec2(row_left, static_cast<float>(first_row_y + double(i) * pitch)));
                const size_t index = shown.rows
                                         ? (*shown.rows)[static_cast<size_t>(i)] - removed_here
                                         : static_cast<size_t>(i);
                // A row may have removed its entry: read the length again every time.
                if (index >= files.size()) break;
                const File pair = files[index];
                const size_t count_before = files.size();
                if (ui.focus != nullptr) ui.focus->row_begin(i);
                if (ui.recorder != nullptr) ui.recorder->current_row = i;
                if (ImGui::IsRectVisible(ImVec2(1.0f, pitch))) in_view.push_back(pair.key);
                match_row(ui, files, folders, pair, record, layout, verdicts);
                const bool removed = files.size() < count_before;
                if (removed) columns.removed(ui, pair, files.size());
                if (removed) ++removed_here;
                if (ui.focus != nullptr) ui.focus->row_end(i, removed);
                if (ui.recorder != nullptr) {
                    ui.recorder->current_row = -1;
                    if (removed && ui.recorder->table)
                        ui.recorder->table->removed_rows.push_back(i);
                }
                ui::separator(ui);
            }
        }
        // The list's full height, for the scroll bar: the toolkit's own float is precise enough
        // for its extent.
        ImGuiWindow& window = *ImGui::GetCurrentWindow();
        window.DC.CursorPos.y = window.DC.CursorStartPos.y + static_cast<float>(row_count) * pitch;
        window.DC.CursorMaxPos.y = std::max(window.DC.CursorMaxPos.y, window.DC.CursorPos.y);
        finish_table(ui, files, verdicts, shown, removed_here > 0);
        verdicts.set_in_view(std::move(in_view));
    }
    ImGui::EndChild();
    settle_previews(ui);
}

}  // namespace zintara
