/*
 * Picks the probe or decoder for a format and wraps it so that callers get sizes and pixels in
 * upright axes. Each public function has a version for bytes in memory and one for a ByteSource,
 * and the two hand work to each other: formats that read in pieces end up in the source version,
 * the rest in the bytes version. Both versions test reads_in_pieces, so a call changes over at
 * most once. A decode runs through decode_upright, which calls back into the chosen decoder, has
 * the result shrunk by fit_into_box and only then turns it.
 */
#include "image_decoders/dispatch.h"

#include <cstdint>
#include <utility>

#include "image_decoders/orientation.h"
#include "image_decoders/resize.h"

namespace zintara::image {
namespace {

Error no_decoder() { return Error{ErrorKind::UnsupportedFormat, "no decoder for this format"}; }

// The switch has no default label, so a compiler that checks enum switches can point out a Format
// added without a case. The return after it serves values that match no enumerator.
Result<ImageSize> probe_as_stored(Format format, Bytes data) {
    switch (format) {
        case Format::Png:
            return probe_png(data);
        case Format::Jpeg:
            return probe_jpeg(data);
        case Format::Gif:
            return probe_gif(data);
        case Format::WebP:
            return probe_webp(data);
        case Format::Pnm:
            return probe_pnm(data);
        case Format::Tiff:
            return probe_tiff(data);
        case Format::Tga:
            return probe_tga(data);
        case Format::Dds:
            return probe_dds(data);
        case Format::Bmp:
            return probe_bmp(data);
        case Format::Ico:
            return probe_ico(data);
        case Format::Hdr:
            return probe_hdr(data);
        case Format::OpenExr:
            return probe_exr(data);
        case Format::Farbfeld:
            return probe_farbfeld(data);
        case Format::Avif:
            return no_decoder();
    }
    return no_decoder();
}

Result<Decoded> decode_as_stored(Format format, Bytes data, const DecodeRequest& request) {
    switch (format) {
        case Format::Png:
            return decode_png(data, request);
        case Format::Jpeg:
            return decode_jpeg(data, request);
        case Format::Gif:
            return decode_gif(data, request);
        case Format::WebP:
            return decode_webp(data, request);
        case Format::Pnm:
            return decode_pnm(data, request);
        case Format::Tiff:
            return decode_tiff(data, request);
        case Format::Tga:
            return decode_tga(data, request);
        case Format::Dds:
            return decode_dds(data, request);
        case Format::Bmp:
            return decode_bmp(data, request);
        case Format::Ico:
            return decode_ico(data, request);
        case Format::Hdr:
            return decode_hdr(data, request);
        case Format::OpenExr:
            return decode_exr(data, request);
        case Format::Farbfeld:
            return decode_farbfeld(data, request);
        case Format::Avif:
            return no_decoder();
    }
    return no_decoder();
}

// Formats that stream come back already inside the box; the others are shrunk here.
Result<Decoded> fit_into_box(Result<Decoded> decoded, const DecodeRequest& request) {
    // A failed decode passes through untouched, and a box of 0 by 0 means full size.
    if (!decoded || (request.target_width == 0 && request.target_height == 0)) return decoded;
    RgbaImage& rgba = decoded.value().rgba;
    // A single zero side leaves that direction free: a target of 800 by 0 becomes 800 by
    // 4294967295, so only the width limits the picture.
    const uint32_t unbounded = UINT32_MAX;
    // Only the pixels are replaced; decoded.size keeps what the decoder reported.
    rgba =
        downscale_to_fit(std::move(rgba), request.target_width ? request.target_width : unbounded,
                         request.target_height ? request.target_height : unbounded);
    return decoded;
}

// The picture is shrunk in its stored axes (the box turned with it), then turned upright.
template <typename DecodeAsStored>
Result<Decoded> decode_upright(Orientation orientation, const DecodeRequest& request,
                               const DecodeAsStored& decode_as_stored) {
    // Taken once, because the box before the decode and the reported size after it must be swapped
    // together or not at all.
    const bool swap = swaps_axes(orientation);
    // For a 300 by 200 box and an orientation that swaps axes, the decoder is asked for 200 by
    // 300. What comes back is at most 200 wide and 300 high, so once turned it fits the caller's
    // box.
    DecodeRequest stored_request = request;  // the box, in the stored picture's axes
    if (swap) std::swap(stored_request.target_width, stored_request.target_height);
    auto decoded = decode_as_stored(stored_request);
    if (!decoded) return decoded;
    Decoded& picture = decoded.value();
    // Turning comes after shrinking, so only the pixels that are kept have to be moved.
    picture.rgba = apply_orientation(std::move(picture.rgba), orientation);
    // The reported size is stored apart from the pixels and apply_orientation is not given it, so
    // it is swapped here.
    if (swap) std::swap(picture.size.width, picture.size.height);
    return decoded;
}

// A stored 4000 by 3000 picture is reported as 3000 by 4000 when its orientation swaps axes; other
// orientations and errors pass unchanged.
Result<ImageSize> upright_size(Result<ImageSize> size, Orientation orientation) {
    if (size && swaps_axes(orientation)) std::swap(size.value().width, size.value().height);
    return size;
}

}  // namespace

// Adding a format here also means changing the source versions of probe and decode, which treat
// every format that passes this test and is not PNG as TIFF.
bool reads_in_pieces(Format format) { return format == Format::Png || format == Format::Tiff; }

// Sizes and pixels as the picture is meant to be seen: turned by its EXIF orientation.
Result<ImageSize> probe(Format format, Bytes data) {
    // The temporary MemorySource lives until the whole return expression is done, so it outlasts
    // the nested call.
    if (reads_in_pieces(format)) return probe(format, MemorySource(data));
    return upright_size(probe_as_stored(format, data), read_orientation(format, data));
}

Result<Decoded> decode(Format format, Bytes data, const DecodeRequest& request) {
    if (reads_in_pieces(format)) return decode(format, MemorySource(data), request);
    // The lambda must pass on stored_request, not request, since the pixels are still in stored
    // axes at this point. Its captures by reference hold because decode_upright calls it before
    // returning.
    return decode_upright(
        read_orientation(format, data), request, [&](const DecodeRequest& stored_request) {
            return fit_into_box(decode_as_stored(format, data, stored_request), stored_request);
        });
}

Result<ImageSize> probe(Format format, const ByteSource& source) {
    if (reads_in_pieces(format)) {
        // The size and the orientation are two separate reads of the source, and C++ may evaluate
        // these arguments in either order, so neither may rely on the other having run.
        return upright_size(format == Format::Png ? probe_png(source) : probe_tiff(source),
                            read_orientation(format, source));
    }
    auto bytes = read_whole(source);
    if (!bytes) return bytes.error();
    return probe(format, bytes.value().span());
}

Result<Decoded> decode(Format format, const ByteSource& source, const DecodeRequest& request) {
    if (reads_in_pieces(format)) {
        return decode_upright(
            read_orientation(format, source), request, [&](const DecodeRequest& stored_request) {
                return fit_into_box(format == Format::Png ? decode_png(source, stored_request)
                                                          : decode_tiff(source, stored_request),
                                    stored_request);
            });
    }
    // This local owns the file's bytes while the nested decode works on a span of them, so it has
    // to stay alive until that call returns.
    auto bytes = read_whole(source);
    if (!bytes) return bytes.error();
    return decode(format, bytes.value().span(), request);
}

}  // namespace zintara::image
