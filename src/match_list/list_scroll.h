#pragma once
// The list's scroll position, kept in double precision. The toolkit keeps its own in float,
// which past 16 million points (a list of some 300,000 rows) holds only every second, fourth or
// eighth point: rows placed from it would fall on that grid. The list places its rows from this
// position instead, so they stay exactly one row apart at any length.

namespace zintara {

class ListScroll {
  public:
    // The position to lay this frame out from, given the toolkit's. The toolkit's own when it
    // moved elsewhere (the wheel, the scroll bar, a focused row brought into view, a list that
    // got shorter), the exact one last asked for while the toolkit holds the float nearest it.
    double settle(float toolkit_top);
    // Scrolls to `top`, from the next frame on, and tells the toolkit so its scroll bar agrees.
    void scroll_to(double top);

  private:
    double top_ = 0.0;
};

}  // namespace zintara
