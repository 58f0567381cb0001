#include "app/panel.h"

#include <imgui.h>

#include <iostream>
#include <optional>
#include <string>

#include "app/bulk_removal.h"
#include "app/search_row.h"
#include "app/verdict_toggles.h"
#include "match_list/match_list.h"
#include "ui/elide.h"
#include "ui/utf8.h"
#include "ui/widgets.h"

namespace zintara {

namespace {

// A folder path in the room left on its row: shortened in the middle when too long, so the
// last folder names (what tells two folders under one parent apart) stay; the whole path shows
// on hover.
void path_label(ui::UiContext& ui, const std::string& path) {
    if (ui.monospace != nullptr) ImGui::PushFont(ui.monospace);
    const std::string shown =
        ui::elide_path(path, ImGui::GetContentRegionAvail().x,
                       [&ui](std::string_view text) { return ui::text_width(ui, text); });
    if (ui.monospace != nullptr) ImGui::PopFont();
    ui::mono_label(ui, shown);
    ui::mark_news(ui, "Selected: " + path);  // read out whole as the chooser closes
    if (shown != path && ImGui::IsItemHovered()) {
        ImGui::BeginTooltip();
        ui::mono_label(ui, path);
        ImGui::EndTooltip();
    }
}

// A button that opens the folder chooser and, once a folder is chosen, the folder beside it.
// True when another folder was chosen.
bool folder_row(ui::UiContext& ui, const char* caption, std::optional<std::string>& path,
                const FolderChooser& choose_folder) {
    bool changed = false;
    if (ui::button(ui, caption)) {
        if (auto chosen = choose_folder(); chosen && chosen != path) {
            path = std::move(*chosen);
            changed = true;
        }
    }
    if (path) {
        ImGui::SameLine();
        ImGui::BeginGroup();
        ui::label(ui, "Selected:");
        ImGui::SameLine();
        path_label(ui, *path);
        ImGui::EndGroup();
    }
    return changed;
}

// The removal's progress while it runs, else the last failure or success, on one line that is
// there even when empty: a message that appears must never push the list down under the pointer.
// Failures show in red.
void status_line(ui::UiContext& ui, const MyApp& app) {
    const std::optional<std::string> progress = removal_progress(app);
    const std::string& status = progress ? *progress : app.status;
    if (status.empty()) {
        ImGui::Dummy(ImVec2(0.0f, ImGui::GetTextLineHeight()));
        return;
    }
    const bool plain = progress || app.status == app.plain_status;
    if (!plain) ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(1.0f, 0.55f, 0.45f, 1.0f));
    ui::label(ui, ui::display_text(status));  // one line, whatever names it quotes
    // A removal's progress is news only at its end, as its result.
    if (!progress) ui::mark_news(ui);
    if (!plain) ImGui::PopStyleColor();
}

// Folders chosen since the search do not change the list: say which folders it is from.
void list_origin_line(ui::UiContext& ui, const MyApp& app) {
    if (app.path_a == app.list_path_a && app.path_b == app.list_path_b) return;
    ui::label(ui, ui::display_text("Listed from the last search: " + app.list_path_a + " and " +
                                   app.list_path_b));
}

}  // namespace

void panel_body(ui::UiContext& ui, MyApp& app, const FolderChooser& choose_folder) {
    take_finished_search(app);
    take_finished_removal(app);
    // A search for folders no longer chosen is of no use: it stops before it goes on.
    if (folder_row(ui, "Open folder A", app.path_a, choose_folder)) cancel_search(app);
    if (folder_row(ui, "Open folder B", app.path_b, choose_folder)) cancel_search(app);
    ImGui::SetCursorPosY(ImGui::GetCursorPosY() + 10.0f);
    if (!app.path_a || !app.path_b) return;
    if (*app.path_a == *app.path_b) {
        ui::label(ui, "WARNING:  Folders are identical");
    } else {
        search_row(ui, app);
    }
    status_line(ui, app);
    // The review closed in the last frame: the focus goes to the name of the pair it showed.
    const std::optional<std::string> reviewed = app.review.take_closed_on();
    if (!app.files.empty()) {
        verdict_toggles(ui, app);
        list_origin_line(ui, app);
        const MatchListFolders folders{app.list_path_a, app.list_path_b, app.list_folders};
        DeletionRecord record{app.status, app.last_removal_time, app.bulk_removal.running()};
        std::optional<std::string> clicked;
        record.look_closer = &clicked;
        if (reviewed) record.focus_name = &*reviewed;
        const ShownPairs shown = app.shown_rows.pairs(app.files, app.comparison, app.shown_groups);
        // The list leaves one line below it to the removal of copies by rules.
        match_list(ui, app.files, folders, record, app.list_columns, app.list_scroll,
                   app.comparison, ImGui::GetFrameHeightWithSpacing(), shown);
        if (clicked) app.review.open(*clicked);
    }
    if (!app.files.empty() || app.bulk_removal.running()) bulk_removal_line(ui, app);
    bulk_removal_question(ui, app);
    if (app.review.is_open()) {
        // Over everything else; it closes itself once no pair is left to show.
        const MatchListFolders folders{app.list_path_a, app.list_path_b, app.list_folders};
        DeletionRecord record{app.status, app.last_removal_time, app.bulk_removal.running()};
        const ShownPairs shown = app.shown_rows.pairs(app.files, app.comparison, app.shown_groups);
        ReviewedList list{app.files, folders, record, app.comparison, shown};
        app.review.show(ui, list);
    }
}

}  // namespace zintara
