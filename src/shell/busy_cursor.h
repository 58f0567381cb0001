#pragma once
// The system's wait pointer over the window while work blocks the GUI thread.

#include <SDL.h>

#include "ui/busy.h"

namespace zintara::shell {

class BusyCursor final : public ui::BusyIndicator {
  public:
    explicit BusyCursor(SDL_Window* window) : window_(window) {}
    ~BusyCursor() override;
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

    // Nested calls keep the wait pointer until the outermost end().
    void begin() override;
    void end() override;

  private:
    // Nothing is drawn until the work is done, so the change must reach the display now.
    void flush() const;

    SDL_Window* window_;
    SDL_Cursor* wait_ = nullptr;  // made on first use
    SDL_Cursor* before_ = nullptr;
    int depth_ = 0;
};

}  // namespace zintara::shell
