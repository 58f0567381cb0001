#pragma once
// Which picture format a file holds, judged by its file-name extension only.

#include <optional>
#include <string_view>

namespace zintara::image {

enum class Format {
    Png,
    Jpeg,
    Gif,
    WebP,
    Pnm,
    Tiff,
    Tga,
    Dds,
    Bmp,
    Ico,
    Hdr,
    OpenExr,
    Farbfeld,
    Avif,
};

// The extension is the text after the last '.' of the last path component. A name with no
// '.', or whose only '.' is its first character (".png"), has none. Only ASCII letters are
// folded to lower case; anything not in the table gives nullopt.
std::optional<Format> format_from_path(std::string_view path);

}  // namespace zintara::image
