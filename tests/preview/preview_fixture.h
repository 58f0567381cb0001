#pragma once
// The real app, run headless, with folders A and B searched: hover a name and look at what
// its tooltip showed and uploaded.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/my_app.h"
#include "support/headless_ui.h"
#include "support/scripted_chooser.h"
#include "support/temp_folder.h"

namespace zintara::testing {

class PreviewFixture : public ::testing::Test {
  protected:
    using Texts = std::vector<std::string>;

    void search() {
        script->answers = {a.str(), b.str()};
        ui.frame(app);
        ASSERT_TRUE(ui.click(app, "Open folder A"));
        ASSERT_TRUE(ui.click(app, "Open folder B"));
        ASSERT_TRUE(ui.click(app, "Find matching files"));
        ui.finish_background_work(app);  // with a room, the search runs there
    }
    // Takes the pointer off every name, then rests it on this one until the tooltip shows;
    // returns the textures registered by the frame that measured the tooltip without showing
    // it.
    size_t hover(const std::string& name) {
        ui.move_pointer(ImVec2(-1, -1));
        ui.frame(app);
        const auto label = ui.find(name);
        EXPECT_TRUE(label) << name;
        if (!label) return 0;
        const size_t before = ui.textures.registered_total();
        ui.move_pointer(ImVec2(label->min.x + 2, label->min.y + 2));
        ui.frame(app);
        const size_t measuring = ui.textures.registered_total() - before;
        ui.frame(app);
        return measuring;
    }
    std::vector<ImVec2> image_sizes() const {
        std::vector<ImVec2> sizes;
        for (const auto& widget : ui.last().widgets) {
            if (widget.kind == ui::WidgetKind::Image) {
                sizes.push_back(ImVec2(widget.max.x - widget.min.x, widget.max.y - widget.min.y));
            }
        }
        return sizes;
    }
    // The first pixel of each picture uploaded by the last frame, as 0xRRGGBB.
    std::vector<uint32_t> first_pixels() const {
        std::vector<uint32_t> colours;
        for (const auto& image : ui.textures.last_frame_images()) {
            const auto& p = image.pixels;
            colours.push_back(p.size() < 3 ? 0xFFFFFFFFu : (p[0] << 16) | (p[1] << 8) | p[2]);
        }
        return colours;
    }
    uint64_t decodes() const { return app.previews.decodes(); }

    std::shared_ptr<ChooserScript> script = std::make_shared<ChooserScript>();
    MyApp app{scripted_chooser(script)};
    HeadlessUi ui;
    TempFolder a;
    TempFolder b;
};

}  // namespace zintara::testing
