#include "preview/load_image.h"

#include <algorithm>

#include "image_decoders/dispatch.h"
#include "preview/header_bytes.h"

namespace zintara {

namespace {

using image::Error;
using image::ErrorKind;

// Enough for the header of the other formats, and for the orientation a JPEG keeps
// before its pixels, but for a JPEG after large metadata segments, for which the read grows.
constexpr size_t kFirstHeaderRead = size_t{128} << 10;
constexpr size_t kHeaderReadGrowth = 8;

Error no_format() { return Error{ErrorKind::UnsupportedFormat, "no picture format for this name"}; }

}  // namespace

image::Result<image::Decoded> load_image(const PictureFile& file,
                                         const image::DecodeRequest& request) {
    if (!file.format()) return no_format();
    return image::decode(*file.format(), file, request);
}

image::Result<image::Decoded> load_image(
    const PictureFile& file,
    const std::function<image::DecodeRequest(const image::ImageSize&)>& request_for) {
    if (!file.format()) return no_format();
    const image::Format format = *file.format();
    if (image::reads_in_pieces(format)) {
        const auto size = image::probe(format, file);
        if (!size) return size.error();
        return image::decode(format, file, request_for(size.value()));
    }
    // The others read the whole file once for both.
    auto bytes = file.read_all();
    if (!bytes) return bytes.error();
    const auto size = image::probe(format, bytes.value().span());
    if (!size) return size.error();
    return image::decode(format, bytes.value().span(), request_for(size.value()));
}

image::Result<image::Decoded> load_image_from_path(const std::string& path,
                                                   const image::DecodeRequest& request) {
    auto file = PictureFile::open(path);
    if (!file) return file.error();
    return load_image(file.value(), request);
}

image::Result<image::ImageSize> load_image_size(const PictureFile& file) {
    if (!file.format()) return no_format();
    const image::Format format = *file.format();
    if (image::reads_in_pieces(format)) return image::probe(format, file);
    // A WebP's orientation often comes after the pixels: read just the parts that say where.
    if (format == image::Format::WebP) {
        auto sparse = read_webp_header_bytes(file);
        if (!sparse) return sparse.error();
        return image::probe(format, sparse.value().span());
    }
    const size_t file_size = static_cast<size_t>(file.identity().size);
    FileBytes prefix;
    for (size_t wanted = kFirstHeaderRead;; wanted *= kHeaderReadGrowth) {
        wanted = std::min(wanted, file_size);
        // Only the part not read yet.
        auto more = file.read_part(prefix.size, wanted - prefix.size);
        if (!more) return more.error();
        FileBytes grown{std::make_unique_for_overwrite<uint8_t[]>(prefix.size + more.value().size),
                        prefix.size + more.value().size};
        std::copy_n(prefix.data.get(), prefix.size, grown.data.get());
        std::copy_n(more.value().data.get(), more.value().size, grown.data.get() + prefix.size);
        prefix = std::move(grown);
        auto size = image::probe(format, prefix.span());
        // A probe that fails on a prefix may need more of the file; on all of it, it is final.
        if (size || prefix.size < wanted || wanted == file_size) return size;
    }
}

image::Result<image::ImageSize> load_image_size_from_path(const std::string& path) {
    auto file = PictureFile::open(path);
    if (!file) return file.error();
    return load_image_size(file.value());
}

}  // namespace zintara
