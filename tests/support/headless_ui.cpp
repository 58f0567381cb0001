#include "support/headless_ui.h"

namespace zintara::testing {

HeadlessUi::HeadlessUi(ImVec2 display_size) {
    context_ = ImGui::CreateContext();
    ImGui::SetCurrentContext(context_);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    io.DisplaySize = display_size;
    io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
    // Key indices are ours to choose; the toolkit maps its keys through KeyMap.
    for (int key = 0; key < ImGuiKey_COUNT; ++key) io.KeyMap[key] = key;
    unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<uintptr_t>(0xF0)));
}

HeadlessUi::~HeadlessUi() { ImGui::DestroyContext(context_); }

const ui::FrameRecorder& HeadlessUi::frame(shell::App& app) {
    ImGui::SetCurrentContext(context_);
    ImGuiIO& io = ImGui::GetIO();
    time_ += 1.0 / 60.0;
    io.DeltaTime = 1.0f / 60.0f;
    io.MousePos = pointer_;
    io.MouseDown[0] = pointer_down_;
    io.MouseWheel = wheel_;
    wheel_ = 0.0f;
    for (bool& down : io.KeysDown) down = false;
    if (key_down_ >= 0) io.KeysDown[key_down_] = true;
    return run_update(app);
}

const ui::FrameRecorder& HeadlessUi::frame_fed(shell::App& app,
                                               const std::function<void(ImGuiIO&)>& feed) {
    ImGui::SetCurrentContext(context_);
    feed(ImGui::GetIO());
    return run_update(app);
}

const ui::FrameRecorder& HeadlessUi::run_update(shell::App& app) {
    recorder_.widgets.clear();
    ui::UiContext context{textures, glyphs, nullptr, 1.0f, &recorder_};
    shell::Frame frame_info{frame_number_++};
    ImGui::NewFrame();
    app.update(context, frame_info);
    ImGui::Render();
    textures.end_frame();
    return recorder_;
}

std::vector<std::string> HeadlessUi::texts() const {
    std::vector<std::string> out;
    for (const auto& widget : recorder_.widgets) {
        if (!widget.in_tooltip && widget.kind != ui::WidgetKind::Separator) {
            out.push_back(widget.text);
        }
    }
    return out;
}

std::vector<std::string> HeadlessUi::tooltip_texts() const {
    std::vector<std::string> out;
    for (const auto& widget : recorder_.widgets) {
        if (!widget.in_tooltip) continue;
        out.push_back(widget.kind == ui::WidgetKind::Separator ? "|" : widget.text);
    }
    return out;
}

std::optional<ui::RecordedWidget> HeadlessUi::find(std::string_view text, size_t occurrence) const {
    for (const auto& widget : recorder_.widgets) {
        if (widget.text == text && occurrence-- == 0) return widget;
    }
    return std::nullopt;
}

bool HeadlessUi::click(shell::App& app, std::string_view text, size_t occurrence) {
    const auto target = find(text, occurrence);
    if (!target) return false;
    pointer_ =
        ImVec2((target->min.x + target->max.x) * 0.5f, (target->min.y + target->max.y) * 0.5f);
    frame(app);
    pointer_down_ = true;
    frame(app);
    pointer_down_ = false;
    frame(app);
    return true;
}

bool HeadlessUi::double_click(shell::App& app, std::string_view text, size_t occurrence) {
    if (!click(app, text, occurrence)) return false;
    pointer_down_ = true;
    frame(app);
    pointer_down_ = false;
    frame(app);
    return true;
}

void HeadlessUi::press_key(shell::App& app, ImGuiKey key) {
    key_down_ = key;
    frame(app);
    key_down_ = -1;
    frame(app);
}

}  // namespace zintara::testing
