#include "app/bulk_removal.h"

#include <imgui.h>

#include <algorithm>
#include <iostream>
#include <string_view>
#include <utility>

#include "app/search_row.h"
#include "background/work_room.h"
#include "match_list/match_row.h"
#include "match_list/press_gate.h"
#include "match_list/row_columns.h"
#include "ui/amounts.h"
#include "ui/elide.h"
#include "ui/widgets.h"

namespace zintara {

namespace {

// The confirmation's title, which is also its identity.
constexpr const char* kConfirmation = "Remove identical copies";
// Names the confirmation lists; the rest are counted.
constexpr size_t kNamesShown = 5;

const Judgement* identical(const Comparison& comparison, PairKey key) {
    const Judgement* judgement = comparison.verdict(key);
    if (judgement == nullptr || judgement->verdict != Verdict::Identical) return nullptr;
    return judgement;
}

std::string count_of(size_t count, const char* one, const char* many) {
    return ui::with_thousands(count) + " " + (count == 1 ? one : many);
}

// The pairs gone leave the list in one pass (a list of 10,000 pairs would take long one erase
// at a time), and their keys are returned. The list is sorted by name and the removal went
// through it in its order, so the names gone are sorted too: a walk through both, with no table
// of names to build.
std::vector<PairKey> drop_removed(std::vector<File>& files,
                                  const std::vector<std::string>& removed) {
    std::vector<PairKey> keys;
    keys.reserve(removed.size());
    auto gone = removed.begin();
    std::erase_if(files, [&](const File& file) {
        while (gone != removed.end() && *gone < file.name) ++gone;
        const bool drop = gone != removed.end() && *gone == file.name;
        if (drop) keys.push_back(file.key);
        return drop;
    });
    return keys;
}

// The removal's outcome, shown as a single removal's is: the pairs gone leave the list, the
// skipped keep their row and are compared again.
void show_result(MyApp& app, const RemovalResult& result) {
    app.comparison.removed(drop_removed(app.files, result.removed));
    for (const SkippedPair& skipped : result.skipped) {
        std::cerr << skipped.line << '\n';
        const auto pair = pair_named(app.files, skipped.name);
        if (pair != app.files.end()) app.comparison.judge_again(pair->key);
    }
    app.status = removal_status(result);
    app.plain_status = result.skipped.empty() ? app.status : std::string();
    app.list_columns.forget();
    // Rows moved up under the pointer: a press that went down before this aimed at another.
    app.last_removal_time = ImGui::GetTime();
}

void start_removal(ui::UiContext& ui, MyApp& app, RemovalSide side) {
    RemovalPlan plan = identical_plan(app, side);
    if (plan.pairs.empty()) return;
    BulkRemoval& bulk = app.bulk_removal;
    bulk.total = plan.pairs.size();
    bulk.stop = std::stop_source();
    if (ui.room == nullptr) {
        show_result(app, remove_identical(plan, bulk.stop.get_token()));
        return;
    }
    bulk.task = ui.room->run<RemovalResult>(
        background::Priority::Normal,
        [plan = std::move(plan), stop = bulk.stop](std::stop_token closing,
                                                   background::Progress& progress) mutable {
            // Closing the window ends it as "Stop" does.
            const std::stop_callback forward(closing, [&stop] { stop.request_stop(); });
            return remove_identical(plan, stop.get_token(), &progress.done);
        });
}

const char* open_caption(RemovalSide side) {
    return side == RemovalSide::A ? "Remove identical from A" : "Remove identical from B";
}

// Opens the confirmation for `side`'s copies; `opener` is the button that asked.
void ask(MyApp& app, RemovalSide side, ImGuiID opener) {
    app.bulk_removal.opener = opener;
    app.bulk_removal.asking = side;
    app.bulk_removal.tally_at.reset();
    app.bulk_removal.just_asked = true;
    app.bulk_removal.asked_time = ImGui::GetTime();
}

// Sentences that may be longer than a narrow window is wide wrap; names never do.
void sentence(ui::UiContext& ui, const std::string& text) {
    ImGui::PushTextWrapPos(0.0f);
    ui::label(ui, text);
    ImGui::PopTextWrapPos();
}

void confirmation_body(ui::UiContext& ui, const IdenticalTally& tally, RemovalSide side) {
    sentence(ui, "Remove " + ui::with_thousands(tally.count) + " identical copies from " +
                     side_label(side) + "?");
    sentence(ui, "That frees " + ui::size_text(tally.bytes) + ".");
    const float width = ImGui::GetContentRegionAvail().x;
    for (const std::string& name : tally.first_names) {
        // One line each, as the list shows names.
        ui::label(ui, ui::elide_middle(shown_name(name), width, 0.5f, [&ui](std::string_view text) {
                      return ui::text_width(ui, text);
                  }));
    }
    if (tally.count > tally.first_names.size()) {
        ui::label(ui,
                  "and " + ui::with_thousands(tally.count - tally.first_names.size()) + " more");
    }
    if (tally.waiting > 0) {
        sentence(ui, count_of(tally.waiting, "pair is", "pairs are") +
                         " still being compared and not included.");
    }
}

}  // namespace

IdenticalTally tally_identical(const std::vector<File>& files, const Comparison& comparison,
                               RemovalSide side, size_t names_wanted) {
    IdenticalTally tally;
    for (const File& file : files) {
        const Judgement* judgement = comparison.verdict(file.key);
        if (judgement == nullptr) {
            ++tally.waiting;
            continue;
        }
        if (judgement->verdict != Verdict::Identical) continue;
        ++tally.count;
        const FileState& copy = side == RemovalSide::A ? judgement->a : judgement->b;
        tally.bytes += static_cast<uint64_t>(std::max<int64_t>(copy.size, 0));
        if (tally.first_names.size() < names_wanted) tally.first_names.push_back(file.name);
    }
    return tally;
}

RemovalPlan identical_plan(const MyApp& app, RemovalSide side) {
    RemovalPlan plan{side, app.list_path_a, app.list_path_b, app.list_folders.a, app.list_folders.b,
                     {}};
    for (const File& file : app.files) {
        if (const Judgement* judgement = identical(app.comparison, file.key)) {
            plan.pairs.push_back(
                IdenticalPair{file.name, file.entry_a, file.entry_b, judgement->a, judgement->b});
        }
    }
    return plan;
}

void take_finished_removal(MyApp& app) {
    background::Task<RemovalResult>& task = app.bulk_removal.task;
    if (!task.finished()) return;
    if (auto thrown = task.failure()) {
        task.cancel();
        app.status = "The removal failed: " + *thrown;
        std::cerr << app.status << '\n';
        return;
    }
    if (std::optional<RemovalResult> result = task.take()) show_result(app, *result);
}

void bulk_removal_line(ui::UiContext& ui, MyApp& app) {
    BulkRemoval& bulk = app.bulk_removal;
    const bool shown = bulk.running() || app.comparison.summary().identical > 0;
    if (!shown) {
        ImGui::Dummy(ImVec2(0.0f, ImGui::GetFrameHeight()));
        return;
    }
    // The line is as wide as the panel: where the two buttons do not fit (the window's starting
    // size), it scrolls sideways by itself, Tab bringing a button into view, rather than
    // widening the whole panel.
    constexpr ImGuiWindowFlags kLine = ImGuiWindowFlags_NoScrollbar |
                                       ImGuiWindowFlags_NoBackground |
                                       ImGuiWindowFlags_NoSavedSettings;
    if (ImGui::BeginChild("##bulk_removal", ImVec2(0.0f, ImGui::GetFrameHeight()), false, kLine)) {
        if (bulk.running()) {
            if (ui::button(ui, "Stop")) bulk.stop.request_stop();
        } else {
            if (ui::button(ui, open_caption(RemovalSide::A)))
                ask(app, RemovalSide::A, ImGui::GetItemID());
            ImGui::SameLine();
            if (ui::button(ui, open_caption(RemovalSide::B)))
                ask(app, RemovalSide::B, ImGui::GetItemID());
        }
    }
    ImGui::EndChild();
}

void bulk_removal_confirmation(ui::UiContext& ui, MyApp& app) {
    BulkRemoval& bulk = app.bulk_removal;
    if (!bulk.asking) return;
    if (bulk.just_asked) ImGui::OpenPopup(kConfirmation);
    // Centred, as wide as a short paragraph; in a small window it fits inside and scrolls.
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    const ImVec2 room(viewport->WorkSize.x - 16.0f, viewport->WorkSize.y - 16.0f);
    ImGui::SetNextWindowPos(viewport->GetCenter(), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    ImGui::SetNextWindowSize(ImVec2(std::min(room.x, 30.0f * ImGui::GetFontSize()), 0.0f));
    ImGui::SetNextWindowSizeConstraints(ImVec2(0.0f, 0.0f), room);
    // Opaque, as the panel: the rows behind it must not show through its text.
    ImVec4 fill = ImGui::GetStyle().Colors[ImGuiCol_WindowBg];
    fill.w = 1.0f;
    ImGui::PushStyleColor(ImGuiCol_PopupBg, fill);
    bool open = true;
    constexpr ImGuiWindowFlags kFlags = ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                                        ImGuiWindowFlags_HorizontalScrollbar;
    const bool shown = ImGui::BeginPopupModal(kConfirmation, &open, kFlags);
    ImGui::PopStyleColor();
    if (!shown) {
        // Closed with its title bar's button: nothing is removed.
        bulk.asking.reset();
        bulk.just_asked = false;
        return;
    }
    const RemovalSide side = *bulk.asking;
    if (bulk.tally_at != app.comparison.changes()) {
        bulk.tally = tally_identical(app.files, app.comparison, side, kNamesShown);
        bulk.tally_at = app.comparison.changes();
    }
    confirmation_body(ui, bulk.tally, side);
    ImGui::Spacing();
    bool remove = ui::button(ui, "Remove");
    PressFacts press = facts_of_last_press();
    press.down_time = std::min(press.down_time, ui.press_arrived);
    press.from_keyboard =
        press.from_keyboard || (ui.focus != nullptr && ui.focus->last_press_was_key());
    // The second click of the double-click that opened it, or a press that went down before it
    // opened, was not aimed at "Remove".
    remove = remove && press_was_aimed(press, bulk.asked_time);
    ImGui::SameLine();
    // The safe choice has the focus, shown, so Enter right away removes nothing.
    if (bulk.just_asked && ui.focus != nullptr) ui.focus->focus_next_time(ImGui::GetID("Cancel"));
    bulk.just_asked = false;
    const bool cancel_clicked = ui::button(ui, "Cancel");
    const bool cancel_key =
        (cancel_clicked && ui.focus != nullptr && ui.focus->last_press_was_key()) ||
        ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false);
    if (remove || cancel_clicked || cancel_key) {
        bulk.asking.reset();
        ImGui::CloseCurrentPopup();
    }
    // Answered from the keyboard: the focus goes back to the button that asked.
    if (cancel_key && ui.focus != nullptr) ui.focus->focus_next_time(bulk.opener);
    if (remove) start_removal(ui, app, side);
    ImGui::EndPopup();
}

std::optional<std::string> removal_progress(const MyApp& app) {
    const BulkRemoval& bulk = app.bulk_removal;
    if (!bulk.running()) return std::nullopt;
    // The pair at hand, counting from 1.
    const uint64_t at = std::min<uint64_t>(bulk.task.progress().done + 1, bulk.total);
    return "Removing " + ui::with_thousands(at) + " of " + ui::with_thousands(bulk.total) +
           "\u2026";
}

}  // namespace zintara
