#pragma once
// An SDL window with an OpenGL 3.2 core context, sized in points for the desktop's scale.

#include <SDL.h>

#include <memory>
#include <string>

#include "shell/display_scale.h"

namespace zintara::shell {

class GlWindow {
  public:
    // Null after printing SDL's reason on stderr. Needs SDL's video subsystem initialised.
    static std::unique_ptr<GlWindow> open(const std::string& title, float width_points,
                                          float height_points);
    ~GlWindow();
    GlWindow(const GlWindow&) = delete;
    GlWindow& operator=(const GlWindow&) = delete;

    SDL_Window* window() const { return window_; }
    SDL_GLContext context() const { return context_; }
    // Window (and pointer) coordinates per point: the DPI scale on X11, 1 on Wayland.
    float window_units_per_point() const { return units_per_point_; }
    WindowMetrics metrics() const;

  private:
    GlWindow(SDL_Window* window, SDL_GLContext context, float units_per_point);
    SDL_Window* window_;
    SDL_GLContext context_;
    float units_per_point_;
};

}  // namespace zintara::shell
