/*
 * Opens a picture file once and answers for its status and its reads from that one descriptor.
 * open() checks the file's kind and size before handing it out. The identity taken then stays
 * fixed, so comparing it with a later identity_at() on the path shows whether the file was
 * replaced or rewritten. Reads name their own offset and move no shared file position.
 */
#include "picture_files/picture_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace zintara {

namespace {

using image::Error;
using image::ErrorKind;

// Larger files are refused rather than read whole into memory.
constexpr uint64_t kMaxFileBytes = uint64_t{1} << 30;

Error io_error(const char* what) {
    return Error{ErrorKind::Io, std::string(what) + ": " + std::strerror(errno)};
}

}  // namespace

image::Result<PictureFile> PictureFile::open(const std::string& path) {
    // O_NONBLOCK keeps the open itself from waiting for a writer when the path names a pipe, which
    // only the status check below refuses.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return io_error("cannot open");
    struct stat status {};
    if (fstat(fd, &status) != 0) {
        // Built before close(), which may overwrite errno.
        const Error error = io_error("cannot read status");
        close(fd);
        return error;
    }
    // From here `file` owns the descriptor, so the refusals below close it by returning.
    PictureFile file(fd, status, image::format_from_path(path));
    if (!S_ISREG(status.st_mode)) return Error{ErrorKind::Io, "not a regular file"};
    if (static_cast<uint64_t>(status.st_size) > kMaxFileBytes) {
        return Error{ErrorKind::Limit, "file too large"};
    }
    return file;
}

std::optional<FileState> PictureFile::identity_at(const std::string& path) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) return std::nullopt;
    return file_state(status);
}

PictureFile::PictureFile(int fd, const struct stat& status, std::optional<image::Format> format)
    : fd_(fd), identity_(file_state(status)), format_(format) {}

// Leaves -1 behind, so that the moved-from object's destructor does not close the descriptor a
// second time.
PictureFile::PictureFile(PictureFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), identity_(other.identity_), format_(other.format_) {}

PictureFile::~PictureFile() {
    if (fd_ >= 0) close(fd_);
}

image::Result<size_t> PictureFile::read_at(uint64_t offset, uint8_t* out, size_t count) const {
    size_t done = 0;
    // pread may give less than asked before the end, so only a read of 0 bytes ends the loop
    // early.
    while (done < count) {
        const ssize_t got = pread(fd_, out + done, count - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return io_error("cannot read");
        if (got == 0) break;
        done += static_cast<size_t>(got);
    }
    return done;
}

image::Result<FileBytes> PictureFile::read_part(uint64_t offset, size_t count) const {
    // Not value-initialised: every byte handed on is one the kernel wrote.
    FileBytes bytes{std::make_unique_for_overwrite<uint8_t[]>(count), 0};
    auto got = read_at(offset, bytes.data.get(), count);
    if (!got) return got.error();
    // After a short read the buffer still has room for `count` bytes, but only the first `size`
    // are set.
    bytes.size = got.value();
    return bytes;
}

image::Result<FileBytes> PictureFile::read_all() const { return image::read_whole(*this); }

}  // namespace zintara
