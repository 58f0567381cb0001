#include "match_list/remove_copy.h"

#include <imgui.h>

#include <algorithm>
#include <iostream>

#include "match_list/delete_side.h"
#include "match_list/press_gate.h"

namespace zintara {

Removal remove_pressed_copy(ui::UiContext& ui, bool side_a, std::vector<File>& files,
                            const MatchListFolders& folders, const File& pair,
                            DeletionRecord& record, Comparison& verdicts) {
    PressFacts press = facts_of_last_press();
    // A press that waited while frames were blocked counts from when it came.
    press.down_time = std::min(press.down_time, ui.press_arrived);
    // Enter or Space on the focused button: pressed through the focus order, not the pointer.
    press.from_keyboard =
        press.from_keyboard || (ui.focus != nullptr && ui.focus->last_press_was_key());
    if (!press_was_aimed(press, record.last_removal_time)) return Removal::None;

    const ListedSide a{"folder A", folders.path_a, folders.searched.a, pair.entry_a};
    const ListedSide b{"folder B", folders.path_b, folders.searched.b, pair.entry_b};
    const auto failure = side_a ? delete_side(pair.name, a, b) : delete_side(pair.name, b, a);
    if (failure) {
        std::cerr << *failure << '\n';
        record.status = *failure;
        verdicts.judge_again(pair.key);
        return Removal::Refused;
    }
    // By its name, so a press can only ever drop the pair it showed, even if earlier presses
    // in the same frame moved the entries.
    const auto it = pair_named(files, pair.name);
    if (it != files.end()) files.erase(it);
    record.last_removal_time = ImGui::GetTime();
    record.status.clear();
    verdicts.removed(pair.key);
    return Removal::Done;
}

}  // namespace zintara
