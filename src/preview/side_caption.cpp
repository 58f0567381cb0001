/*
 * Joins up to two independent parts, the picture's size and the file's, into one line of text.
 */
#include "preview/side_caption.h"

#include "ui/amounts.h"

namespace zintara {

std::string side_caption(const image::ImageSize& size, std::optional<int64_t> bytes) {
    std::string caption;
    if (size.width != 0 && size.height != 0) {
        caption = std::to_string(size.width);
        caption += " \u00d7 ";
        caption += std::to_string(size.height);
        caption += " pixels";
    }
    // A negative count is left out like a missing one, so the unsigned cast never wraps.
    if (bytes && *bytes >= 0) {
        if (!caption.empty()) caption += ", ";
        const auto count = static_cast<uint64_t>(*bytes);
        caption += ui::with_thousands(count);
        caption += count == 1 ? " byte" : " bytes";
    }
    return caption;
}

}  // namespace zintara
