#include "preview/load_image.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "image_decoders/dispatch.h"
#include "image_decoders/file_type.h"

namespace zintara {

namespace {

using image::Error;
using image::ErrorKind;

// Larger files are refused rather than read whole into memory.
constexpr uint64_t kMaxFileBytes = uint64_t{1} << 30;

Error io_error(const char* what) {
    return Error{ErrorKind::Io, std::string(what) + ": " + std::strerror(errno)};
}

struct OpenedPicture {
    image::Format format;
    std::vector<uint8_t> bytes;
};

// Opens the file, takes the format from the extension, then reads it. Only regular files are
// read: a named pipe or a device would block the window or never end.
image::Result<OpenedPicture> open_picture(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return io_error("cannot open");
    struct Closer {
        int fd;
        ~Closer() { close(fd); }
    } closer{fd};

    const auto format = image::format_from_path(path);
    if (!format) return Error{ErrorKind::UnsupportedFormat, "no picture format for this name"};

    struct stat status{};
    if (fstat(fd, &status) != 0) return io_error("cannot read status");
    if (!S_ISREG(status.st_mode)) return Error{ErrorKind::Io, "not a regular file"};
    if (static_cast<uint64_t>(status.st_size) > kMaxFileBytes) {
        return Error{ErrorKind::Limit, "file too large"};
    }

    std::vector<uint8_t> bytes(static_cast<size_t>(status.st_size));
    size_t filled = 0;
    while (filled < bytes.size()) {
        const ssize_t got = read(fd, bytes.data() + filled, bytes.size() - filled);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return io_error("cannot read");
        if (got == 0) break;  // shrank meanwhile: decode what is there
        filled += static_cast<size_t>(got);
    }
    bytes.resize(filled);
    return OpenedPicture{*format, std::move(bytes)};
}

}  // namespace

image::Result<image::Decoded> load_image_from_path(const std::string& path,
                                                   const image::DecodeRequest& request) {
    auto opened = open_picture(path);
    if (!opened) return opened.error();
    return image::decode(opened.value().format, opened.value().bytes, request);
}

image::Result<image::ImageSize> load_image_size_from_path(const std::string& path) {
    auto opened = open_picture(path);
    if (!opened) return opened.error();
    return image::probe(opened.value().format, opened.value().bytes);
}

}  // namespace zintara
