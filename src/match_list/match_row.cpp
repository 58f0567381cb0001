#include "match_list/match_row.h"

#include <imgui.h>

#include <algorithm>
#include <iostream>

#include "match_list/delete_side.h"
#include "match_list/press_gate.h"
#include "preview/show_preview.h"
#include "ui/utf8.h"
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
               const MatchListFolders& folders, const File& pair, DeletionRecord& record) {
    const bool a = side == Side::A;
    ImGui::AlignTextToFramePadding();  // labels on the same baseline as the button's caption
    ui::label(ui, a ? "A:" : "B:");
    ImGui::SameLine();
    ui::label(ui, std::to_string(a ? pair.size_a : pair.size_b) + " Kb");
    ImGui::SameLine();
    ui::label(ui, a ? pair.date_a : pair.date_b);
    ImGui::SameLine(0.0f, ImGui::GetStyle().ItemSpacing.x + 75.0f);
    if (!ui::button(ui, a ? "Remove from A" : "Remove from B")) return;
    if (!press_was_aimed(facts_of_last_press(), record.last_removal_time)) return;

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
               const File& pair, DeletionRecord& record) {
    // Identities from the name: unique in the list, and stable when rows above are removed.
    ImGui::PushID(pair.name.data(), pair.name.data() + pair.name.size());
    const float top = ImGui::GetCursorPosY();

    // The name, centred against the two side lines.
    ImGui::SetCursorPosY(top + (side_block_height() - ImGui::GetTextLineHeight()) * 0.5f);
    ui::label(ui, ui::display_text(pair.name));
    if (ImGui::IsItemHovered()) {
        ImGui::BeginTooltip();
        show_preview(ui, full_path(folders.path_a, pair.name),
                     full_path(folders.path_b, pair.name));
        ImGui::EndTooltip();
    }
    ImGui::SameLine(0.0f, ImGui::GetStyle().ItemSpacing.x + 10.0f);
    ImGui::SetCursorPosY(top);

    ImGui::BeginGroup();
    side_line(ui, Side::A, files, folders, pair, record);
    ui::separator(ui);
    side_line(ui, Side::B, files, folders, pair, record);
    ImGui::EndGroup();
    ImGui::PopID();
}

}  // namespace zintara
