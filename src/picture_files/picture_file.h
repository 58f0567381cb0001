#pragma once
// A picture file held open for one call: its status taken from the open descriptor, and reads
// of the whole file or of a part, into buffers that are not zero-filled first. Decoders that
// read piece by piece take it as their byte source.

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "image_decoders/byte_source.h"
#include "image_decoders/decoded_image.h"
#include "image_decoders/file_type.h"
#include "matching/file_state.h"

namespace zintara {

using FileBytes = image::SourceBytes;

class PictureFile final : public image::ByteSource {
  public:
    // Opens a regular file for reading. Named pipes and devices are refused: they could block
    // the window or never end.
    static image::Result<PictureFile> open(const std::string& path);
    // The state of the file the path names now, without opening it; none when there is none.
    static std::optional<FileState> identity_at(const std::string& path);

    PictureFile(PictureFile&& other) noexcept;
    PictureFile& operator=(PictureFile&&) = delete;
    PictureFile(const PictureFile&) = delete;
    ~PictureFile() override;

    const FileState& identity() const { return identity_; }
    // The format the file's name gives, if any.
    std::optional<image::Format> format() const { return format_; }

    // The whole file, as large as its status said when it was opened; a file that shrank
    // since gives what is left.
    image::Result<FileBytes> read_all() const;
    // Up to `count` bytes from `offset`, fewer at the end of the file.
    image::Result<FileBytes> read_part(uint64_t offset, size_t count) const;

    uint64_t size() const override { return static_cast<uint64_t>(identity_.size); }
    image::Result<size_t> read_at(uint64_t offset, uint8_t* out, size_t count) const override;

  private:
    PictureFile(int fd, const struct stat& status, std::optional<image::Format> format);

    int fd_ = -1;
    FileState identity_;
    std::optional<image::Format> format_;
};

}  // namespace zintara
