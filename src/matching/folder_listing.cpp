#include "matching/folder_listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace zintara {

namespace {

bool is_dot_or_dot_dot(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// The entry's own type: from the listing where the file system tells it, otherwise from its
// status without following links. An entry that vanished meanwhile counts as a directory, so
// it is left out; one whose status cannot be read for another reason is kept, so the search
// that reads its status reports why.
bool is_directory_entry(int folder_fd, const dirent& entry) {
    if (entry.d_type != DT_UNKNOWN) return entry.d_type == DT_DIR;
    struct stat status {};
    if (fstatat(folder_fd, entry.d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT;
    return S_ISDIR(status.st_mode);
}

}  // namespace

FolderListing::FolderListing(const std::string& path, const SearchControl& control) {
    fd_ = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) {
        error_ = std::strerror(errno);
        return;
    }
    // fdopendir takes over its own descriptor; ours stays open for fstatat.
    const int listing_fd = dup(fd_);
    DIR* dir = listing_fd >= 0 ? fdopendir(listing_fd) : nullptr;
    if (dir == nullptr) {
        error_ = std::strerror(errno);
        if (listing_fd >= 0) close(listing_fd);
        return;
    }
    SearchControl::Batch batch(control);
    errno = 0;
    while (const dirent* entry = readdir(dir)) {
        if (!is_dot_or_dot_dot(entry->d_name)) {
            if (!is_directory_entry(fd_, *entry)) names_.emplace_back(entry->d_name);
            if (batch.step_and_stop()) {
                stopped_ = true;
                break;
            }
        }
        errno = 0;
    }
    if (!stopped_ && errno != 0) error_ = std::strerror(errno);
    closedir(dir);
}

FolderListing::~FolderListing() {
    if (fd_ >= 0) close(fd_);
}

}  // namespace zintara
