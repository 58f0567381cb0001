#include "app/my_app.h"

#include <imgui.h>

#include "app/panel.h"

namespace zintara {

void MyApp::update(ui::UiContext& context, shell::Frame& /*frame*/) {
    // The central panel: one undecorated window that fills the whole viewport.
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(viewport->WorkPos);
    ImGui::SetNextWindowSize(viewport->WorkSize);
    constexpr ImGuiWindowFlags kCentralPanel =
        ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
        ImGuiWindowFlags_NoBringToFrontOnFocus;
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    if (ImGui::Begin("##central_panel", nullptr, kCentralPanel)) {
        ui::UiContext ui = context;
        ui.previews = &previews;
        panel_body(ui, *this, choose_folder_);
    }
    ImGui::End();
    ImGui::PopStyleVar(2);
}

}  // namespace zintara
