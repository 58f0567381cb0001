#pragma once
// Shortening a text to a width by cutting out its middle, so both of its ends stay readable.

#include <functional>
#include <string>
#include <string_view>

namespace zintara::ui {

inline constexpr std::string_view kEllipsis = "\xe2\x80\xa6";  // "…"

using TextWidth = std::function<float(std::string_view)>;

// `text` unchanged when it fits in `max_width`; otherwise its start, "…" and its end, cut
// between characters. `head_share` (0..1) is the part of the room given to the start; room the
// start does not use goes to the end and back. At least "…" is returned.
std::string elide_middle(std::string_view text, float max_width, float head_share,
                         const TextWidth& width);

// A folder path: as many whole last folder names as fit (or the end of the last one), then
// the start of the path in the room left.
std::string elide_path(std::string_view path, float max_width, const TextWidth& width);

}  // namespace zintara::ui
