#pragma once
// A folder chooser that answers from a script, as a user at the real chooser would.

#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "folder_dialog/folder_dialog.h"

namespace zintara::testing {

struct ChooserScript {
    std::deque<std::optional<std::string>> answers;  // nullopt: the user cancels
    int times_opened = 0;
};

inline FolderChooser scripted_chooser(std::shared_ptr<ChooserScript> script) {
    return [script]() -> std::optional<std::string> {
        ++script->times_opened;
        if (script->answers.empty()) return std::nullopt;
        auto answer = script->answers.front();
        script->answers.pop_front();
        return answer;
    };
}

}  // namespace zintara::testing
