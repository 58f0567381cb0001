#pragma once
// Runs an application's frame without the widget log that the headless driver installs, so a
// timed frame does only the work the real window does.

#include "shell/app_interface.h"

namespace zintara::bench {

class QuietApp : public shell::App {
  public:
    explicit QuietApp(shell::App& app) : app_(app) {}
    void update(ui::UiContext& context, shell::Frame& frame) override {
        ui::UiContext quiet = context;
        quiet.recorder = nullptr;
        app_.update(quiet, frame);
    }

  private:
    shell::App& app_;
};

}  // namespace zintara::bench
