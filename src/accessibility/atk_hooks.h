#pragma once
// ATK's process-wide hooks, as a toolkit provides them: the root object the bridge publishes,
// the global event listeners through which the bridge hears every object's signals, and the
// key event listeners through which it hands every key to the assistive programs first.

#include <atk/atk.h>

#include "accessibility/key_event.h"

namespace zintara::accessibility {

// Installs the hooks with `root` (the application object) as ATK's root. Call once, before the
// bridge starts.
void install_atk_hooks(AtkObject* root);

// Hands a key press or release to the key event listeners; true when one of them consumed it
// (an assistive program took it as its own command): the window must then not act on it.
bool key_consumed_by_listeners(const KeyEvent& key);

// The root of another toolkit that started in the process after the hooks (GTK, for its
// folder chooser), whose windows count as the application's; null while there is none.
AtkObject* other_toolkit_root();

}  // namespace zintara::accessibility
