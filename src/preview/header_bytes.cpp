#include "preview/header_bytes.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace zintara {

namespace {

using image::Error;

// Chunks larger than this (other than the pixels) are left unread, and no more are walked.
constexpr uint64_t kMaxValueBytes = uint64_t{1} << 20;
constexpr uint64_t kMaxChunks = 4096;

uint64_t number(const uint8_t* p, size_t length, bool big_endian) {
    uint64_t value = 0;
    for (size_t i = 0; i < length; ++i) {
        value = (value << 8) | p[big_endian ? i : length - 1 - i];
    }
    return value;
}

// Copies `count` bytes from `offset` of the file to the same offset of `out`; false when they
// are not all there.
bool copy(const PictureFile& file, uint64_t offset, uint64_t count, SparseBytes& out) {
    const auto size = static_cast<uint64_t>(file.identity().size);
    if (offset > size || count > size - offset) return false;
    auto got = file.read_at(offset, out.data() + offset, static_cast<size_t>(count));
    return got && got.value() == count;
}

}  // namespace

SparseBytes::SparseBytes(size_t size) : size_(size) {
    if (size == 0) return;
    void* mapped = mmap(nullptr, size, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (mapped != MAP_FAILED) data_ = static_cast<uint8_t*>(mapped);
}

SparseBytes::SparseBytes(SparseBytes&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

SparseBytes::~SparseBytes() {
    if (data_ != nullptr) munmap(data_, size_);
}

image::Result<SparseBytes> read_webp_header_bytes(const PictureFile& file) {
    SparseBytes out(static_cast<size_t>(file.identity().size));
    if (!out.ok()) return Error{image::ErrorKind::Io, "WebP: no room for the header"};
    const auto size = static_cast<uint64_t>(file.identity().size);
    if (!copy(file, 0, std::min<uint64_t>(size, 12), out)) return out;
    for (uint64_t at = 12, chunks = 0; at + 8 <= size && chunks < kMaxChunks; ++chunks) {
        if (!copy(file, at, 8, out)) return out;
        const uint8_t* header = out.data() + at;
        const uint64_t length = number(header + 4, 4, false);
        const bool pixels =
            std::memcmp(header, "VP8 ", 4) == 0 || std::memcmp(header, "VP8L", 4) == 0 ||
            std::memcmp(header, "ALPH", 4) == 0 || std::memcmp(header, "ANMF", 4) == 0;
        // The first bytes of the pixel chunks hold the size of a simple file.
        const uint64_t wanted = pixels ? std::min<uint64_t>(length, 64) : length;
        if (wanted > kMaxValueBytes || !copy(file, at + 8, std::min(wanted, size - at - 8), out)) {
            return out;
        }
        at += 8 + length + (length & 1);
    }
    return out;
}

}  // namespace zintara
