#pragma once
// GTK started inside a program that publishes itself to assistive programs through ATK, so
// that a screen reader follows the folder chooser as it would in a GTK program. GTK's own
// accessibility set-up would replace the program's ATK hooks with its own, whose root the
// bridge never publishes (and whose window tracking misses the chooser when started this
// late): the program's hooks are kept. Each GTK top-level window is then announced on ATK's
// root (the program's application object) as a new child as it maps, and reports its
// creation, activation and deactivation as windows do.

namespace zintara {

// gtk_init_check, keeping ATK's hooks as they were and announcing GTK's windows; false when
// GTK cannot start. Only the first call starts anything.
bool start_gtk();

}  // namespace zintara
