#pragma once
// A sign of life for work that blocks the GUI thread (a search, the first decode of a large
// picture): the window cannot redraw meanwhile, so only the pointer can tell.

namespace zintara::ui {

class BusyIndicator {
  public:
    virtual ~BusyIndicator() = default;
    // Shows the wait pointer; it is on screen when this returns, before the work starts.
    virtual void begin() = 0;
    // Back to the pointer the window had before.
    virtual void end() = 0;
};

// Shows `indicator` (may be null: nothing to show) while the scope lasts.
class BusyScope {
  public:
    explicit BusyScope(BusyIndicator* indicator) : indicator_(indicator) {
        if (indicator_ != nullptr) indicator_->begin();
    }
    ~BusyScope() {
        if (indicator_ != nullptr) indicator_->end();
    }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

  private:
    BusyIndicator* indicator_;
};

}  // namespace zintara::ui
