/*
 * Turns the widgets recorded for a frame into lines of text and replaces the log file with them.
 * start_frame() empties the object's one recorder and lends it out; painted() reads the same
 * recorder, so it must follow the layout and come before the next start_frame(). A frame that is
 * laid out but not painted leaves the file as it was.
 */
#include "shell/widget_log.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace zintara::shell {

namespace {

const char* kind_name(ui::WidgetKind kind) {
    switch (kind) {
        case ui::WidgetKind::Label:
            return "label";
        case ui::WidgetKind::MonoLabel:
            return "mono";
        case ui::WidgetKind::Button:
            return "button";
        case ui::WidgetKind::Image:
            return "image";
        case ui::WidgetKind::Separator:
            return "separator";
    }
    // Reached only by a value outside the cases above.
    return "unknown";
}

// The backslash is doubled so that a reader can tell a real tab from a backslash followed by a t
// in the text.
std::string escaped(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\n') {
            out += "\\n";
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

std::optional<WidgetLog> WidgetLog::from_environment() {
    const char* path = std::getenv("ZINTARA_WIDGET_LOG");
    if (path == nullptr || *path == '\0') return std::nullopt;
    return WidgetLog(path);
}

ui::FrameRecorder* WidgetLog::start_frame() {
    recorder_.clear();
    return &recorder_;
}

std::string WidgetLog::line(const ui::RecordedWidget& widget, float pixels_per_point) {
    const auto pixel = [pixels_per_point](float points) {
        // Rounds to the nearest pixel: 10.3 points at 1.5 pixels each are 15.45, written as 15.
        return std::to_string(std::lround(points * pixels_per_point));
    };
    std::string out(widget.checkable ? "checkbox" : kind_name(widget.kind));
    for (const float edge : {widget.min.x, widget.min.y, widget.max.x, widget.max.y}) {
        out.append("\t").append(pixel(edge));
    }
    out.append(widget.in_tooltip ? "\t1\t" : "\t0\t").append(escaped(widget.text));
    return out;
}

void WidgetLog::painted(float pixels_per_point) {
    std::string text;
    for (const ui::RecordedWidget& widget : recorder_.widgets) {
        text.append(line(widget, pixels_per_point)).append("\n");
    }
    const std::string partial = path_ + ".part";
    std::FILE* file = std::fopen(partial.c_str(), "wb");
    bool written = file != nullptr && std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // Buffered data may fail to reach the disk only at closing, so that result counts too; any
    // failure skips the rename and leaves the previous frame's file in place.
    if (file != nullptr && std::fclose(file) != 0) written = false;
    if (written && std::rename(partial.c_str(), path_.c_str()) == 0) return;
    if (!failed_)
        std::fprintf(stderr, "zintara: widget log %s: %s\n", path_.c_str(), std::strerror(errno));
    // Never reset, so later failures stay silent even after a frame that was written.
    failed_ = true;
}

}  // namespace zintara::shell
