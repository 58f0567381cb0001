#pragma once
// The real application at a given window size, with two temporary folders chosen and searched.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/my_app.h"
#include "support/headless_ui.h"
#include "support/scripted_chooser.h"
#include "support/temp_folder.h"

namespace zintara::testing {

template <int Width, int Height>
class ListUi : public ::testing::Test {
  protected:
    static constexpr float kWidth = Width;
    static constexpr float kHeight = Height;

    void choose(const char* button, const std::string& folder) {
        script->answers.push_back(folder);
        ui.frame(app);
        ASSERT_TRUE(ui.click(app, button));
    }
    // Every name in both folders, sizes in KiB from the tables given (or 2 and 0); then search.
    void search_shared(const std::vector<std::string>& names, std::vector<size_t> kib_a = {}) {
        for (size_t i = 0; i < names.size(); ++i) {
            a.write(names[i], i < kib_a.size() ? kib_a[i] * 1024 : 2048);
            b.write(names[i], 100);
        }
        choose("Open folder A", a.str());
        choose("Open folder B", b.str());
        ASSERT_TRUE(ui.click(app, "Find matching files"));
        ui.frame(app);
    }
    // The index in the last frame's log of the name label of the row `widget_index` is in.
    std::string row_of(size_t widget_index) const {
        const auto& widgets = ui.last().widgets;
        for (size_t j = widget_index; j-- > 0;) {
            if (widgets[j + 1].text == "A:" && !widgets[j].in_tooltip) return ui.row_name_at(j + 1);
        }
        return "";
    }
    // "caption" for a panel button, "caption @ row name" for a row's, "Name @ row name" for a
    // row's name.
    std::string describe(const ui::RecordedWidget& button) const {
        if (button.activatable) return "Name @ " + button.text;
        const auto& widgets = ui.last().widgets;
        for (size_t i = 0; i < widgets.size(); ++i) {
            if (widgets[i].id != button.id || widgets[i].kind != ui::WidgetKind::Button) continue;
            const std::string row = row_of(i);
            return row.empty() ? button.text : button.text + " @ " + row;
        }
        return "?";
    }
    std::string focused() const {
        const auto widget = ui.focused();
        return widget ? describe(*widget) : "(none)";
    }

    std::shared_ptr<ChooserScript> script = std::make_shared<ChooserScript>();
    MyApp app{scripted_chooser(script)};
    HeadlessUi ui{ImVec2(kWidth, kHeight)};
    TempFolder a;
    TempFolder b;
};

}  // namespace zintara::testing
