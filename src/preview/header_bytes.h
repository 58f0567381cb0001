#pragma once
// The parts of a WebP file that reading its size and orientation touches, at their own offsets
// in a buffer as large as the file: the orientation often comes after the pixels.
// The rest of the buffer is never written; it reads as zeros and takes no memory.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <span>

#include "image_decoders/decoded_image.h"
#include "picture_files/picture_file.h"

namespace zintara {

class SparseBytes {
  public:
    explicit SparseBytes(size_t size);
    SparseBytes(SparseBytes&& other) noexcept;
    SparseBytes& operator=(SparseBytes&&) = delete;
    ~SparseBytes();

    bool ok() const { return data_ != nullptr; }
    uint8_t* data() { return data_; }
    std::span<const uint8_t> span() const { return {data_, size_}; }

  private:
    uint8_t* data_ = nullptr;
    size_t size_ = 0;
};

// WebP: every chunk but the compressed pixels, whose chunk headers alone are read; the EXIF
// chunk with the orientation usually comes after them.
image::Result<SparseBytes> read_webp_header_bytes(const PictureFile& file);

}  // namespace zintara
