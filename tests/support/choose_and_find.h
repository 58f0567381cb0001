#pragma once
// The steps every list starts with: folder A and folder B chosen through their buttons, the
// script answering as a user at the chooser would, then "Find matching files" pressed.

#include <string>

#include "support/headless_ui.h"
#include "support/scripted_chooser.h"

namespace zintara::testing {

// False when one of the three buttons was not there to click.
inline bool choose_and_find(HeadlessUi& ui, shell::App& app, ChooserScript& script,
                            const std::string& folder_a, const std::string& folder_b) {
    script.answers.push_back(folder_a);
    script.answers.push_back(folder_b);
    ui.frame(app);
    if (!ui.click(app, "Open folder A")) return false;
    ui.frame(app);
    if (!ui.click(app, "Open folder B")) return false;
    ui.frame(app);
    return ui.click(app, "Find matching files");
}

}  // namespace zintara::testing
