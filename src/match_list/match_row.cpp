#include "match_list/match_row.h"

#include <imgui.h>

#include <algorithm>
#include <iostream>

#include "compare/verdict_summary.h"
#include "match_list/delete_side.h"
#include "match_list/press_gate.h"
#include "match_list/remove_copy.h"
#include "match_list/side_hints.h"
#include "matching/date_text.h"
#include "preview/show_preview.h"
#include "ui/elide.h"
#include "ui/frame_recorder.h"
#include "ui/still_tooltip.h"
#include "ui/utf8.h"
#include "ui/widgets.h"

namespace zintara {

namespace {

enum class Side { A, B };

// A hint in words, in a colour that only repeats it, at `x` on the line.
void hint(ui::UiContext& ui, const char* word, ImVec4 colour, float x) {
    ImGui::SameLine();
    ImGui::SetCursorPosX(x);
    ImGui::PushStyleColor(ImGuiCol_Text, colour);
    ui::label(ui, word);
    ImGui::PopStyleColor();
}

Removal side_line(ui::UiContext& ui, Side side, std::vector<File>& files,
                  const MatchListFolders& folders, const File& pair, DeletionRecord& record,
                  const RowLayout& layout, float row_left, Comparison& verdicts) {
    const bool a = side == Side::A;
    const PairHints hints = pair_hints(pair);
    const SideHints& mine = a ? hints.a : hints.b;
    ImGui::AlignTextToFramePadding();  // labels on the same baseline as the button's caption
    ui::label(ui, a ? "A:" : "B:");
    const std::string size = kib_text(a ? pair.kib_a() : pair.kib_b());
    ImGui::SameLine();
    // Sizes end at one x, so their digits line up.
    ImGui::SetCursorPosX(row_left + layout.size_x + layout.size_width - ui::text_width(ui, size));
    ui::label(ui, size);
    if (mine.larger)
        hint(ui, "larger", ImVec4(0.55f, 0.75f, 1.0f, 1.0f), row_left + layout.larger_x);
    ImGui::SameLine();
    ImGui::SetCursorPosX(row_left + layout.date_x);
    ui::label(ui, date_text(a ? pair.entry_a : pair.entry_b));
    if (mine.newer) hint(ui, "newer", ImVec4(0.45f, 0.85f, 0.45f, 1.0f), row_left + layout.newer_x);
    ImGui::SameLine();
    ImGui::SetCursorPosX(row_left + layout.button_x);
    ImGui::BeginDisabled(record.paused);
    const bool pressed = ui::button(ui, a ? "Remove from A" : "Remove from B");
    ImGui::EndDisabled();
    if (!pressed) return Removal::None;
    return remove_pressed_copy(ui, a, files, folders, pair, record, verdicts);
}

ImVec4 verdict_colour(const Judgement* judgement) {
    if (judgement == nullptr) return ImGui::GetStyle().Colors[ImGuiCol_TextDisabled];
    switch (judgement->verdict) {
        case Verdict::Identical:
            return ImVec4(0.45f, 0.85f, 0.45f, 1.0f);
        case Verdict::Different:
            return ImVec4(0.95f, 0.75f, 0.35f, 1.0f);
        case Verdict::SameFile:
            return ImVec4(0.55f, 0.75f, 1.0f, 1.0f);
        case Verdict::SamePicture:
            return ImVec4(0.45f, 0.85f, 0.80f, 1.0f);
        case Verdict::ACutShort:
        case Verdict::BCutShort:
            return ImVec4(1.0f, 0.45f, 0.70f, 1.0f);
        case Verdict::NotCompared:
        case Verdict::Comparing:
            break;
    }
    return ImVec4(1.0f, 0.55f, 0.45f, 1.0f);
}

// The comparison's verdict in words (the colour only repeats it); why a pair was not compared,
// or how much of the other a cut-short copy holds, shows on hover.
void verdict_cell(ui::UiContext& ui, const Comparison& verdicts, PairKey key) {
    const Judgement* judgement = verdicts.verdict(key);
    ImGui::PushStyleColor(ImGuiCol_Text, verdict_colour(judgement));
    ui::label(ui, verdict_cell_text(judgement, verdicts.progress(key)));
    ImGui::PopStyleColor();
    if (!ImGui::IsItemHovered()) return;
    // Only the verdict under the pointer looks up its reason.
    const std::string_view reason = verdicts.reason(key);
    if (!reason.empty()) {
        ImGui::BeginTooltip();
        ui::label(ui, ui::display_text(reason));
        ImGui::EndTooltip();
    }
}

// Both copies of the pairs just above and below `name`, whose previews are prepared while the
// pointer rests on it.
std::vector<std::string> neighbour_paths(const std::vector<File>& files,
                                         const MatchListFolders& folders, const std::string& name) {
    const auto it = pair_named(files, name);
    std::vector<std::string> paths;
    const auto add = [&](const File& pair) {
        paths.push_back(full_path(folders.path_a, pair.name));
        paths.push_back(full_path(folders.path_b, pair.name));
    };
    if (it == files.end()) return paths;
    if (it + 1 != files.end()) add(*(it + 1));
    if (it != files.begin()) add(*(it - 1));
    return paths;
}

float side_block_height() {
    const ImGuiStyle& style = ImGui::GetStyle();
    // A line, separator, B line: each followed by the item spacing but the last.
    return 2.0f * ImGui::GetFrameHeight() + 1.0f + 2.0f * style.ItemSpacing.y;
}

// Moves the cursor to `x` across the list and `screen_y` on screen.
void set_cursor(float x, float screen_y) {
    ImGui::SetCursorScreenPos(ImVec2(ImGui::GetCursorScreenPos().x, screen_y));
    ImGui::SetCursorPosX(x);
}

}  // namespace

std::vector<File>::const_iterator pair_named(const std::vector<File>& files,
                                             const std::string& name) {
    const auto it =
        std::lower_bound(files.begin(), files.end(), name,
                         [](const File& file, const std::string& key) { return file.name < key; });
    return it != files.end() && it->name == name ? it : files.end();
}

float match_row_pitch() {
    // The row's block, then the separator under the row with spacing above and below it.
    return side_block_height() + 1.0f + 2.0f * ImGui::GetStyle().ItemSpacing.y;
}

void match_row(ui::UiContext& ui, std::vector<File>& files, const MatchListFolders& folders,
               const File& pair, DeletionRecord& record, const RowLayout& layout,
               Comparison& verdicts) {
    // Identities from the name: unique in the list, and stable when rows above are removed.
    ImGui::PushID(pair.name.data(), pair.name.data() + pair.name.size());
    // The row's top on screen, not in the list: the list places rows on screen exactly, however
    // far it is scrolled, where its own coordinates would be rounded.
    const float top = ImGui::GetCursorScreenPos().y;
    const float row_left = ImGui::GetCursorPosX();

    // The name, centred against the two side lines, shortened to its column when too long.
    const std::string name = shown_name(pair.name);
    const std::string fitted =
        ui::elide_middle(name, layout.name_width, 0.5f,
                         [&ui](std::string_view text) { return ui::text_width(ui, text); });
    set_cursor(row_left, top + (side_block_height() - ImGui::GetTextLineHeight()) * 0.5f);
    if (record.look_closer == nullptr) {
        ui::label(ui, fitted);
    } else {
        if (ui.focus != nullptr && record.focus_name != nullptr && *record.focus_name == pair.name)
            ui.focus->focus_next_time(ImGui::GetID(ui::kRowNameId));
        // A click on the name, or Enter / Space on it, opens the pair up close.
        if (ui::activatable_label(ui, fitted, ui::kRowNameId)) *record.look_closer = pair.name;
    }
    if (ImGui::IsItemHovered()) {
        ui::begin_still_tooltip();
        if (fitted != name) ui::label(ui, name);  // what the shortened label leaves out
        // Names that look alike or like nothing on screen are told apart by their bytes.
        if (ui::display_hides_bytes(pair.name)) {
            ui::label(ui, "Bytes: " + ui::escaped_bytes(pair.name));
        }
        const PreviewSeen seen = show_preview(ui, full_path(folders.path_a, pair.name),
                                              full_path(folders.path_b, pair.name));
        ImGui::EndTooltip();
        // A copy written since its verdict was made shows here first: judge the pair again.
        verdicts.seen(pair.key, seen.a, seen.b);
        prepare_ahead(ui, neighbour_paths(files, folders, pair.name));
    }
    if (verdicts.active()) {
        ImGui::SameLine();
        ImGui::SetCursorPosX(row_left + layout.verdict_x);
        verdict_cell(ui, verdicts, pair.key);
    }
    ImGui::SameLine();
    set_cursor(row_left + layout.label_x, top);

    ImGui::BeginGroup();
    side_line(ui, Side::A, files, folders, pair, record, layout, row_left, verdicts);
    ui::separator(ui);
    side_line(ui, Side::B, files, folders, pair, record, layout, row_left, verdicts);
    ImGui::EndGroup();
    ImGui::PopID();
}

}  // namespace zintara
