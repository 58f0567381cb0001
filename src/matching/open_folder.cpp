/*
 * Owns one folder descriptor, -1 when none is held, and passes it on by move so that it is closed
 * once. is() asks the descriptor, not the path, which folder it is.
 */
#include "matching/open_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace zintara {

// `fd_` is declared before `error_`, so errno is read right after open().
OpenFolder::OpenFolder(const std::string& path)
    : fd_(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)), error_(fd_ < 0 ? errno : 0) {}

OpenFolder::~OpenFolder() {
    if (fd_ >= 0) close(fd_);
}

OpenFolder::OpenFolder(OpenFolder&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), error_(other.error_) {}

OpenFolder& OpenFolder::operator=(OpenFolder&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        error_ = other.error_;
    }
    return *this;
}

bool OpenFolder::is(const FolderIdentity& searched) const {
    struct stat status {};
    return fd_ >= 0 && fstat(fd_, &status) == 0 && folder_identity(status) == searched;
}

}  // namespace zintara
