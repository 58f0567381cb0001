#pragma once
// What the window keeps between frames of the removal of copies from one side by rules: the
// question, the rules checked, and the removal running.

#include <imgui.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "background/task.h"
#include "match_list/copy_rules.h"
#include "match_list/remove_identical.h"

namespace zintara {

struct BulkRemoval {
    // The question is open, asking which of this side's copies to remove.
    std::optional<RemovalSide> asking;
    // The rules checked, alike for both sides; kept as long as the program runs, never saved.
    CheckedRules rules;
    // What the open question shows, and what it was worked out from: worked out again only when
    // a verdict, the list, the rules or the kept copies' look changed, not every frame.
    CopySelection selection;
    struct Basis {
        uint64_t changes = 0;
        size_t pairs = 0;
        CheckedRules rules;
        bool looked = false;
        bool operator==(const Basis&) const = default;
    };
    std::optional<Basis> selection_at;
    // The kept side's copies looked at on disk as the question opens, a chunk of the list at a
    // time from `look_from`, and what it found: the keys of those gone or changed since their
    // verdict.
    background::Task<std::vector<PairKey>> keeper_look;
    size_t look_from = 0;
    std::vector<PairKey> keepers_changed;
    bool looked = false;
    // The confirmation opened in this frame: the focus goes to "Cancel" when it is laid out.
    bool just_asked = false;
    // Frames left in which the focus is put on "Cancel".
    int focus_cancel_frames = 0;
    // Toolkit time at which it was asked for: a press that went down before is not for it.
    double asked_time = 0.0;
    // The button that asked, which gets the focus back when the answer comes from the keyboard.
    ImGuiID opener = 0;
    // The removal running on the work room, and how many pairs it was given.
    background::Task<RemovalResult> task;
    size_t total = 0;
    // "Stop" asks the job to end after the pair at hand; unlike cancelling the task it keeps
    // the result, so the pairs already removed still leave the list.
    std::stop_source stop;

    bool running() const { return task.valid(); }
};

}  // namespace zintara
