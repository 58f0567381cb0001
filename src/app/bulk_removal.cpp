#include "app/bulk_removal.h"

#include <imgui.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <iostream>
#include <memory>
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

// Added to the question's title, which is also its identity (one for each side).
constexpr const char* kQuestionId = "##copies";
// Pairs whose kept copies one job looks at.
constexpr size_t kLookChunk = 8192;
// Rows of the list of copies in view at once.
constexpr float kFewestRows = 3.0f;
constexpr float kMostRows = 12.0f;

const char* letter(RemovalSide side) { return side == RemovalSide::A ? "A" : "B"; }
RemovalSide other_side(RemovalSide side) {
    return side == RemovalSide::A ? RemovalSide::B : RemovalSide::A;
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

void start_removal(ui::UiContext& ui, MyApp& app, RemovalPlan plan) {
    if (plan.pairs.empty()) return;
    BulkRemoval& bulk = app.bulk_removal;
    bulk.total = plan.pairs.size();
    bulk.stop = std::stop_source();
    if (ui.room == nullptr) {
        show_result(app, remove_copies(plan, bulk.stop.get_token()));
        return;
    }
    bulk.task = ui.room->run<RemovalResult>(
        background::Priority::Normal,
        [plan = std::move(plan), stop = bulk.stop](std::stop_token closing,
                                                   background::Progress& progress) mutable {
            // Closing the window ends it as "Stop" does.
            const std::stop_callback forward(closing, [&stop] { stop.request_stop(); });
            return remove_copies(plan, stop.get_token(), &progress.done);
        });
}

const char* open_caption(RemovalSide side) {
    return side == RemovalSide::A ? "Remove copies from A\u2026" : "Remove copies from B\u2026";
}

// The kept side's copy of each pair a rule could take, looked at on the work room a few
// thousand pairs a job, so that no frame copies more names than that; without a room (tests),
// all here and now. Called every frame while the question is open, until every pair is looked at.
void look_at_keepers(ui::UiContext& ui, MyApp& app, RemovalSide side) {
    BulkRemoval& bulk = app.bulk_removal;
    if (bulk.looked) return;
    if (bulk.keeper_look.valid()) {
        if (!bulk.keeper_look.finished()) return;
        if (std::optional<std::vector<PairKey>> changed = bulk.keeper_look.take()) {
            // Chunks go in list order, whose keys rise: the whole stays sorted.
            bulk.keepers_changed.insert(bulk.keepers_changed.end(), changed->begin(),
                                        changed->end());
        } else {
            bulk.keeper_look.cancel();
        }
    }
    const bool keep_a = side == RemovalSide::B;
    const std::string& folder = keep_a ? app.list_path_a : app.list_path_b;
    const FolderIdentity searched = keep_a ? app.list_folders.a : app.list_folders.b;
    while (bulk.look_from < app.files.size()) {
        const size_t end = std::min(app.files.size(), bulk.look_from + kLookChunk);
        std::vector<KeeperToCheck> keepers;
        for (size_t index = bulk.look_from; index < end; ++index) {
            const File& file = app.files[index];
            const Judgement* judgement = app.comparison.verdict(file.key);
            if (!fate_of(judgement, side).rule) continue;
            keepers.push_back({file.key, file.name, keep_a ? judgement->a : judgement->b});
        }
        bulk.look_from = end;
        if (ui.room == nullptr) {
            const std::vector<PairKey> changed = find_changed_keepers(keepers, folder, searched);
            bulk.keepers_changed.insert(bulk.keepers_changed.end(), changed.begin(), changed.end());
            continue;
        }
        // Shared, not copied, into the job.
        bulk.keeper_look = ui.room->run<std::vector<PairKey>>(
            background::Priority::Visible,
            [keepers = std::make_shared<std::vector<KeeperToCheck>>(std::move(keepers)), folder,
             searched](std::stop_token, background::Progress&) {
                return find_changed_keepers(*keepers, folder, searched);
            });
        return;
    }
    bulk.looked = true;
}

// Opens the question for `side`'s copies; `opener` is the button that asked.
void ask(MyApp& app, RemovalSide side, ImGuiID opener) {
    BulkRemoval& bulk = app.bulk_removal;
    bulk.opener = opener;
    bulk.asking = side;
    bulk.selection_at.reset();
    bulk.just_asked = true;
    bulk.focus_cancel_frames = 2;
    bulk.asked_time = ImGui::GetTime();
    bulk.keeper_look.cancel();
    bulk.keepers_changed.clear();
    bulk.look_from = 0;
    bulk.looked = false;
}

// Sentences that may be longer than a narrow window is wide wrap; names never do.
void sentence(ui::UiContext& ui, const std::string& text) {
    ImGui::PushTextWrapPos(0.0f);
    ui::label(ui, text);
    ImGui::PopTextWrapPos();
}

// What each rule means, for the side removed from.
std::string rule_meaning(CopyRule rule, RemovalSide side) {
    const std::string own = letter(side);
    const std::string kept = letter(other_side(side));
    switch (rule) {
        case CopyRule::Identical:
            return own + "'s copy equals " + kept + "'s byte for byte.";
        case CopyRule::CutShort:
            return own + "'s copy is exactly the start of " + kept + "'s: " + kept +
                   " holds all of it.";
        case CopyRule::SamePicture:
            return own + "'s copy shows the same pixels as " + kept + "'s; " + own +
                   "'s metadata (a rating, a tag) goes with it.";
        case CopyRule::Older:
            return "The contents differ and " + kept + "'s copy is newer by more than 2 s; " + own +
                   "'s content will be lost.";
    }
    return {};
}

// The line of a group no rule takes, with its count.
std::string kept_line(KeptGroup group, size_t count, RemovalSide side) {
    const std::string kept = letter(other_side(side));
    const std::string own = letter(side);
    const std::string pairs = count_of(count, "pair", "pairs");
    switch (group) {
        case KeptGroup::Undecided:
            return pairs + " still being compared or not compared";
        case KeptGroup::OtherCutShort:
            return pairs + " where " + kept + " is cut short: " + own + " holds more";
        case KeptGroup::Tie:
            return pairs + " whose copies differ with times within 2 s: left for you";
        case KeptGroup::SameFile:
            return count_of(count, "pair is", "pairs are") + " the same file";
        case KeptGroup::KeeperChanged:
            return pairs + " whose copy in " + kept + " is gone or changed since its verdict";
    }
    return {};
}

void rule_boxes(ui::UiContext& ui, BulkRemoval& bulk, RemovalSide side) {
    for (const CopyRule rule : kEveryRule) {
        const RuleTally& tally = bulk.selection.tally(rule);
        const std::string name = rule_name(rule, side);
        const std::string caption = name + ": " + count_of(tally.count, "copy", "copies") + ", " +
                                    ui::decimal_size_text(tally.bytes);
        bool checked = bulk.rules.checks(rule);
        // Shown greyed when it takes nothing, so the rules never move; Tab passes it by.
        const bool empty = tally.count == 0;
        ui::UiContext greyed = ui;
        if (empty) greyed.focus = nullptr;
        ImGui::BeginDisabled(empty);
        if (ui::checkbox(greyed, caption, name, checked)) bulk.rules.set(rule, checked);
        ImGui::EndDisabled();
        ImGui::Indent(ImGui::GetFrameHeight() + ImGui::GetStyle().ItemInnerSpacing.x);
        sentence(ui, rule_meaning(rule, side));
        ImGui::Unindent(ImGui::GetFrameHeight() + ImGui::GetStyle().ItemInnerSpacing.x);
    }
}

// Every selected copy, one row each: only the rows in view are laid out.
void copies_list(ui::UiContext& ui, const MyApp& app, const CopySelection& selection,
                 RemovalSide side) {
    const float row_height = ImGui::GetTextLineHeightWithSpacing();
    // A third of the window's height, within a few rows and a dozen: the rest of the question
    // keeps its room.
    const float rows = std::clamp(ImGui::GetMainViewport()->WorkSize.y / 3.0f / row_height,
                                  kFewestRows, kMostRows);
    const float height = std::floor(rows) * row_height + 2.0f * ImGui::GetStyle().CellPadding.y;
    constexpr ImGuiTableFlags kTable = ImGuiTableFlags_ScrollY | ImGuiTableFlags_BordersOuter |
                                       ImGuiTableFlags_RowBg | ImGuiTableFlags_SizingFixedFit;
    if (!ImGui::BeginTable("##copies", 3, kTable, ImVec2(0.0f, height))) return;
    const float size_width = ui::text_width(ui, "999.9 MB ");
    const float rule_width = ui::text_width(ui, "Same picture ");
    ImGui::TableSetupColumn("Name", ImGuiTableColumnFlags_WidthStretch);
    ImGui::TableSetupColumn("Rule", ImGuiTableColumnFlags_WidthFixed, rule_width);
    ImGui::TableSetupColumn("Size", ImGuiTableColumnFlags_WidthFixed, size_width);
    ImGuiListClipper clipper;
    clipper.Begin(static_cast<int>(selection.copies.size()), row_height);
    while (clipper.Step()) {
        for (int row = clipper.DisplayStart; row < clipper.DisplayEnd; ++row) {
            const SelectedCopy& copy = selection.copies[static_cast<size_t>(row)];
            const File& file = app.files[copy.index];
            const Judgement* judgement = app.comparison.verdict(file.key);
            const int64_t size = judgement == nullptr
                                     ? 0
                                     : (side == RemovalSide::A ? judgement->a : judgement->b).size;
            ImGui::TableNextRow();
            ImGui::TableNextColumn();
            // One line, its middle left out where it is too long, as the list shows names.
            ui::label(ui, ui::elide_middle(
                              shown_name(file.name), ImGui::GetContentRegionAvail().x, 0.5f,
                              [&ui](std::string_view text) { return ui::text_width(ui, text); }));
            ImGui::TableNextColumn();
            ui::label(ui, rule_name(copy.rule, side));
            ImGui::TableNextColumn();
            ui::label(ui, ui::decimal_size_text(static_cast<uint64_t>(std::max<int64_t>(size, 0))));
        }
    }
    ImGui::EndTable();
}

// Worked out again only when something it depends on changed.
void refresh_selection(ui::UiContext& ui, MyApp& app, RemovalSide side) {
    BulkRemoval& bulk = app.bulk_removal;
    look_at_keepers(ui, app, side);
    const BulkRemoval::Basis basis{app.comparison.changes(), app.files.size(), bulk.rules,
                                   bulk.looked};
    if (bulk.selection_at == basis) return;
    bulk.selection =
        select_copies(app.files, app.comparison, side, bulk.rules, bulk.keepers_changed);
    bulk.selection_at = basis;
}

void close_question(BulkRemoval& bulk) {
    bulk.asking.reset();
    bulk.keeper_look.cancel();
    // The list of copies goes with the question: it holds a few bytes a pair.
    bulk.selection = CopySelection();
    bulk.selection_at.reset();
}

}  // namespace

std::string confirm_caption(size_t count, uint64_t bytes, RemovalSide side) {
    return "Remove " + count_of(count, "copy", "copies") + " from " + letter(side) + " (" +
           ui::decimal_size_text(bytes) + ")";
}

RemovalPlan copies_plan(const MyApp& app, const CopySelection& selection) {
    RemovalPlan plan{selection.side,     app.list_path_a,    app.list_path_b,
                     app.list_folders.a, app.list_folders.b, {}};
    plan.pairs.reserve(selection.copies.size());
    for (const SelectedCopy& copy : selection.copies) {
        const File& file = app.files[copy.index];
        const Judgement* judgement = app.comparison.verdict(file.key);
        if (judgement == nullptr) continue;
        PlannedCopy planned{file.name, file.entry_a, file.entry_b, judgement->a, judgement->b};
        if (copy.rule == CopyRule::Older) planned.kept_newer_by_ns = kOlderMarginNs;
        plan.pairs.push_back(std::move(planned));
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
    const bool shown = bulk.running() || !app.files.empty();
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

void bulk_removal_question(ui::UiContext& ui, MyApp& app) {
    BulkRemoval& bulk = app.bulk_removal;
    if (!bulk.asking) return;
    const RemovalSide side = *bulk.asking;
    const std::string title = std::string("Remove copies from ") + letter(side) + kQuestionId;
    if (bulk.just_asked) ImGui::OpenPopup(title.c_str());
    // Centred, as wide as a paragraph; in a small window it fits inside and scrolls.
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    const ImVec2 room(viewport->WorkSize.x - 16.0f, viewport->WorkSize.y - 16.0f);
    ImGui::SetNextWindowPos(viewport->GetCenter(), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    ImGui::SetNextWindowSize(ImVec2(std::min(room.x, 40.0f * ImGui::GetFontSize()), 0.0f));
    ImGui::SetNextWindowSizeConstraints(ImVec2(0.0f, 0.0f), room);
    // Opaque, as the panel: the rows behind it must not show through its text.
    ImVec4 fill = ImGui::GetStyle().Colors[ImGuiCol_WindowBg];
    fill.w = 1.0f;
    ImGui::PushStyleColor(ImGuiCol_PopupBg, fill);
    bool open = true;
    constexpr ImGuiWindowFlags kFlags = ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                                        ImGuiWindowFlags_HorizontalScrollbar;
    const bool shown = ImGui::BeginPopupModal(title.c_str(), &open, kFlags);
    ImGui::PopStyleColor();
    if (!shown) {
        // Closed with its title bar's button: nothing is removed.
        close_question(bulk);
        bulk.just_asked = false;
        return;
    }
    refresh_selection(ui, app, side);
    const CopySelection& selection = bulk.selection;
    sentence(ui, std::string("Remove from folder ") + letter(side) + " the copies that folder " +
                     letter(other_side(side)) + " holds as well or better:");
    rule_boxes(ui, bulk, side);
    ImGui::Spacing();
    ui::label(ui, "Never removed:");
    ImGui::Indent();
    for (const KeptGroup group : kEveryKeptGroup) {
        sentence(ui, kept_line(group, selection.kept_count(group), side));
    }
    ImGui::Unindent();
    ImGui::Spacing();
    copies_list(ui, app, selection, side);

    const bool nothing = selection.copies.empty();
    if (nothing) {
        sentence(ui, bulk.rules.any() ? "The checked rules select no copy."
                                      : "No rule is checked: check one to choose copies.");
    }
    ImGui::BeginDisabled(nothing);
    bool remove = ui::button(ui, confirm_caption(selection.copies.size(), selection.bytes, side));
    ImGui::EndDisabled();
    PressFacts press = facts_of_last_press();
    press.down_time = std::min(press.down_time, ui.press_arrived);
    press.from_keyboard =
        press.from_keyboard || (ui.focus != nullptr && ui.focus->last_press_was_key());
    // The second click of the double-click that opened it, or a press that went down before it
    // opened, was not aimed at the removal.
    remove = remove && !nothing && press_was_aimed(press, bulk.asked_time);
    ImGui::SameLine();
    // The safe choice has the focus, shown, so Enter right away removes nothing. Asked again in
    // the next frame: a question opened before hands its first rule the focus as it reappears.
    if (bulk.focus_cancel_frames > 0 && ui.focus != nullptr) {
        ui.focus->focus_next_time(ImGui::GetID("Cancel"));
    }
    if (bulk.focus_cancel_frames > 0) --bulk.focus_cancel_frames;
    bulk.just_asked = false;
    const bool cancel_clicked = ui::button(ui, "Cancel");
    const bool cancel_key =
        (cancel_clicked && ui.focus != nullptr && ui.focus->last_press_was_key()) ||
        ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false);
    RemovalPlan plan;
    if (remove) plan = copies_plan(app, selection);
    if (remove || cancel_clicked || cancel_key) {
        close_question(bulk);
        ImGui::CloseCurrentPopup();
    }
    // Answered from the keyboard: the focus goes back to the button that asked.
    if (cancel_key && ui.focus != nullptr) ui.focus->focus_next_time(bulk.opener);
    if (remove) start_removal(ui, app, std::move(plan));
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
