#include "match_list/match_list.h"

#include <imgui.h>

#include "match_list/match_row.h"
#include "ui/widgets.h"

namespace zintara {

void match_list(ui::UiContext& ui, std::vector<File>& files, const MatchListFolders& folders,
                DeletionRecord& record) {
    if (files.empty()) return;
    // The frame: the style's outline and rounding, no fill, 6 points inside. It is also the
    // scroll area, and it takes all the room left in the panel.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(6.0f, 6.0f));
    ImGui::PushStyleVar(ImGuiStyleVar_ChildRounding, ImGui::GetStyle().FrameRounding);
    ImGui::PushStyleColor(ImGuiCol_ChildBg, ImVec4(0, 0, 0, 0));
    const bool open = ImGui::BeginChild("##matches", ImVec2(0.0f, 0.0f), true);
    ImGui::PopStyleColor();
    ImGui::PopStyleVar(2);
    if (open) {
        // Every row has the same height, so counting rows by it keeps the scroll bar true.
        ImGuiListClipper clipper;
        clipper.Begin(static_cast<int>(files.size()), match_row_pitch());
        while (clipper.Step()) {
            for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i) {
                // A row may have removed its entry: read the length again every time.
                if (static_cast<size_t>(i) >= files.size()) break;
                const File pair = files[static_cast<size_t>(i)];
                match_row(ui, files, folders, pair, record);
                ui::separator(ui);
            }
        }
        clipper.End();
    }
    ImGui::EndChild();
}

}  // namespace zintara
