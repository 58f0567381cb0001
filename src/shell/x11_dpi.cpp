/*
 * Looks for a DPI in two places over one short-lived X connection: first the text of the resource
 * database, then the screen's physical size. Each lookup returns an empty optional when it finds
 * nothing usable, which lets the next one take over.
 */
#include "shell/x11_dpi.h"

#include <X11/Xlib.h>
#include <X11/Xresource.h>

#include <cstdlib>
#include <cstring>

namespace zintara::shell {

namespace {

std::optional<float> xft_dpi(Display* display) {
    std::optional<float> dpi;
    if (const char* resources = XResourceManagerString(display)) {
        XrmInitialize();
        XrmDatabase database = XrmGetStringDatabase(resources);
        char* type = nullptr;
        XrmValue value{};
        if (database != nullptr &&
            XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &type, &value) == True &&
            value.addr != nullptr && type != nullptr && std::strcmp(type, "String") == 0) {
            // Parsed before the database is destroyed, since the value points into its memory.
            // Text that is no number gives 0 and is dropped below.
            const float parsed = std::strtof(value.addr, nullptr);
            if (parsed > 0.0f) dpi = parsed;
        }
        if (database != nullptr) XrmDestroyDatabase(database);
    }
    return dpi;
}

std::optional<float> screen_dpi(Display* display) {
    const int screen = DefaultScreen(display);
    const int millimetres = DisplayWidthMM(display, screen);
    if (millimetres <= 0) return std::nullopt;
    // Pixels per inch: 1920 pixels across 508 mm give 96.
    return static_cast<float>(DisplayWidth(display, screen)) * 25.4f /
           static_cast<float>(millimetres);
}

}  // namespace

std::optional<float> x11_desktop_dpi() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return std::nullopt;
    std::optional<float> dpi = xft_dpi(display);
    if (!dpi) dpi = screen_dpi(display);
    XCloseDisplay(display);
    return dpi;
}

}  // namespace zintara::shell
