#include "matching/find_matching.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "matching/folder_listing.h"

namespace zintara {

namespace {

bool is_directory(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// The entry's own status (a link's, not its target's); false if it cannot be read. The first
// failure other than the entry having vanished becomes `problem`, naming the folder.
bool read_status(int folder_fd, const std::string& name, const char* folder_label,
                 struct stat& status, std::optional<std::string>& problem) {
    if (fstatat(folder_fd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) return true;
    if (errno != ENOENT && !problem) {
        problem =
            std::string("Cannot read entries in ") + folder_label + ": " + std::strerror(errno);
    }
    return false;
}

FolderIdentity identity_of_open_folder(int fd) {
    struct stat status {};
    return fstat(fd, &status) == 0 ? folder_identity(status) : FolderIdentity{};
}

// Names between two looks at the stop request while reading their status.
constexpr size_t kStopCheckInterval = 256;

}  // namespace

std::optional<std::string> find_matching(const std::string& path_a, const std::string& path_b,
                                         std::vector<File>& files) {
    SearchedFolders unused;
    return find_matching(path_a, path_b, files, unused);
}

std::optional<std::string> find_matching(const std::string& path_a, const std::string& path_b,
                                         std::vector<File>& files, SearchedFolders& searched,
                                         const SearchControl& control) {
    // Built aside and handed over at the end, so a stopped search leaves the caller's as it was.
    std::vector<File> found;
    SearchedFolders listed;
    const auto finish = [&](std::optional<std::string> message) {
        files = std::move(found);
        searched = listed;
        return message;
    };
    if (!is_directory(path_a)) return finish("Path A isn't a directory");
    if (!is_directory(path_b)) return finish("Path B isn't a directory");

    const FolderListing folder_a(path_a, control);
    if (folder_a.stopped()) return std::nullopt;
    if (!folder_a.ok()) return finish("Cannot list folder A: " + folder_a.error());
    const FolderListing folder_b(path_b, control);
    if (folder_b.stopped()) return std::nullopt;
    if (!folder_b.ok()) return finish("Cannot list folder B: " + folder_b.error());
    // The listed folders themselves: their paths may lead elsewhere later.
    listed.a = identity_of_open_folder(folder_a.fd());
    listed.b = identity_of_open_folder(folder_b.fd());

    // An index over folder A's names keeps pairing linear in the number of entries.
    const std::unordered_set<std::string_view> names_a(folder_a.names().begin(),
                                                       folder_a.names().end());
    std::vector<const std::string*> shared;
    for (const std::string& name : folder_b.names()) {
        if (names_a.contains(name)) shared.push_back(&name);
    }
    // Sorted before the pairs are made: moving pointers costs less than moving pairs. A folder
    // holds each name once, so the order is the names' own. std::string compares as unsigned
    // bytes, a proper prefix first.
    std::sort(shared.begin(), shared.end(),
              [](const std::string* left, const std::string* right) { return *left < *right; });
    if (control.stop.stop_requested()) return std::nullopt;

    std::optional<std::string> problem;
    found.reserve(shared.size());
    for (size_t index = 0; index < shared.size(); ++index) {
        // Two status reads per name: on a slow disk, the longest part of the search.
        if (index % kStopCheckInterval == 0 && control.stop.stop_requested()) return std::nullopt;
        const std::string& name = *shared[index];
        struct stat status_a {};
        struct stat status_b {};
        if (!read_status(folder_a.fd(), name, "folder A", status_a, problem) ||
            !read_status(folder_b.fd(), name, "folder B", status_b, problem)) {
            continue;
        }
        // A name that became a directory since the listing is no pair either.
        if (S_ISDIR(status_a.st_mode) || S_ISDIR(status_b.st_mode)) continue;
        found.push_back(File{name, entry_identity(status_a), entry_identity(status_b),
                             static_cast<PairKey>(found.size())});
    }
    return finish(problem);
}

}  // namespace zintara
