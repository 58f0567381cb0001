// Names with control or only blank characters: drawn on one line at the usual row pitch, with
// their bytes in the tooltip; removing one still goes by its stored bytes.

#include <algorithm>
#include <string>
#include <vector>

#include "match_list/list_fixture.h"
#include "ui/utf8.h"

namespace zintara {
namespace {

using testing::exists_no_follow;
using OneLineNames = testing::ListUi<800, 600>;

TEST_F(OneLineNames, ANameWithANewlineTakesOneLineAndTheUsualRowPitch) {
    // In byte order, as the list shows them.
    const std::vector<std::string> names = {"  ", "a\nb\nc.png", "plain.png", "plain2.png",
                                            "tab\there"};
    search_shared(names);
    ASSERT_EQ(app.files.size(), names.size());

    std::vector<float> row_tops;
    const float line = ImGui::GetTextLineHeight();
    for (const auto& name : names) {
        const auto label = ui.find(ui::display_text(name));
        ASSERT_TRUE(label) << ui::display_text(name);
        EXPECT_FLOAT_EQ(label->max.y - label->min.y, line) << ui::display_text(name);
        row_tops.push_back(label->min.y);
    }
    // Every row as far below the one above as between the two plain names.
    const float pitch = row_tops[3] - row_tops[2];
    EXPECT_GE(pitch, 2.0f * line);
    for (size_t i = 1; i < row_tops.size(); ++i) {
        EXPECT_FLOAT_EQ(row_tops[i] - row_tops[i - 1], pitch) << names[i];
    }
    EXPECT_TRUE(ui.find("\xE2\x90\xA3\xE2\x90\xA3"));  // ␣␣
    EXPECT_TRUE(
        ui.find("a\xE2\x90\x8A"
                "b\xE2\x90\x8A"
                "c.png"));  // a␊b␊c.png

    // The blank name's tooltip tells its bytes.
    const auto blank = ui.find("\xE2\x90\xA3\xE2\x90\xA3");
    ui.move_pointer(ImVec2(blank->min.x + 2.0f, blank->min.y + 2.0f));
    ui.frame(app);
    ui.frame(app);
    const auto tips = ui.tooltip_texts();
    EXPECT_NE(std::find(tips.begin(), tips.end(), "Bytes: \\x20\\x20"), tips.end());

    // Removing goes by the stored name.
    ui.move_pointer(ImVec2(kWidth - 2.0f, 2.0f));
    ui.frame(app);
    ASSERT_TRUE(ui.click(app, "Remove from B", 1));
    EXPECT_FALSE(exists_no_follow(b / "a\nb\nc.png"));
    EXPECT_TRUE(exists_no_follow(a / "a\nb\nc.png"));
    EXPECT_TRUE(exists_no_follow(b / "  "));
}

}  // namespace
}  // namespace zintara
