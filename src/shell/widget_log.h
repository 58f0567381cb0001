#pragma once
// For end-to-end tests, which cannot read text off the screen: when the environment variable
// ZINTARA_WIDGET_LOG names a file, the window writes there, each time it paints a frame, the
// widgets that frame laid out, so a test reads what the window shows now. Unset, nothing is
// recorded.
//
// One line per widget, fields separated by tabs: kind (label, mono, button, image,
// separator), the rectangle in window pixels (left, top, right, bottom), 1 inside a tooltip
// else 0, and the text with backslash, tab and newline written as \\, \t and \n. The file is
// replaced whole (written beside it, then renamed), so a reader never sees half a frame.

#include <optional>
#include <string>

#include "ui/frame_recorder.h"

namespace zintara::shell {

class WidgetLog {
  public:
    // A log to the file the environment names, or none.
    static std::optional<WidgetLog> from_environment();
    explicit WidgetLog(std::string path) : path_(std::move(path)) {}

    // Where the frame about to be laid out records its widgets (emptied first).
    ui::FrameRecorder* start_frame();
    // The recorded frame was painted: its widgets go to the file. `pixels_per_point` turns the
    // toolkit's points into the window's pixels. Failures are said once on standard error.
    void painted(float pixels_per_point);

    // One widget as a line of the file, without its newline.
    static std::string line(const ui::RecordedWidget& widget, float pixels_per_point);

  private:
    std::string path_;
    ui::FrameRecorder recorder_;
    bool failed_ = false;
};

}  // namespace zintara::shell
