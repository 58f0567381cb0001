#pragma once
// Runs the real application frame by frame in a toolkit context without a window, with
// simulated pointer and keyboard input, and records what each frame laid out.

#include <imgui.h>
#include <imgui_internal.h>

#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "background/work_room.h"
#include "shell/app_interface.h"
#include "support/fake_textures.h"
#include "ui/busy.h"
#include "ui/focus_order.h"
#include "ui/frame_recorder.h"
#include "ui/glyph_set.h"

namespace zintara::testing {

class HeadlessUi {
  public:
    explicit HeadlessUi(ImVec2 display_size = ImVec2(800.0f, 600.0f));
    ~HeadlessUi();
    HeadlessUi(const HeadlessUi&) = delete;
    HeadlessUi& operator=(const HeadlessUi&) = delete;

    // One whole frame: input as set, update, render, end of frame for textures.
    const ui::FrameRecorder& frame(shell::App& app);
    // One whole frame whose input (pointer, buttons, keys, time step) `feed` writes instead
    // of the simulated input above: for driving the shell's own input path.
    const ui::FrameRecorder& frame_fed(shell::App& app, const std::function<void(ImGuiIO&)>& feed);
    const ui::FrameRecorder& last() const { return recorder_; }

    // Texts of the widgets of the last frame, in layout order (tooltips excluded).
    std::vector<std::string> texts() const;
    std::vector<std::string> tooltip_texts() const;
    // What stands in each side's place in the tooltip: "image", "placeholder" or
    // "Unknown type", with "|" between the sides; names and captions left out.
    std::vector<std::string> tooltip_pictures() const;
    // The captions under the tooltip's pictures, A's first.
    std::vector<std::string> tooltip_captions() const;
    // The name each row of the list showed in the last frame, in layout order: the label before
    // the row's verdict (when the list shows verdicts) and its "A:".
    std::vector<std::string> row_names() const;
    // The name of the row whose "A:" label is the widget at `a_label` in the last frame's log.
    std::string row_name_at(size_t a_label) const;
    // The n-th widget of the last frame with this text, if any.
    std::optional<ui::RecordedWidget> find(std::string_view text, size_t occurrence = 0) const;

    // Runs frames until the room (if set) has no job queued or running and every result was
    // collected by a frame; one frame without a room.
    void finish_background_work(shell::App& app);
    // What the application asked of the shell in the last frame.
    const shell::Frame& last_frame_info() const { return frame_info_; }

    // The button (or a pair's name) whose keyboard focus the last frame showed, if any.
    std::optional<ui::RecordedWidget> focused() const;
    // The scroll bar of the toolkit window or child window named `window_name` (e.g. "##matches"),
    // if it shows one.
    std::optional<ImRect> scrollbar(std::string_view window_name, ImGuiAxis axis) const;

    // Moves the pointer over the widget, presses and releases it: three frames. Returns false
    // if the last frame had no such widget.
    bool click(shell::App& app, std::string_view text, size_t occurrence = 0);
    // A click followed at once by a second press and release at the same place: five frames,
    // well inside the toolkit's double-click time.
    bool double_click(shell::App& app, std::string_view text, size_t occurrence = 0);
    void move_pointer(ImVec2 position) { pointer_ = position; }
    // Holds the primary button down, or lets it go, from the next frame on.
    void hold_pointer(bool down) { pointer_down_ = down; }
    void scroll(float wheel_lines) { wheel_ = wheel_lines; }
    void scroll_sideways(float wheel_lines) { wheel_sideways_ = wheel_lines; }
    // Presses the primary button at `from`, moves to `to` and releases there: four frames.
    void drag(shell::App& app, ImVec2 from, ImVec2 to);
    // Presses and releases a key (an ImGuiKey_ value) over two frames, Shift held if asked.
    void press_key(shell::App& app, ImGuiKey key, bool shift = false);
    // Types a character, as a key that gives text does (F, 1, X ...): two frames.
    void type(shell::App& app, char character);

    FakeTextures textures;
    ui::GlyphSet glyphs;
    ui::FocusOrder focus;
    ui::BusyIndicator* busy = nullptr;                               // a test's fake, if any
    double press_arrived = std::numeric_limits<double>::infinity();  // from a test's input feed
    float display_scale = 1.0f;  // pixels per point handed to the app
    // Where the app's background work runs; null: the app runs it inline. Its results are
    // collected at the start of every frame, as the shell does.
    background::WorkRoom* room = nullptr;
    // Called with each frame's record as the frame ends, as the shell hands it on to the
    // accessibility bridge.
    std::function<void(const ui::FrameRecorder&)> after_frame;

  private:
    const ui::FrameRecorder& run_update(shell::App& app);

    ImGuiContext* context_ = nullptr;
    ui::FrameRecorder recorder_;
    ImVec2 pointer_{-1.0f, -1.0f};
    bool pointer_down_ = false;
    float wheel_ = 0.0f;
    float wheel_sideways_ = 0.0f;
    int key_down_ = -1;
    std::string typed_;
    bool shift_ = false;
    double time_ = 0.0;
    unsigned long long frame_number_ = 0;
    shell::Frame frame_info_;
};

}  // namespace zintara::testing
