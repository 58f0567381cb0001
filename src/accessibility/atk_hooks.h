#pragma once
// ATK's process-wide hooks, as a toolkit provides them: the root object the bridge publishes,
// and the global event listeners through which the bridge hears every object's signals.

#include <atk/atk.h>

namespace zintara::accessibility {

// Installs the hooks with `root` (the application object) as ATK's root. Call once, before the
// bridge starts.
void install_atk_hooks(AtkObject* root);

}  // namespace zintara::accessibility
