#pragma once
// What the window shell hands the application every frame besides the toolkit's own context.

#include <imgui.h>

#include <limits>

#include "ui/busy.h"
#include "ui/focus_order.h"
#include "ui/frame_recorder.h"
#include "ui/glyph_set.h"
#include "ui/texture_registry.h"

namespace zintara {
class PreviewCache;
}
namespace zintara::background {
class WorkRoom;
}

namespace zintara::ui {

struct UiContext {
    TextureRegistry& textures;
    GlyphSet& glyphs;                   // characters the font atlas must hold
    ImFont* monospace = nullptr;        // null: the body font stands in
    float display_scale = 1.0f;         // pixels per point
    FrameRecorder* recorder = nullptr;  // tests only: headless, or the window's widget log
    FocusOrder* focus = nullptr;        // null: no Tab order, keys press nothing
    BusyIndicator* busy = nullptr;      // null: long work shows no wait pointer
    // When the pointer's last press reached the program, in toolkit time: earlier than the
    // toolkit dates it when it waited while frames were blocked. Infinity: as the toolkit dates it.
    double press_arrived = std::numeric_limits<double>::infinity();
    PreviewCache* previews = nullptr;  // pictures kept across frames; null: none kept
    // Where long work runs off the window's thread; lives as long as the window. Null: work
    // runs inline, on the window's thread, as tests that want no threads ask.
    background::WorkRoom* room = nullptr;
};

}  // namespace zintara::ui
