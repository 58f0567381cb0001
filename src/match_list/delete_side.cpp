#include "match_list/delete_side.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "matching/open_folder.h"

namespace zintara {

namespace {

std::string system_text(int error) { return std::strerror(error); }

// Why `side`'s folder cannot be trusted to be the searched one, if it cannot.
std::optional<std::string> folder_problem(const ListedSide& side, const OpenFolder& folder) {
    if (folder.fd() < 0) {
        return std::string("cannot open ") + side.label + ": " + system_text(folder.error());
    }
    if (!folder.is(side.folder_identity)) {
        return std::string(side.label) + " is no longer the folder that was searched";
    }
    return std::nullopt;
}

}  // namespace

std::string full_path(const std::string& folder, const std::string& name) {
    return folder + "/" + name;
}

std::optional<std::string> delete_side(const std::string& name, const ListedSide& side,
                                       const ListedSide& other) {
    const auto failure = [&](const std::string& reason) {
        return "Failed to delete file: " + name + " from " + side.label + ": " + reason;
    };
    // Two paths to one folder pair every entry with itself: either side is the only copy.
    if (side.folder_identity == other.folder_identity) {
        return failure("both sides are the same file (folder A and folder B are the same folder)");
    }

    const OpenFolder folder(side.folder);
    if (const auto problem = folder_problem(side, folder)) return failure(*problem);
    struct stat entry {};
    if (fstatat(folder.fd(), name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0) {
        return failure(system_text(errno));
    }
    if (entry_identity(entry) != side.entry) {
        return failure("it changed since the search; search again");
    }

    // The other copy must still be there as listed, or this one is the last.
    const OpenFolder other_folder(other.folder);
    if (const auto problem = folder_problem(other, other_folder)) {
        return failure(*problem + ", so the copy there cannot be checked");
    }
    const std::string other_copy = std::string("the copy in ") + other.label;
    struct stat other_entry {};
    if (fstatat(other_folder.fd(), name.c_str(), &other_entry, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT) return failure(other_copy + " is gone; this is the only copy");
        return failure(other_copy + " cannot be checked: " + system_text(errno));
    }
    if (entry_identity(other_entry) != other.entry) {
        return failure(other_copy + " changed since the search; search again");
    }
    // What the other side shows after following its links must not be this entry's data,
    // unless the data keeps another name (hard links).
    struct stat other_data {};
    if (fstatat(other_folder.fd(), name.c_str(), &other_data, 0) != 0) {
        return failure(other_copy + " cannot be read (" + system_text(errno) +
                       "); this may be the only copy");
    }
    if (entry.st_nlink <= 1 && other_data.st_dev == entry.st_dev &&
        other_data.st_ino == entry.st_ino) {
        return failure(other_copy + " is a link to this file; this is the only copy");
    }

    if (unlinkat(folder.fd(), name.c_str(), 0) != 0) return failure(system_text(errno));
    return std::nullopt;
}

}  // namespace zintara
