#include "shell/gl_window.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "shell/x11_dpi.h"

namespace zintara::shell {

namespace {

void report(const char* what) { std::fprintf(stderr, "zintara: %s: %s\n", what, SDL_GetError()); }

// On X11 windows are sized in pixels and the desktop's DPI says how many make a point.
// Wayland (and other systems with HiDPI support in SDL) size windows in points already.
float units_per_point_for_driver() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || std::strcmp(driver, "x11") != 0) return 1.0f;
    // SDL's own DPI query fails on servers without RandR outputs (Xvfb), so ask X directly.
    const auto dpi = x11_desktop_dpi();
    return dpi ? scale_from_dpi(*dpi) : 1.0f;
}

bool set_gl_attributes() {
    return SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3) == 0 &&
           SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 2) == 0 &&
           SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE) == 0 &&
           SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG) == 0 &&
           SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1) == 0;
}

}  // namespace

std::unique_ptr<GlWindow> GlWindow::open(const std::string& title, float width_points,
                                         float height_points) {
    if (!set_gl_attributes()) {
        report("cannot request an OpenGL 3.2 core context");
        return nullptr;
    }
    const float units = units_per_point_for_driver();
    const int width = static_cast<int>(std::lround(width_points * units));
    const int height = static_cast<int>(std::lround(height_points * units));
    const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    SDL_Window* window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED,
                                          SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (window == nullptr) {
        report("cannot create the window");
        return nullptr;
    }
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (context == nullptr) {
        report("cannot create an OpenGL 3.2 core context");
        SDL_DestroyWindow(window);
        return nullptr;
    }
    if (SDL_GL_MakeCurrent(window, context) != 0) {
        report("cannot make the OpenGL context current");
        SDL_GL_DeleteContext(context);
        SDL_DestroyWindow(window);
        return nullptr;
    }
    // Without vsync frames are still only drawn on input: a refusal is neither a failure nor
    // worth a line on standard error, which carries only what the user should know.
    SDL_GL_SetSwapInterval(1);
    return std::unique_ptr<GlWindow>(new GlWindow(window, context, units));
}

GlWindow::GlWindow(SDL_Window* window, SDL_GLContext context, float units_per_point)
    : window_(window), context_(context), units_per_point_(units_per_point) {}

GlWindow::~GlWindow() {
    SDL_GL_DeleteContext(context_);
    SDL_DestroyWindow(window_);
}

WindowMetrics GlWindow::metrics() const {
    int width = 0;
    int height = 0;
    int drawable_width = 0;
    int drawable_height = 0;
    SDL_GetWindowSize(window_, &width, &height);
    SDL_GL_GetDrawableSize(window_, &drawable_width, &drawable_height);
    if ((SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED) != 0) width = height = 0;
    return window_metrics(width, height, drawable_width, units_per_point_);
}

}  // namespace zintara::shell
