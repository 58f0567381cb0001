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
#include "matching/status_reads.h"

namespace zintara {

namespace {

bool is_directory(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// Whether the entry's own status (a link's, not its target's) was read. The first failure other
// than the entry having vanished becomes `problem`, naming the folder.
bool status_read(const StatusRead& read, const char* folder_label,
                 std::optional<std::string>& problem) {
    if (read.error == 0) return true;
    if (read.error != ENOENT && !problem) {
        problem = std::string("Cannot read entries in ") + folder_label + ": " +
                  std::strerror(read.error);
    }
    return false;
}

FolderIdentity identity_of_open_folder(int fd) {
    struct stat status {};
    return fstat(fd, &status) == 0 ? folder_identity(status) : FolderIdentity{};
}

// Names whose status is read together, between two looks at the stop request.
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
    // Two status reads per name: on a slow disk, the longest part of the search. They are read
    // many at a time, and looked at in the names' order, so the pairs and the message are the
    // same whichever read comes back first.
    StatusReader reader;
    std::vector<StatusRead> reads;
    for (size_t first = 0; first < shared.size(); first += kStopCheckInterval) {
        if (control.stop.stop_requested()) return std::nullopt;
        const size_t end = std::min(shared.size(), first + kStopCheckInterval);
        reads.clear();
        for (size_t index = first; index < end; ++index) {
            reads.push_back(StatusRead{folder_a.fd(), shared[index]->c_str()});
            reads.push_back(StatusRead{folder_b.fd(), shared[index]->c_str()});
        }
        reader.read(reads);
        for (size_t index = first; index < end; ++index) {
            const StatusRead& read_a = reads[2 * (index - first)];
            const StatusRead& read_b = reads[2 * (index - first) + 1];
            if (!status_read(read_a, "folder A", problem) ||
                !status_read(read_b, "folder B", problem)) {
                continue;
            }
            // A name that became a directory since the listing is no pair either.
            if (S_ISDIR(read_a.status.st_mode) || S_ISDIR(read_b.status.st_mode)) continue;
            found.push_back(File{*shared[index], entry_identity(read_a.status),
                                 entry_identity(read_b.status),
                                 static_cast<PairKey>(found.size())});
        }
    }
    return finish(problem);
}

}  // namespace zintara
