#pragma once
// The DPI an X11 desktop asks applications to use.

#include <optional>

namespace zintara::shell {

// The DPI of the default display: the Xft.dpi resource when set (what desktop settings write),
// otherwise the screen's size in pixels over its size in millimetres. Nothing without X.
std::optional<float> x11_desktop_dpi();

}  // namespace zintara::shell
