#include "match_list/match_row.h"

#include <imgui.h>

#include <algorithm>
#include <iostream>

#include "match_list/delete_side.h"
#include "match_list/press_gate.h"
#include "preview/show_preview.h"
#include "ui/elide.h"
#include "ui/widgets.h"

namespace zintara {

namespace {

enum class Side { A, B };

// Removes the pair by its name, so a press can only ever drop the pair its row shows, even if
// earlier presses in the same frame moved the entries. The list is sorted by name.
void remove_pair(std::vector<File>& files, const std::string& name) {
    const auto it =
        std::lower_bound(files.begin(), files.end(), name,
                         [](const File& file, const std::string& key) { return file.name < key; });
    if (it != files.end() && it->name == name) files.erase(it);
}

void side_line(ui::UiContext& ui, Side side, std::vector<File>& files,
               const MatchListFolders& folders, const File& pair, DeletionRecord& record,
               const RowLayout& layout, float row_left) {
    const bool a = side == Side::A;
    ImGui::AlignTextToFramePadding();  // labels on the same baseline as the button's caption
    ui::label(ui, a ? "A:" : "B:");
    const std::string size = size_text(a ? pair.size_a : pair.size_b);
    ImGui::SameLine();
    // Sizes end at one x, so their digits line up.
    ImGui::SetCursorPosX(row_left + layout.size_x + layout.size_width - ui::text_width(ui, size));
    ui::label(ui, size);
    ImGui::SameLine();
    ImGui::SetCursorPosX(row_left + layout.date_x);
    ui::label(ui, a ? pair.date_a : pair.date_b);
    ImGui::SameLine();
    ImGui::SetCursorPosX(row_left + layout.button_x);
    if (!ui::button(ui, a ? "Remove from A" : "Remove from B")) return;
    PressFacts press = facts_of_last_press();
    // A press that waited while frames were blocked counts from when it came.
    press.down_time = std::min(press.down_time, ui.press_arrived);
    // Enter or Space on the focused button: pressed through the focus order, not the pointer.
    press.from_keyboard =
        press.from_keyboard || (ui.focus != nullptr && ui.focus->last_press_was_key());
    if (!press_was_aimed(press, record.last_removal_time)) return;

    const ListedSide side_a{"folder A", folders.path_a, folders.searched.a, pair.entry_a};
    const ListedSide side_b{"folder B", folders.path_b, folders.searched.b, pair.entry_b};
    const auto failure =
        a ? delete_side(pair.name, side_a, side_b) : delete_side(pair.name, side_b, side_a);
    if (failure) {
        std::cerr << *failure << '\n';
        record.status = *failure;
        return;
    }
    remove_pair(files, pair.name);
    record.last_removal_time = ImGui::GetTime();
    record.status.clear();
}

float side_block_height() {
    const ImGuiStyle& style = ImGui::GetStyle();
    // A line, separator, B line: each followed by the item spacing but the last.
    return 2.0f * ImGui::GetFrameHeight() + 1.0f + 2.0f * style.ItemSpacing.y;
}

}  // namespace

float match_row_pitch() {
    // The row's block, then the separator under the row with spacing above and below it.
    return side_block_height() + 1.0f + 2.0f * ImGui::GetStyle().ItemSpacing.y;
}

void match_row(ui::UiContext& ui, std::vector<File>& files, const MatchListFolders& folders,
               const File& pair, DeletionRecord& record, const RowLayout& layout) {
    // Identities from the name: unique in the list, and stable when rows above are removed.
    ImGui::PushID(pair.name.data(), pair.name.data() + pair.name.size());
    const float top = ImGui::GetCursorPosY();
    const float row_left = ImGui::GetCursorPosX();

    // The name, centred against the two side lines, shortened to its column when too long.
    const std::string name = shown_name(pair.name);
    const std::string fitted =
        ui::elide_middle(name, layout.name_width, 0.5f,
                         [&ui](std::string_view text) { return ui::text_width(ui, text); });
    ImGui::SetCursorPosY(top + (side_block_height() - ImGui::GetTextLineHeight()) * 0.5f);
    ui::label(ui, fitted);
    if (ImGui::IsItemHovered()) {
        ImGui::BeginTooltip();
        if (fitted != name) ui::label(ui, name);  // what the shortened label leaves out
        show_preview(ui, full_path(folders.path_a, pair.name),
                     full_path(folders.path_b, pair.name));
        ImGui::EndTooltip();
    }
    ImGui::SameLine();
    ImGui::SetCursorPos(ImVec2(row_left + layout.label_x, top));

    ImGui::BeginGroup();
    side_line(ui, Side::A, files, folders, pair, record, layout, row_left);
    ui::separator(ui);
    side_line(ui, Side::B, files, folders, pair, record, layout, row_left);
    ImGui::EndGroup();
    ImGui::PopID();
}

}  // namespace zintara
