#include "app/search_row.h"

#include <imgui.h>

#include <iostream>
#include <utility>

#include "background/work_room.h"
#include "compare/verdict_summary.h"
#include "ui/amounts.h"
#include "ui/elide.h"
#include "ui/widgets.h"

namespace zintara {

namespace {

// Shows `outcome` as the list, its count and its message, as the search row always has.
void show_outcome(MyApp& app, SearchOutcome outcome) {
    app.files = std::move(outcome.files);
    app.list_folders = outcome.folders;
    app.list_columns.forget();
    // The list stays tied to the folders it was found in, whatever is chosen later.
    app.list_path_a = std::move(outcome.path_a);
    app.list_path_b = std::move(outcome.path_b);
    app.status = outcome.failure.value_or("");
    if (outcome.failure) std::cerr << *outcome.failure << '\n';
    app.searched = true;
    app.comparison.start(
        app.files,
        ComparedFolders{app.list_path_a, app.list_path_b, app.list_folders.a, app.list_folders.b},
        std::move(outcome.table));
}

// Beside the count: how many pairs are identical and different, or how far the comparison is.
// The reasons why pairs were not compared go to the status line on a click.
void verdict_summary(ui::UiContext& ui, MyApp& app) {
    const ComparisonSummary summary = app.comparison.summary();
    const std::string text = summary_text(summary);
    if (text.empty()) return;
    ImGui::SameLine();
    // Shortened to the room the row has left, so a narrow window does not scroll sideways for
    // it; the whole text shows on hover.
    const std::string whole = "\u00b7 " + text;
    const std::string shown =
        ui::elide_middle(whole, ImGui::GetContentRegionAvail().x, 1.0f,
                         [&ui](std::string_view part) { return ui::text_width(ui, part); });
    ui::label(ui, shown);
    // Read out once every pair is judged, whole: the figures while comparing are not news.
    if (!summary.running()) ui::mark_news(ui, text);
    if (shown != whole && ImGui::IsItemHovered()) {
        ImGui::BeginTooltip();
        ui::label(ui, whole);
        ImGui::EndTooltip();
    }
    if (summary.not_compared == 0) return;
    ImGui::SameLine();
    if (ui::button(ui, "Why not compared?")) {
        std::string reasons;
        for (const std::string& reason : app.comparison.reasons()) {
            reasons += (reasons.empty() ? "Not compared: " : "; ") + reason;
        }
        app.status = reasons;
    }
}

void start_search(ui::UiContext& ui, MyApp& app) {
    // A search already running is superseded: replacing its task stops it.
    cancel_search(app);
    app.comparison.clear();
    // The old list's storage goes back now, not when the new one arrives: clear() would keep
    // it, and a long list would be held twice while the new search builds its own.
    app.files = std::vector<File>();
    app.shown_rows.forget();
    app.list_columns.forget();
    app.status.clear();
    const std::string path_a = *app.path_a;
    const std::string path_b = *app.path_b;
    if (ui.room == nullptr) {
        show_outcome(app, search_folders(path_a, path_b, SearchControl{}));
        return;
    }
    app.running_search = ui.room->run<SearchOutcome>(
        background::Priority::Visible,
        [path_a, path_b](std::stop_token stop, background::Progress& progress) {
            return search_folders(path_a, path_b, SearchControl{stop, &progress.done});
        });
}

}  // namespace

SearchOutcome search_folders(const std::string& path_a, const std::string& path_b,
                             const SearchControl& control) {
    SearchOutcome outcome{path_a, path_b, {}, {}, std::nullopt, {}};
    outcome.failure = find_matching(path_a, path_b, outcome.files, outcome.folders, control);
    if (!control.stop.stop_requested()) outcome.table = Comparison::Table(outcome.files);
    return outcome;
}

void take_finished_search(MyApp& app) {
    if (!app.running_search.finished()) return;
    if (auto thrown = app.running_search.failure()) {
        app.running_search.cancel();
        app.status = "The search failed: " + *thrown;
        std::cerr << app.status << '\n';
        return;
    }
    std::optional<SearchOutcome> outcome = app.running_search.take();
    if (!outcome || outcome->path_a != app.path_a || outcome->path_b != app.path_b) return;
    show_outcome(app, std::move(*outcome));
}

void cancel_search(MyApp& app) {
    app.comparison.clear();
    if (!app.running_search.valid()) return;
    app.running_search.cancel();
    app.searched = false;
}

void search_row(ui::UiContext& ui, MyApp& app) {
    // A new search would drop the list a removal of many copies is working through.
    ImGui::BeginDisabled(app.bulk_removal.running());
    if (ui::button(ui, "Find matching files")) start_search(ui, app);
    ImGui::EndDisabled();
    if (app.running_search.valid()) {
        // Cancel first: it stays in view in a narrow window, where the progress may not.
        ImGui::SameLine();
        const bool cancel = ui::button(ui, "Cancel");
        ImGui::SameLine();
        ui::label(ui, "Searching\u2026 " + ui::with_thousands(app.running_search.progress().done) +
                          " entries");
        if (cancel || ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false)) {
            cancel_search(app);
        }
    } else if (app.searched) {
        ImGui::SameLine();
        ui::label(ui, std::to_string(app.files.size()) + " matches");
        ui::mark_news(ui);
        verdict_summary(ui, app);
    }
}

}  // namespace zintara
