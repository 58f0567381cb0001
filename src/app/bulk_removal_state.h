#pragma once
// What the window keeps between frames of the removal of every identical copy from one side.

#include <imgui.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "background/task.h"
#include "match_list/remove_identical.h"

namespace zintara {

// What the confirmation says about one side: the pairs judged identical now, the bytes their
// copies on that side hold as the comparison read them, the first few names, and how many pairs
// still wait for their verdict (not included).
struct IdenticalTally {
    size_t count = 0;
    uint64_t bytes = 0;
    std::vector<std::string> first_names;
    size_t waiting = 0;
};

struct BulkRemoval {
    // The confirmation is open, asking to remove this side's copies.
    std::optional<RemovalSide> asking;
    // What the open confirmation says, and the comparison's changes it was counted at: counted
    // again only when a verdict changed, not every frame.
    IdenticalTally tally;
    std::optional<uint64_t> tally_at;
    // The confirmation opened in this frame: the focus goes to "Cancel" when it is laid out.
    bool just_asked = false;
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
