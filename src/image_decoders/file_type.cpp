/*
 * Finds a path's format by cutting out the extension of its last component, folding it to lower
 * case and searching a fixed table, without looking at the file itself.
 */
#include "image_decoders/file_type.h"

#include <array>
#include <string>
#include <utility>

namespace zintara::image {
namespace {

// Keys must be lower case and without the dot, since only the path's side is folded before the
// comparison. Several extensions may share one format.
constexpr std::array<std::pair<std::string_view, Format>, 20> kExtensions{{
    {"png", Format::Png},           {"jpg", Format::Jpeg},    {"jpeg", Format::Jpeg},
    {"gif", Format::Gif},           {"webp", Format::WebP},   {"pbm", Format::Pnm},
    {"pam", Format::Pnm},           {"ppm", Format::Pnm},     {"pgm", Format::Pnm},
    {"tif", Format::Tiff},          {"tiff", Format::Tiff},   {"tga", Format::Tga},
    {"dds", Format::Dds},           {"bmp", Format::Bmp},     {"ico", Format::Ico},
    {"hdr", Format::Hdr},           {"exr", Format::OpenExr}, {"ff", Format::Farbfeld},
    {"farbfeld", Format::Farbfeld}, {"avif", Format::Avif},
}};

// Folds A-Z only: other bytes (including UTF-8) are compared as they are.
std::string ascii_lower(std::string_view text) {
    std::string folded(text);
    for (char& c : folded) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return folded;
}

}  // namespace

std::optional<Format> format_from_path(std::string_view path) {
    const size_t slash = path.rfind('/');
    // Cutting the directories off first keeps their dots out of the search: "v1.png/photo" has no
    // extension.
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return std::nullopt;
    // Only the last dot counts, so "a.png.TIF" gives "tif". A name ending in a dot gives an empty
    // extension, which equals no key.
    const std::string extension = ascii_lower(name.substr(dot + 1));
    for (const auto& [known, format] : kExtensions) {
        if (extension == known) return format;
    }
    return std::nullopt;
}

}  // namespace zintara::image
