#include "shell/key_snoop.h"

namespace zintara::shell {

bool KeySnoop::passes(const SDL_Event& event) {
    switch (event.type) {
        case SDL_SYSWMEVENT: {
            // Other raw events (a destroyed window, say) are the window's own business.
            const auto key = raw_key_(event);
            if (!key) return true;
            dropping_ = consumed_(*key);
            return false;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP:
        case SDL_TEXTINPUT:
        case SDL_TEXTEDITING:
            return !dropping_;
        default:
            return true;
    }
}

}  // namespace zintara::shell
