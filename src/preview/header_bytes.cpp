#include "preview/header_bytes.h"

#include <sys/mman.h>

#include <algorithm>
#include <utility>

namespace zintara {

namespace {

using image::Error;

// Directory values larger than this (a strip table of a gigapixel picture) are left unread.
constexpr uint64_t kMaxValueBytes = uint64_t{1} << 20;
constexpr uint64_t kMaxEntries = 4096;

struct Layout {
    bool big_endian = false;
    bool big_tiff = false;  // 64-bit offsets and counts
};

uint64_t number(const uint8_t* p, size_t length, bool big_endian) {
    uint64_t value = 0;
    for (size_t i = 0; i < length; ++i) {
        value = (value << 8) | p[big_endian ? i : length - 1 - i];
    }
    return value;
}

uint64_t type_size(uint64_t type) {
    switch (type) {
        case 1:
        case 2:
        case 6:
        case 7:
            return 1;  // BYTE ASCII SBYTE UNDEFINED
        case 3:
        case 8:
            return 2;  // SHORT SSHORT
        case 4:
        case 9:
        case 11:
        case 13:
            return 4;  // LONG SLONG FLOAT IFD
        case 5:
        case 10:
        case 12:
        case 16:
        case 17:
        case 18:
            return 8;
        default:
            return 0;
    }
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

image::Result<SparseBytes> read_tiff_header_bytes(const PictureFile& file) {
    SparseBytes out(static_cast<size_t>(file.identity().size));
    if (!out.ok()) return Error{image::ErrorKind::Io, "TIFF: no room for the header"};
    // What is not found is left as zeros: the probe then fails as it would on the whole file.
    if (!copy(file, 0, 8, out)) return out;
    const uint8_t* header = out.data();
    Layout layout{header[0] == 'M', number(header + 2, 2, header[0] == 'M') == 43};
    uint64_t directory = 0;
    if (layout.big_tiff) {
        if (!copy(file, 8, 8, out)) return out;
        directory = number(out.data() + 8, 8, layout.big_endian);
    } else {
        directory = number(header + 4, 4, layout.big_endian);
    }
    const size_t count_bytes = layout.big_tiff ? 8 : 2;
    const size_t entry_bytes = layout.big_tiff ? 20 : 12;
    const size_t inline_bytes = layout.big_tiff ? 8 : 4;
    if (!copy(file, directory, count_bytes, out)) return out;
    const uint64_t entries = number(out.data() + directory, count_bytes, layout.big_endian);
    if (entries > kMaxEntries) return out;
    const uint64_t first_entry = directory + count_bytes;
    // The entries and the offset of the next directory after them.
    if (!copy(file, first_entry, entries * entry_bytes + inline_bytes, out)) return out;
    for (uint64_t i = 0; i < entries; ++i) {
        const uint8_t* entry = out.data() + first_entry + i * entry_bytes;
        const uint64_t type = number(entry + 2, 2, layout.big_endian);
        const uint64_t values = number(entry + 4, inline_bytes, layout.big_endian);
        const uint64_t value_bytes = type_size(type) * values;
        if (values > kMaxValueBytes || value_bytes <= inline_bytes ||
            value_bytes > kMaxValueBytes) {
            continue;
        }
        const uint64_t offset = number(entry + 4 + inline_bytes, inline_bytes, layout.big_endian);
        copy(file, offset, value_bytes, out);
    }
    return out;
}

image::Result<SparseBytes> read_webp_header_bytes(const PictureFile& file) {
    SparseBytes out(static_cast<size_t>(file.identity().size));
    if (!out.ok()) return Error{image::ErrorKind::Io, "WebP: no room for the header"};
    const auto size = static_cast<uint64_t>(file.identity().size);
    if (!copy(file, 0, std::min<uint64_t>(size, 12), out)) return out;
    for (uint64_t at = 12, chunks = 0; at + 8 <= size && chunks < kMaxEntries; ++chunks) {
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
