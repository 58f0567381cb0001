#pragma once
// A log of the widgets a frame laid out, with their texts and rectangles. Only tests install
// one; it lets them read what the window shows and aim simulated clicks at a widget.

#include <imgui.h>

#include <string>
#include <vector>

namespace zintara::ui {

enum class WidgetKind { Label, MonoLabel, Button, Image, Separator };

struct RecordedWidget {
    WidgetKind kind;
    std::string text;  // caption or label text; for an image, "image"
    ImVec2 min;        // screen rectangle, in points
    ImVec2 max;
    bool in_tooltip = false;
    ImGuiID id = 0;  // the toolkit's identity, for widgets that have one (buttons)
};

struct FrameRecorder {
    std::vector<RecordedWidget> widgets;
};

}  // namespace zintara::ui
