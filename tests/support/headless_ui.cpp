/*
 * Plays the part of the window shell for an application under test. The input helpers set fields,
 * and nothing reaches the application until frame() copies them into ImGui's input state and
 * run_update() lays out, renders and records. The queries read recorder_, which holds the latest
 * frame alone, so a frame has to run before find(), click() or row_names() can see a widget.
 * Pointer position and button state persist between frames, while wheel movement and typed
 * characters are used up by the next frame().
 */
#include "support/headless_ui.h"

#include "compare/verdict.h"

namespace zintara::testing {

HeadlessUi::HeadlessUi(ImVec2 display_size) {
    context_ = ImGui::CreateContext();
    ImGui::SetCurrentContext(context_);
    ImGuiIO& io = ImGui::GetIO();
    // A null name keeps ImGui from loading or saving window settings, so one test's layout cannot
    // carry over into another.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    io.DisplaySize = display_size;
    // Key indices are ours to choose; the toolkit maps its keys through KeyMap.
    for (int key = 0; key < ImGuiKey_COUNT; ++key) io.KeyMap[key] = key;
    unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
    // Asking for the pixels builds the font atlas, which NewFrame() needs before it can lay out
    // text; the pixels themselves are not used.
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
    io.MouseWheelH = wheel_sideways_;
    // Cleared once handed over, so one scroll() call moves one frame and does not repeat.
    wheel_ = 0.0f;
    wheel_sideways_ = 0.0f;
    io.KeyShift = shift_;
    for (bool& down : io.KeysDown) down = false;
    if (key_down_ >= 0) io.KeysDown[key_down_] = true;
    // Each byte becomes one character, so this suits ASCII and not multi-byte UTF-8 text.
    for (const char character : typed_) io.AddInputCharacter(static_cast<unsigned char>(character));
    typed_.clear();
    return run_update(app);
}

const ui::FrameRecorder& HeadlessUi::frame_fed(shell::App& app,
                                               const std::function<void(ImGuiIO&)>& feed) {
    ImGui::SetCurrentContext(context_);
    // The simulated fields are neither copied nor cleared here: a pending scroll or typed
    // character waits for the next frame().
    feed(ImGui::GetIO());
    return run_update(app);
}

const ui::FrameRecorder& HeadlessUi::run_update(shell::App& app) {
    // Clearing at the start keeps the record readable between frames. Callers get a reference to
    // this same object, so the next frame overwrites what they hold.
    recorder_.clear();
    ui::UiContext context{textures, glyphs, nullptr, display_scale, &recorder_, &focus, busy};
    context.press_arrived = press_arrived;
    context.room = room;
    if (room != nullptr) room->collect();
    frame_info_ = shell::Frame{frame_number_++};
    glyphs.next_frame();
    ImGui::NewFrame();
    app.update(context, frame_info_);
    ImGui::Render();
    // Comes after Render() because the draw data may still name a texture that update() released.
    textures.end_frame();
    if (after_frame) after_frame(recorder_);
    return recorder_;
}

void HeadlessUi::finish_background_work(shell::App& app) {
    using namespace std::chrono_literals;
    if (room == nullptr) {
        frame(app);
        return;
    }
    // Each frame collects every result finished before it; it is the last one needed once it
    // asked the room for nothing new (jobs it queued may finish before anyone looks).
    // The comparison reads only when the machine has nothing else to do: on a busy machine
    // (tests running side by side) its jobs may wait some seconds for a core.
    for (;;) {
        room->wait_until_idle(60s);
        // Counted before the frame, so jobs queued by update() show up: with 5 submitted before
        // and 7 after, the loop waits and runs another frame; with 5 and 5 it is done.
        const uint64_t submitted = room->jobs_submitted();
        frame(app);
        if (room->jobs_submitted() == submitted) return;
    }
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

// Steps back from the "A:" label, over a verdict if one stands there: with "A:" at 7 and a verdict
// at 6 the name is at 5, without a verdict it is at 6. An index of 0 or past the end gives an
// empty string.
std::string HeadlessUi::row_name_at(size_t a_label) const {
    const auto is_verdict = [](const std::string& text) {
        for (const Verdict verdict : kEveryVerdict) {
            if (verdict != Verdict::Comparing && text == verdict_text(verdict)) return true;
        }
        // Matched by its start, so the label still counts when more text follows it.
        return text.starts_with(verdict_text(Verdict::Comparing));
    };
    const auto& widgets = recorder_.widgets;
    if (a_label == 0 || a_label >= widgets.size()) return "";
    size_t name = a_label - 1;
    if (name > 0 && is_verdict(widgets[name].text)) --name;
    return widgets[name].text;
}

std::vector<std::string> HeadlessUi::row_names() const {
    std::vector<std::string> names;
    const auto& widgets = recorder_.widgets;
    for (size_t i = 1; i < widgets.size(); ++i) {
        if (widgets[i].text == "A:" && !widgets[i].in_tooltip) names.push_back(row_name_at(i));
    }
    return names;
}

std::vector<std::string> HeadlessUi::tooltip_texts() const {
    std::vector<std::string> out;
    for (const auto& widget : recorder_.widgets) {
        if (!widget.in_tooltip) continue;
        out.push_back(widget.kind == ui::WidgetKind::Separator ? "|" : widget.text);
    }
    return out;
}

std::vector<std::string> HeadlessUi::tooltip_pictures() const {
    std::vector<std::string> out;
    for (const auto& widget : recorder_.widgets) {
        if (!widget.in_tooltip) continue;
        if (widget.kind == ui::WidgetKind::Separator) {
            out.emplace_back("|");
        } else if (widget.kind == ui::WidgetKind::Image || widget.text == "Unknown type") {
            out.push_back(widget.text);
        }
    }
    return out;
}

std::vector<std::string> HeadlessUi::tooltip_captions() const {
    std::vector<std::string> out;
    for (const auto& widget : recorder_.widgets) {
        const bool caption = widget.text.ends_with(" pixels") || widget.text.ends_with(" bytes") ||
                             widget.text.ends_with(" byte");
        if (widget.in_tooltip && widget.kind == ui::WidgetKind::Label && caption) {
            out.push_back(widget.text);
        }
    }
    return out;
}

std::optional<ui::RecordedWidget> HeadlessUi::find(std::string_view text, size_t occurrence) const {
    for (const auto& widget : recorder_.widgets) {
        // The count goes down only on a text match, because && stops before it otherwise:
        // occurrence 1 passes over the first match and returns the second.
        if (widget.text == text && occurrence-- == 0) return widget;
    }
    return std::nullopt;
}

std::optional<ui::RecordedWidget> HeadlessUi::focused() const {
    const ImGuiContext& g = *context_;
    // NavId can stay set while the highlight is hidden, so both are checked to report only focus
    // that is shown.
    if (g.NavId == 0 || g.NavDisableHighlight) return std::nullopt;
    for (const auto& widget : recorder_.widgets) {
        if ((widget.kind == ui::WidgetKind::Button || widget.activatable) && widget.id == g.NavId)
            return widget;
    }
    return std::nullopt;
}

std::optional<ImRect> HeadlessUi::scrollbar(std::string_view window_name, ImGuiAxis axis) const {
    ImGui::SetCurrentContext(context_);
    for (ImGuiWindow* window : context_->Windows) {
        // A child window's name is its parent's, "/", its own and "_" with an identity.
        const std::string_view name(window->Name);
        // For "##matches" this looks for "/##matches_"; the closing underscore keeps a child named
        // "##matches2" from matching.
        std::string child(1, '/');
        child.append(window_name).push_back('_');
        if (name != window_name && name.find(child) == std::string_view::npos) continue;
        const bool shown = axis == ImGuiAxis_X ? window->ScrollbarX : window->ScrollbarY;
        if (shown) return ImGui::GetWindowScrollbarRect(window, axis);
    }
    return std::nullopt;
}

bool HeadlessUi::click(shell::App& app, std::string_view text, size_t occurrence) {
    const auto target = find(text, occurrence);
    if (!target) return false;
    // The centre comes from the last recorded frame and is not worked out again if the layout
    // moves during the click.
    pointer_ =
        ImVec2((target->min.x + target->max.x) * 0.5f, (target->min.y + target->max.y) * 0.5f);
    frame(app);
    // ImGui notices a press or release as a change between two frames, so each state needs a frame
    // of its own.
    pointer_down_ = true;
    frame(app);
    pointer_down_ = false;
    frame(app);
    return true;
}

bool HeadlessUi::double_click(shell::App& app, std::string_view text, size_t occurrence) {
    if (!click(app, text, occurrence)) return false;
    // This press comes two frames after the first, about 33 ms at the fixed step, against ImGui's
    // default limit of 300 ms. Two click() calls in a row on one spot press three frames apart, 50
    // ms, and so fall within that limit too.
    pointer_down_ = true;
    frame(app);
    pointer_down_ = false;
    frame(app);
    return true;
}

void HeadlessUi::drag(shell::App& app, ImVec2 from, ImVec2 to) {
    pointer_ = from;
    frame(app);
    pointer_down_ = true;
    frame(app);
    pointer_ = to;
    frame(app);
    pointer_down_ = false;
    frame(app);
}

void HeadlessUi::press_key(shell::App& app, ImGuiKey key, bool shift) {
    key_down_ = key;
    shift_ = shift;
    frame(app);
    // The frame with the key up lets a second press of the same key count as new instead of as a
    // held key.
    key_down_ = -1;
    shift_ = false;
    frame(app);
}

void HeadlessUi::type(shell::App& app, char character) {
    typed_.push_back(character);
    frame(app);
    // The first frame delivers the character and empties typed_; this one lays out whatever the
    // application changed in response.
    frame(app);
}

}  // namespace zintara::testing
