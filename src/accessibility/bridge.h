#pragma once
// What the window shell uses of the accessibility room: when the desktop's accessibility is on,
// the window is published on the accessibility bus through ATK's bridge and mirrors each frame
// the shell lays out; assistive programs' presses come back as remote presses for the next
// frame. When it is off, nothing is started: no GLib work, no thread, no recording.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "accessibility/key_event.h"
#include "accessibility/tree.h"
#include "ui/focus_order.h"
#include "ui/frame_recorder.h"

namespace zintara::accessibility {

class GlibWakeup;

class Bridge {
  public:
    // Starts the bridge when the desktop asks for it. `wake` is called from another thread
    // when the bridge has work: it must post an event that makes the window call dispatch().
    Bridge(const std::string& title, std::function<void()> wake);
    ~Bridge();
    Bridge(const Bridge&) = delete;
    Bridge& operator=(const Bridge&) = delete;

    bool active() const { return tree_ != nullptr; }
    // Where the frame about to be laid out records its widgets; null when off.
    ui::FrameRecorder* start_frame();
    // The frame `recorded` was laid out: the tree follows it.
    void frame_laid_out(const ui::FrameRecorder& recorded, const WindowPlacement& placement);
    // On the window's thread, after `wake`: answers the assistive programs' requests. True
    // when one of them pressed a button: frames must run to carry the press out.
    bool dispatch();
    // The press to hand to the focus order in the next frame.
    std::optional<ui::RemotePress> take_press();
    // The window got or lost the keyboard.
    void window_focused(bool focused);
    // Hands a key to the assistive programs before the window acts on it, as a toolkit does;
    // true when one of them consumed it (its own command): the window then ignores the key.
    // Waits for their answer. False at once when the bridge is off.
    bool key_consumed(const KeyEvent& key);

  private:
    std::unique_ptr<AccessibleTree> tree_;
    std::unique_ptr<GlibWakeup> wakeup_;
    ui::FrameRecorder recorder_;
    std::optional<ui::RemotePress> press_;
};

}  // namespace zintara::accessibility
