#pragma once
// The DPI an X11 desktop asks applications to use.

#include <optional>

namespace zintara::shell {

// The Xft.dpi resource of the default display (what desktop settings write), if set.
std::optional<float> x11_xft_dpi();

}  // namespace zintara::shell
