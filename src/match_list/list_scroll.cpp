#include "match_list/list_scroll.h"

#include <imgui.h>

#include <cmath>
#include <limits>

namespace zintara {

double ListScroll::settle(float toolkit_top) {
    // The toolkit stores what it was asked for as the nearest float, and may round that down to
    // a whole point: anything further off is a move of its own.
    const float grid =
        std::nextafter(toolkit_top, std::numeric_limits<float>::infinity()) - toolkit_top;
    const double slack = 1.0 + 2.0 * static_cast<double>(grid);
    if (std::abs(top_ - static_cast<double>(toolkit_top)) > slack) top_ = toolkit_top;
    return top_;
}

void ListScroll::scroll_to(double top) {
    top_ = top;
    ImGui::SetScrollY(static_cast<float>(top));
}

}  // namespace zintara
