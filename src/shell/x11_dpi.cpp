#include "shell/x11_dpi.h"

#include <X11/Xlib.h>
#include <X11/Xresource.h>

#include <cstdlib>
#include <cstring>

namespace zintara::shell {

std::optional<float> x11_xft_dpi() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return std::nullopt;
    std::optional<float> dpi;
    if (const char* resources = XResourceManagerString(display)) {
        XrmInitialize();
        XrmDatabase database = XrmGetStringDatabase(resources);
        char* type = nullptr;
        XrmValue value{};
        if (database != nullptr &&
            XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &type, &value) == True &&
            value.addr != nullptr && type != nullptr && std::strcmp(type, "String") == 0) {
            const float parsed = std::strtof(value.addr, nullptr);
            if (parsed > 0.0f) dpi = parsed;
        }
        if (database != nullptr) XrmDestroyDatabase(database);
    }
    XCloseDisplay(display);
    return dpi;
}

}  // namespace zintara::shell
