#pragma once
// ATK's process-wide hooks, as a toolkit provides them: the root object the bridge publishes,
// the global event listeners through which the bridge hears every object's signals, and the
// key event listeners through which it hands every key to the assistive programs first.

#include <atk/atk.h>

#include <vector>

#include "accessibility/key_event.h"

namespace zintara::accessibility {

// Installs the hooks with `root` (the application object) as ATK's root. Call once, before the
// bridge starts.
void install_atk_hooks(AtkObject* root);

// Hands a key press or release to the key event listeners; true when one of them consumed it
// (an assistive program took it as its own command): the window must then not act on it.
bool key_consumed_by_listeners(const KeyEvent& key);

// Another toolkit's top-level windows announced as children of our root (the folder chooser,
// while it is open), in the order they came.
const std::vector<AtkObject*>& adopted_windows();

}  // namespace zintara::accessibility
