/*
 * Joins the accessible tree, the GLib helper and ATK's bridge for the window shell. A frame goes
 * out through start_frame(), whose recorder the shell fills, and frame_laid_out(), which brings
 * the tree up to date; a press comes back through dispatch() and take_press(). Without a tree
 * these calls do nothing. Calls that make the tree or the key listeners send something end with
 * wakeup_->dispatch(), which flushes the messages and arms the helper's next wait.
 */
#include "accessibility/bridge.h"

#include <atk-bridge.h>

#include <cstdio>

#include "accessibility/atk_hooks.h"
#include "accessibility/desktop_status.h"
#include "accessibility/glib_wakeup.h"

namespace zintara::accessibility {

Bridge::Bridge(const std::string& title, std::function<void()> wake) {
    if (!desktop_accessibility_on()) return;
    auto tree = std::make_unique<AccessibleTree>("zintara", title);
    install_atk_hooks(tree->root());
    if (atk_bridge_adaptor_init(nullptr, nullptr) != 0) {
        std::fprintf(stderr, "zintara: the accessibility bridge did not start\n");
        install_atk_hooks(nullptr);  // the root goes with `tree`
        return;
    }
    // Set only after the adaptor has started, so active() stays false when it fails.
    tree_ = std::move(tree);
    wakeup_ = std::make_unique<GlibWakeup>(std::move(wake));
    tree_->window_shown();
}

Bridge::~Bridge() {
    wakeup_.reset();  // no more waiting before the objects go
    if (tree_ == nullptr) return;
    // The adaptor shuts down while the tree's objects still exist.
    atk_bridge_adaptor_cleanup();
    tree_.reset();
}

ui::FrameRecorder* Bridge::start_frame() {
    if (!active()) return nullptr;
    recorder_.clear();
    return &recorder_;
}

void Bridge::frame_laid_out(const ui::FrameRecorder& recorded, const WindowPlacement& placement) {
    if (!active()) return;
    tree_->update(recorded, placement);
    // The update's events are queued on the bus connection: send them and wait anew.
    wakeup_->dispatch();
}

bool Bridge::dispatch() {
    if (!active()) return false;
    wakeup_->dispatch();
    // A press not yet taken keeps the result true; a newer one replaces it.
    if (auto press = tree_->take_press()) press_ = std::move(press);
    return press_.has_value();
}

void Bridge::window_focused(bool focused) {
    if (!active()) return;
    tree_->window_activated(focused);
    wakeup_->dispatch();
}

bool Bridge::key_consumed(const KeyEvent& key) {
    if (!active()) return false;
    const bool consumed = key_consumed_by_listeners(key);
    wakeup_->dispatch();
    return consumed;
}

std::optional<ui::RemotePress> Bridge::take_press() { return std::exchange(press_, std::nullopt); }

}  // namespace zintara::accessibility
