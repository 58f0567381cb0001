/*
 * Deletes one side's copy for a list of planned pairs and puts the outcome into words.
 * remove_copies builds one Remover for the run, which opens both folders and settles once whether
 * they can be used. A pair then goes through a chain of checks that ends in unlinkat or in a skip
 * entry, both recorded in the RemovalResult that Remover shares with its caller. removal_status
 * later turns that result into one line of text.
 */
#include "match_list/remove_identical.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include "matching/open_folder.h"
#include "ui/amounts.h"

namespace zintara {

namespace {

// removal_status walks this array, so a reason left out here would be missing from the status line
// even when pairs were skipped for it.
constexpr std::array kSkipReasons{SkipReason::Changed,  SkipReason::OtherGone,
                                  SkipReason::SameFile, SkipReason::FolderChanged,
                                  SkipReason::NotOlder, SkipReason::Failed};

// Whether the folder text still leads to the folder that was searched (links in it followed,
// as a single removal checks).
bool still_leads_to(const std::string& path, const FolderIdentity& searched) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 && folder_identity(status) == searched;
}

// One side as the removal sees it: its folder held open for the whole run, and the states the
// listed entry must still be in.
struct HeldSide {
    const char* label;
    // The references point into the plan and into Remover's own folder members, so both must
    // outlive this struct.
    const std::string& path;
    const FolderIdentity& identity;
    const OpenFolder& folder;
};

// The entry `name` of `side`, if it is still the listed regular file in the judged state.
enum class Look { Same, Changed, Gone, Unreadable };
// Fills `status` for the caller, who reads inode, times, size and link count from it after
// Look::Same. After Unreadable, errno still holds the error of fstatat, so callers read it before
// making other system calls.
Look look(const HeldSide& side, const std::string& name, const EntryIdentity& listed,
          const FileState& judged, struct stat& status) {
    if (fstatat(side.folder.fd(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        // ENOENT proves the name is absent. Other errors, such as a denied permission, leave it
        // open whether the file exists, so they are kept apart.
        return errno == ENOENT ? Look::Gone : Look::Unreadable;
    }
    // As links are not followed above, a symbolic link put in the file's place fails the
    // regular-file test and counts as changed.
    if (!S_ISREG(status.st_mode) || entry_identity(status) != listed ||
        file_state(status) != judged) {
        return Look::Changed;
    }
    return Look::Same;
}

class Remover {
  public:
    Remover(const RemovalPlan& plan, RemovalResult& result)
        : plan_(plan),
          result_(result),
          folder_a_(plan.path_a),
          folder_b_(plan.path_b),
          a_{"folder A", plan.path_a, plan.folder_a, folder_a_},
          b_{"folder B", plan.path_b, plan.folder_b, folder_b_},
          folder_problem_(folder_problem()) {}

    // A pair ends in exactly one of `removed` and `skipped`: the early returns all go through
    // skip(), and the last step is the unlink.
    void remove(const PlannedCopy& pair) {
        const bool from_a = plan_.side == RemovalSide::A;
        const HeldSide& side = from_a ? a_ : b_;
        const HeldSide& other = from_a ? b_ : a_;
        const auto skip = [&](SkipReason reason, const std::string& why) {
            result_.skipped.push_back(
                {pair.name, reason,
                 "Failed to delete file: " + pair.name + " from " + side.label + ": " + why});
        };

        // A folder problem holds for the whole run, so the pairs are all skipped with the same
        // reason, one entry per pair.
        if (folder_problem_) return skip(SkipReason::FolderChanged, *folder_problem_);

        struct stat entry {};
        const Look own = look(side, pair.name, from_a ? pair.entry_a : pair.entry_b,
                              from_a ? pair.judged_a : pair.judged_b, entry);
        if (own == Look::Unreadable) return skip(SkipReason::Failed, std::strerror(errno));
        // Look::Gone lands here too: a copy already missing on this side is reported as changed.
        if (own != Look::Same) return skip(SkipReason::Changed, "it changed since the comparison");

        const std::string other_copy = std::string("the copy in ") + other.label;
        struct stat other_entry {};
        const Look theirs = look(other, pair.name, from_a ? pair.entry_b : pair.entry_a,
                                 from_a ? pair.judged_b : pair.judged_a, other_entry);
        if (theirs == Look::Gone) {
            return skip(SkipReason::OtherGone, other_copy + " is gone; this is the only copy");
        }
        if (theirs == Look::Unreadable) {
            return skip(SkipReason::Failed,
                        other_copy + " cannot be checked: " + std::strerror(errno));
        }
        if (theirs == Look::Changed) {
            return skip(SkipReason::Changed, other_copy + " changed since the comparison");
        }
        // Inode numbers are unique within one file system, so the device must match as well. Hard
        // links to one file are caught here.
        if (entry.st_dev == other_entry.st_dev && entry.st_ino == other_entry.st_ino) {
            return skip(SkipReason::SameFile, "both names lead to one file; this is the only copy");
        }
        // With a margin of 2000000000 ns, a kept copy modified exactly 2 s later is still skipped,
        // and one more nanosecond lets it pass. A kept copy that is older gives a negative
        // difference and is skipped. Without a margin the times are not compared.
        if (pair.kept_newer_by_ns) {
            const int64_t own_time = file_state(entry).modified_ns;
            const int64_t kept_time = file_state(other_entry).modified_ns;
            if (kept_time - own_time <= *pair.kept_newer_by_ns) {
                return skip(SkipReason::NotOlder, other_copy + " is not newer than this one");
            }
        }

        if (unlinkat(side.folder.fd(), pair.name.c_str(), 0) != 0) {
            return skip(SkipReason::Failed, std::strerror(errno));
        }
        // The link count used below was read before the unlink, so 1 means the name just removed
        // was the last.
        result_.removed.push_back(pair.name);
        // A copy with other names frees nothing.
        if (entry.st_nlink <= 1) result_.bytes_freed += static_cast<uint64_t>(entry.st_size);
    }

  private:
    // Why the folders cannot be trusted to be the searched ones, if they cannot. Asked once:
    // every removal then acts through the folders opened here, so a folder path swapped
    // meanwhile for a link leads nothing elsewhere.
    std::optional<std::string> folder_problem() const {
        // With one folder on both sides, a name would stand for the same file twice.
        if (plan_.folder_a == plan_.folder_b) {
            return "folder A and folder B are the same folder; this is the only copy";
        }
        for (const HeldSide* held : {&a_, &b_}) {
            if (held->folder.fd() < 0) {
                return std::string("cannot open ") + held->label + ": " +
                       std::strerror(held->folder.error());
            }
            // The first test covers the open folder the removals act through, the second the path
            // text, which may lead elsewhere by now.
            if (!held->folder.is(held->identity) || !still_leads_to(held->path, held->identity)) {
                return std::string(held->label) + " is no longer the folder that was searched";
            }
        }
        return std::nullopt;
    }

    const RemovalPlan& plan_;
    RemovalResult& result_;
    // Members are initialised in this order, whatever the constructor's list says.
    // folder_problem() reads both folders through a_ and b_, so folder_problem_ must stay last.
    OpenFolder folder_a_;
    OpenFolder folder_b_;
    HeldSide a_;
    HeldSide b_;
    std::optional<std::string> folder_problem_;
};

}  // namespace

const char* side_label(RemovalSide side) {
    return side == RemovalSide::A ? "folder A" : "folder B";
}

const char* skip_reason_text(SkipReason reason) {
    switch (reason) {
        case SkipReason::Changed:
            return "changed since the comparison";
        case SkipReason::OtherGone:
            return "the other copy is gone";
        case SkipReason::SameFile:
            return "both names lead to one file";
        case SkipReason::FolderChanged:
            return "the folder is no longer the one searched";
        case SkipReason::NotOlder:
            return "no longer the older copy";
        case SkipReason::Failed:
            return "the system refused the removal";
    }
    // Reached for a value outside the enumerators; the switch has no default, so compilers can
    // warn when a new reason lacks its words.
    return "the system refused the removal";
}

RemovalResult remove_copies(const RemovalPlan& plan, std::stop_token stop,
                            std::atomic<uint64_t>* done) {
    RemovalResult result;
    result.side = plan.side;
    Remover remover(plan, result);
    for (size_t index = 0; index < plan.pairs.size(); ++index) {
        // A stop takes effect between pairs, so a pair under way is finished. Seen at index 4 of
        // 10 pairs, it leaves 4 handled and 6 not reached.
        if (stop.stop_requested()) {
            result.not_reached = plan.pairs.size() - index;
            break;
        }
        remover.remove(plan.pairs[index]);
        // Skipped pairs count as well. Relaxed order is enough for a progress number, as the
        // results travel in the return value.
        if (done != nullptr) done->fetch_add(1, std::memory_order_relaxed);
    }
    return result;
}

std::string removal_status(const RemovalResult& result) {
    std::string text = "Removed ";
    text.append(ui::with_thousands(result.removed.size()))
        .append(result.removed.size() == 1 ? " copy from " : " copies from ")
        .append(side_label(result.side))
        .append(" (")
        .append(ui::size_text(result.bytes_freed))
        .append(" freed)");
    for (const SkipReason reason : kSkipReasons) {
        size_t count = 0;
        // The comparison adds 1 for a match and 0 otherwise.
        for (const SkippedPair& skipped : result.skipped) count += skipped.reason == reason;
        if (count == 0) continue;
        text.append("; ")
            .append(ui::with_thousands(count))
            .append(" skipped: ")
            .append(skip_reason_text(reason));
    }
    if (result.not_reached > 0) {
        text.append("; stopped with ")
            .append(ui::with_thousands(result.not_reached))
            .append(" not removed");
    }
    return text;
}

}  // namespace zintara
