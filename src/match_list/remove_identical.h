#pragma once
// Removing one side's copy of many pairs at once, each only while both copies are still exactly
// as the comparison judged them (so the other still holds what the verdict promised), and the
// other copy is still there.

#include <atomic>
#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "matching/entry_identity.h"
#include "matching/file_state.h"

namespace zintara {

enum class RemovalSide { A, B };

// "folder A" or "folder B".
const char* side_label(RemovalSide side);

// A pair whose copy on one side is to go, with what the search listed and the states the
// comparison read.
struct PlannedCopy {
    std::string name;
    EntryIdentity entry_a;
    EntryIdentity entry_b;
    FileState judged_a;
    FileState judged_b;
    // Chosen because the kept copy is newer by more than this: the times must still say so.
    std::optional<int64_t> kept_newer_by_ns = std::nullopt;
};

// What to remove: from which side, in which searched folders.
struct RemovalPlan {
    RemovalSide side = RemovalSide::B;
    std::string path_a;
    std::string path_b;
    FolderIdentity folder_a;
    FolderIdentity folder_b;
    std::vector<PlannedCopy> pairs;
};

// Why a pair's copy was not removed. The order is the order the status line names them in.
enum class SkipReason {
    Changed,        // either copy was written, replaced or renamed since the comparison
    OtherGone,      // the other side's copy is no longer there
    SameFile,       // both names now lead to one file
    FolderChanged,  // a folder can no longer be opened, or is no longer the searched one
    NotOlder,       // chosen as the older copy, it no longer is by the margin
    Failed,         // the system refused the removal
};

// The words after "{k} skipped: ".
const char* skip_reason_text(SkipReason reason);

struct SkippedPair {
    std::string name;
    SkipReason reason;
    std::string line;  // "Failed to delete file: {name} from folder B: {why}"
};

struct RemovalResult {
    RemovalSide side = RemovalSide::B;
    std::vector<std::string> removed;  // names whose copy is gone, in plan order
    uint64_t bytes_freed = 0;
    std::vector<SkippedPair> skipped;
    size_t not_reached = 0;  // pairs left when a stop came
};

// Removes the plan's side of each pair, in order, checking right before each removal that both
// folders are the searched ones, both entries are still the listed ones in the very states the
// comparison judged (status-change time included: any write moves it), that they are two
// different files, and, for a copy chosen as the older, that the kept copy's modification time
// is still newer than its own by the margin. Checks `stop` before each pair and counts pairs
// finished in `done`.
RemovalResult remove_copies(const RemovalPlan& plan, std::stop_token stop = {},
                            std::atomic<uint64_t>* done = nullptr);

// "Removed {n} copies from folder B ({size} freed)" ("1 copy"), then "; {k} skipped: {reason}" for
// each reason any pair was skipped for, and "; stopped with {m} not removed" after a stop.
std::string removal_status(const RemovalResult& result);

}  // namespace zintara
