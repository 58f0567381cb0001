#include "app/my_app.h"

#include <imgui.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>

#include "app/panel.h"

namespace zintara {

namespace {

// How often a running job's progress is drawn anew: often enough to look alive, rarely enough to
// cost nothing.
constexpr double kProgressRedrawSeconds = 0.1;
constexpr double kComparisonRedrawSeconds = 0.5;

}  // namespace

void MyApp::update(ui::UiContext& context, shell::Frame& frame) {
    // The central panel: one undecorated window that fills the whole viewport.
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(viewport->WorkPos);
    ImGui::SetNextWindowSize(viewport->WorkSize);
    // It scrolls only when the window is too small for its controls: the list alone takes
    // what room is left, so every button stays within reach at any size. It paints no
    // background of its own: each frame starts cleared to the window's colour, and a quad over
    // the whole window would cost a software renderer as much as everything else it draws.
    constexpr ImGuiWindowFlags kCentralPanel =
        ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse |
        ImGuiWindowFlags_HorizontalScrollbar | ImGuiWindowFlags_NoMove |
        ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus |
        ImGuiWindowFlags_NoBackground;
    if (context.focus != nullptr) context.focus->begin_frame();
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    if (ImGui::Begin("##central_panel", nullptr, kCentralPanel)) {
        ui::UiContext ui = context;
        ui.previews = &previews;
        panel_body(ui, *this, choose_folder_);
    }
    ImGui::End();
    ImGui::PopStyleVar(2);
    if (context.focus != nullptr) context.focus->end_frame();  // every button is known now
    // Verdicts that came in are taken; more pairs go to the room, those in view first.
    comparison.step(context.room, files);
    // A long list's search and comparison leave megabytes freed on the workers (the folders'
    // listings, the batches' copies), which the allocator would keep resident: once both are
    // over, it hands them back.
    const bool working = running_search.valid() || comparison.reading();
    if (working_ && !working) malloc_trim(0);
    working_ = working;
    const auto redraw_within = [&frame](double seconds) {
        frame.redraw_after_seconds = std::min(frame.redraw_after_seconds, seconds);
    };
    // The count of entries read goes up by itself while a search runs.
    if (running_search.valid()) redraw_within(kProgressRedrawSeconds);
    // So does the count of copies removed.
    if (bulk_removal.running()) redraw_within(kProgressRedrawSeconds);
    // A large pair's share read, and the reading rate, move while the comparison reads.
    if (comparison.reading()) redraw_within(kComparisonRedrawSeconds);
    // The files an open tooltip shows are looked at again from time to time.
    if (const auto next_look = previews.work().next_look_in()) {
        redraw_within(std::chrono::duration<double>(*next_look).count());
    }
    // The review's full-size pictures are let go two frames after it closes.
    if (review.is_open()) {
        after_review_ = 3;
    } else if (after_review_ > 0) {
        --after_review_;
        if (after_review_ == 0) malloc_trim(0);
        redraw_within(0.0);
    }
    // A long list's columns are measured over several frames: draw them at once.
    if (!files.empty() && list_columns.measuring()) redraw_within(0.0);
}

}  // namespace zintara
