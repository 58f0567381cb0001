#include "app/verdict_toggles.h"

#include <imgui.h>

#include <string>

#include "ui/amounts.h"
#include "ui/widgets.h"

namespace zintara {

void verdict_toggles(ui::UiContext& ui, MyApp& app) {
    if (!app.comparison.active()) return;
    const ComparisonSummary summary = app.comparison.summary();
    // No taller than the line of text they stand on: the list below stays where it was.
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(ImGui::GetStyle().FramePadding.x, 0.0f));
    for (const VerdictGroup group : kEveryGroup) {
        const size_t count = group_count(summary, group);
        bool shown = app.shown_groups.shows(group);
        if (count == 0 && shown) continue;
        ImGui::SameLine();
        const std::string caption =
            std::string(group_name(group)) + " " + ui::with_thousands(count);
        if (ui::checkbox(ui, caption, group_name(group), shown)) app.shown_groups.set(group, shown);
    }
    ImGui::PopStyleVar();
}

}  // namespace zintara
