// A list so long that single-precision positions near its end fall on a grid of several points:
// the rows there still sit exactly one row apart, the keys move them by whole rows, and a click
// removes the row under it.

#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "match_list/list_fixture.h"

namespace zintara {
namespace {

using testing::exists_no_follow;
using LongList = testing::ListUi<640, 480>;

// A million rows of some 58 points: about 58 million points, where a float holds every 4th.
constexpr size_t kRows = 1'000'000;

// Each laid-out row's name and the top of its "A:" label on screen.
std::map<std::string, float> row_tops(const testing::HeadlessUi& ui) {
    std::map<std::string, float> tops;
    const auto& widgets = ui.last().widgets;
    for (size_t i = 1; i < widgets.size(); ++i) {
        if (widgets[i].text == "A:" && !widgets[i].in_tooltip) {
            tops[ui.row_name_at(i)] = widgets[i].min.y;
        }
    }
    return tops;
}

// The gaps between rows laid out one after another, in list order.
std::vector<float> gaps(const std::map<std::string, float>& tops) {
    std::vector<float> out;
    for (auto it = tops.begin(); it != tops.end() && std::next(it) != tops.end(); ++it) {
        out.push_back(std::next(it)->second - it->second);
    }
    return out;
}

TEST_F(LongList, RowsNearTheEndOfAMillionStayOneRowApartAndAClickRemovesTheRowUnderIt) {
    // A pitch off the float grid there (as the window's own font gives), so rounding shows.
    ImGui::GetStyle().FramePadding.y += 0.5f;
    // Real copies at the end of the list, to be removed; the rest of the million only listed.
    search_shared({"zz1.png", "zz2.png", "zz3.png"});
    ui.finish_background_work(app);
    // The row pitch, measured where positions are exact.
    const auto short_gaps = gaps(row_tops(ui));
    ASSERT_EQ(short_gaps.size(), 2u);
    const float pitch = short_gaps[0];
    ASSERT_NE(std::fmod(pitch, 4.0f), 0.0f) << pitch;

    std::vector<File> files(kRows - app.files.size());
    char name[32];
    for (size_t i = 0; i < files.size(); ++i) {
        std::snprintf(name, sizeof name, "p%07zu.png", i);
        files[i].name = name;
    }
    files.insert(files.end(), app.files.begin(), app.files.end());
    number_pairs(files);
    app.comparison.clear();
    app.files = std::move(files);
    // The names' column is measured anew, as after a search (all in one frame here), so no
    // name is shortened.
    app.list_columns = ColumnCache(MeasureBudget{256, std::chrono::seconds(60)});
    ui.frame(app);
    ASSERT_FALSE(app.list_columns.measuring());

    struct Step {
        ImGuiKey key;
        float rows_moved;  // how far every row moves down the screen, in rows
    };
    const Step steps[] = {{ImGuiKey_End, 0.0f},     {ImGuiKey_UpArrow, 1.0f},
                          {ImGuiKey_UpArrow, 1.0f}, {ImGuiKey_DownArrow, -1.0f},
                          {ImGuiKey_End, -1.0f},    {ImGuiKey_PageUp, 0.0f}};
    std::map<std::string, float> before;
    for (size_t n = 0; n < std::size(steps); ++n) {
        const Step& step = steps[n];
        ui.press_key(app, step.key);
        const auto tops = row_tops(ui);
        ASSERT_GE(tops.size(), 3u) << "step " << n;
        for (const float gap : gaps(tops)) EXPECT_EQ(gap, pitch) << "step " << n;
        if (step.rows_moved != 0.0f) {
            for (const auto& [row, top] : tops) {
                if (before.count(row) != 0) {
                    EXPECT_EQ(top - before.at(row), step.rows_moved * pitch) << row;
                }
            }
        }
        before = tops;
    }

    // Back at the end, the last three rows are the real copies; the middle one is clicked.
    ui.press_key(app, ImGuiKey_End);
    const auto tops = row_tops(ui);
    ASSERT_EQ(tops.count("zz2.png"), 1u);
    EXPECT_EQ(tops.at("zz3.png") - tops.at("zz2.png"), pitch);
    const auto button = ui.find("Remove from A", ui.row_names().size() - 2);
    ASSERT_TRUE(button);
    ASSERT_EQ(button->row, static_cast<int>(kRows) - 2);
    ASSERT_TRUE(ui.click(app, "Remove from A", ui.row_names().size() - 2));
    ui.frame(app);
    EXPECT_FALSE(exists_no_follow(a.path() / "zz2.png"));
    EXPECT_TRUE(exists_no_follow(a.path() / "zz1.png"));
    EXPECT_TRUE(exists_no_follow(a.path() / "zz3.png"));
    ASSERT_EQ(app.files.size(), kRows - 1);
    EXPECT_EQ(app.files[kRows - 3].name, "zz1.png");
    EXPECT_EQ(app.files[kRows - 2].name, "zz3.png");
}

}  // namespace
}  // namespace zintara
