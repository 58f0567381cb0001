// The list's column widths when they are measured a few pairs a frame, as a long list is: the
// name column ends up as wide as the widest name drawn, after a removal and a new search, for
// names with characters beyond U+FFFF too.

#include <chrono>
#include <string>
#include <vector>

#include "match_list/list_fixture.h"

namespace zintara {
namespace {

// Wide enough that the verdict column leaves the longest names of these tests whole, high
// enough for every row.
using WideWindow = testing::ListUi<1024, 768>;

struct RemovalCase {
    const char* what;
    std::string widest;  // removed
    std::string next;    // the widest left
};

// The toolkit rounds a label's drawn width up to whole points; a glyph is several points wide.
constexpr float kRounding = 1.0f;

class ColumnsOverFrames : public WideWindow {
  protected:
    void SetUp() override {
        // Two pairs a frame: a list of a dozen takes several frames to measure.
        app.list_columns = ColumnCache(MeasureBudget{2, std::chrono::microseconds(0)});
    }
    // Frames until the pass ends; how many it took.
    int settle() {
        int frames = 0;
        while (app.list_columns.measuring() && frames < 100) {
            ui.frame(app);
            ++frames;
        }
        return frames;
    }
    float label_width(const std::string& name) const {
        const auto label = ui.find(name);
        EXPECT_TRUE(label) << name;
        return label ? label->max.x - label->min.x : 0.0f;
    }
    float side_x() const { return ui.find("A:")->min.x; }
    // The row of `name` in the last frame, for its buttons.
    size_t row_of_name(const std::string& name) const {
        const std::vector<std::string> rows = ui.row_names();
        for (size_t i = 0; i < rows.size(); ++i) {
            if (rows[i] == name) return i;
        }
        ADD_FAILURE() << name << " is not in view";
        return 0;
    }
    // Names of one width, short enough that the widest of the tests are never cut.
    static std::vector<std::string> filler() {
        std::vector<std::string> names;
        for (int i = 10; i < 18; ++i) {
            // Appended rather than "n" + ...: GCC 12's -Wrestrict misreads that at -O3.
            std::string name = "n";
            name += std::to_string(i);
            name += ".png";
            names.push_back(std::move(name));
        }
        return names;
    }
};

class WidestRemoved : public ColumnsOverFrames,
                      public ::testing::WithParamInterface<RemovalCase> {};

INSTANTIATE_TEST_SUITE_P(
    Names, WidestRemoved,
    ::testing::Values(RemovalCase{"plain", "a-name-long-enough-to-be-the-widest.png",
                                  "b-second-widest.png"},
                      // Four bytes each but one glyph: counted by bytes this would be the widest.
                      RemovalCase{"beyond_U_FFFF", "a-name-wider-than-the-other.png",
                                  "\U00020000\U00020001\U00020002\U00020003\U00020004.png"}),
    [](const ::testing::TestParamInfo<RemovalCase>& named) { return named.param.what; });

TEST_P(WidestRemoved, TheColumnEndsAsWideAsTheNextWidestName) {
    const RemovalCase& c = GetParam();
    std::vector<std::string> names = filler();
    names.push_back(c.widest);
    names.push_back(c.next);
    search_shared(names);
    EXPECT_GT(settle(), 1);
    // The verdict, side lines and the rest start this far from the widest name's end.
    const float wide = side_x();
    const float after_name = wide - label_width(c.widest);
    ASSERT_LT(label_width(c.next), label_width(c.widest));

    ASSERT_TRUE(ui.click(app, "Remove from A", row_of_name(c.widest)));
    ui.frame(app);
    ASSERT_FALSE(ui.find(c.widest));
    // While the list is measured again, the columns stay where they were.
    ASSERT_TRUE(app.list_columns.measuring());
    EXPECT_FLOAT_EQ(side_x(), wide);
    settle();
    ui.frame(app);
    EXPECT_NEAR(side_x(), after_name + label_width(c.next), kRounding);
}

TEST_F(ColumnsOverFrames, ANewSearchWithAWiderNameWidensTheColumn) {
    std::vector<std::string> names = filler();
    names.push_back("m-medium-name.png");
    search_shared(names);
    settle();
    const float after_name = side_x() - label_width("m-medium-name.png");

    const std::string wider = "z-a-new-name-wider-than-every-other.png";
    a.write(wider, 10);
    b.write(wider, 10);
    ASSERT_TRUE(ui.click(app, "Find matching files"));
    ui.frame(app);
    EXPECT_GT(settle(), 1);
    ui.frame(app);
    ui.scroll(-20.0f);  // the new name sorts last
    ui.frame(app);
    ui.frame(app);
    EXPECT_NEAR(side_x(), after_name + label_width(wider), kRounding);
}

}  // namespace
}  // namespace zintara
