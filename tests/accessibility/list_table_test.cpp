// The list's table as assistive programs read it, built from the real application's frames:
// its rows are the pairs the toggles leave shown, in their order, each row's cells and buttons
// are that pair's, and hiding or showing pairs tells the reader that the rows changed.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "accessibility/tree.h"
#include "app/my_app.h"
#include "background/work_room.h"
#include "support/choose_and_find.h"
#include "support/headless_ui.h"
#include "support/scripted_chooser.h"
#include "support/temp_folder.h"

namespace zintara {
namespace {

using Texts = std::vector<std::string>;

class ListTableTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Set before the first frame runs, so the work started by choosing the folders already has
        // its room.
        ui.room = &room;
        a.write_text("notes.txt", "one");
        b.write_text("notes.txt", "two");
        a.write_text("same1.txt", "same bytes");
        b.write_text("same1.txt", "same bytes");
        a.write_text("same2.txt", "more of the same");
        b.write_text("same2.txt", "more of the same");
        a.write_text("video.bin", "a copy that was cut short");
        // B's 11 bytes are the beginning of A's 25, which makes the verdict "B cut short" and A's
        // size the larger one.
        b.write_text("video.bin", "a copy that");
        // B's notes were edited an hour after A's.
        const auto a_time = std::filesystem::last_write_time(a / "notes.txt");
        std::filesystem::last_write_time(b / "notes.txt", a_time + std::chrono::hours(1));
        ASSERT_TRUE(testing::choose_and_find(ui, app, *script, a.str(), b.str()));
        ui.finish_background_work(app);
        // From here on every frame reaches the tree, as in the window.
        ui.after_frame = [this](const ui::FrameRecorder& frame) {
            // The 1200 by 700 repeats the size given to the headless window; change both together.
            tree.update(frame, {0, 0, 1200, 700, 1.0f});
        };
        ui.frame(app);
        table = find_table();
        ASSERT_NE(table, nullptr);
        // Connected only after the table exists, so building it is not counted. The unary plus
        // turns the captureless lambda into the plain function pointer GLib needs; the counter
        // comes in as user data.
        g_signal_connect(table, "model-changed", G_CALLBACK(+[](AtkObject*, gpointer count) {
                             ++*static_cast<int*>(count);
                         }),
                         &models_changed);
        g_signal_connect(table, "row-deleted",
                         G_CALLBACK(+[](AtkObject*, gint row, gint, gpointer rows) {
                             // Only the first row of the signal is kept; the number of rows it
                             // covers is ignored.
                             static_cast<std::vector<int>*>(rows)->push_back(row);
                         }),
                         &rows_deleted);
    }

    AtkObject* find_table() const {
        // ATK hands out a new reference here, which is given back at once. The pointer, like the
        // table returned below, is then borrowed and valid only while the tree keeps the object.
        AtkObject* window = atk_object_ref_accessible_child(tree.root(), 0);
        g_object_unref(window);
        for (int i = 0; i < atk_object_get_n_accessible_children(window); ++i) {
            AtkObject* child = atk_object_ref_accessible_child(window, i);
            g_object_unref(child);
            if (atk_object_get_role(child) == ATK_ROLE_TABLE) return child;
        }
        return nullptr;
    }

    std::string cell_name(int row, int column) const {
        AtkObject* cell = atk_table_ref_at(ATK_TABLE(table), row, column);
        if (cell == nullptr) return "(none)";
        // Copied before the reference is dropped, as the cell owns its name. A row past the end
        // gives "(none)", which lets a test check where the table stops.
        std::string name = atk_object_get_name(cell);
        g_object_unref(cell);
        return name;
    }

    // The names the table's rows read, in order.
    Texts table_names() const {
        Texts names;
        for (int row = 0; row < atk_table_get_n_rows(ATK_TABLE(table)); ++row) {
            names.push_back(cell_name(row, 0));
        }
        return names;
    }

    // The first widget of the last frame with this text in list row `row`.
    std::optional<ui::RecordedWidget> in_row(int row, const std::string& text) const {
        for (const auto& widget : ui.last().widgets) {
            // Tooltip widgets are skipped because they may repeat a row's text elsewhere on the
            // screen.
            if (widget.row == row && widget.text == text && !widget.in_tooltip) return widget;
        }
        return std::nullopt;
    }

    // Each table row's cells against what the frame laid out in that row: the same name and
    // verdict, and the Remove buttons where that row's buttons are.
    void expect_rows_match_the_frame(const Texts& names) const {
        for (int row = 0; row < static_cast<int>(names.size()); ++row) {
            const auto name = in_row(row, names[static_cast<size_t>(row)]);
            // A failed ASSERT leaves only this helper; the calling test goes on.
            ASSERT_TRUE(name) << "row " << row << " does not show " << names[size_t(row)];
            for (const auto& [column, caption] :
                 {std::pair{4, "Remove from A"}, std::pair{7, "Remove from B"}}) {
                const auto button = in_row(row, caption);
                ASSERT_TRUE(button) << row;
                AtkObject* cell = atk_table_ref_at(ATK_TABLE(table), row, column);
                ASSERT_NE(cell, nullptr);
                gint x = 0, y = 0, width = 0, height = 0;
                atk_component_get_extents(ATK_COMPONENT(cell), &x, &y, &width, &height,
                                          ATK_XY_WINDOW);
                g_object_unref(cell);
                // Widget positions are fractional and the extents whole numbers, so the expected
                // value is rounded to nearest: 120.4 gives 120 and 120.6 gives 121.
                EXPECT_EQ(y, static_cast<int>(std::lround(button->min.y))) << row << caption;
                EXPECT_EQ(x, static_cast<int>(std::lround(button->min.x))) << row << caption;
            }
        }
    }

    bool toggle(const std::string& caption) {
        const bool clicked = ui.click(app, caption);
        // One more frame, so that the rows and, through after_frame, the tree follow the flipped
        // check box before a test looks at them.
        ui.frame(app);
        return clicked;
    }

    // Declared first and so destroyed last: the ui keeps a pointer to it.
    background::WorkRoom room;
    std::shared_ptr<testing::ChooserScript> script = std::make_shared<testing::ChooserScript>();
    MyApp app{testing::scripted_chooser(script)};
    testing::HeadlessUi ui{ImVec2(1200.0f, 700.0f)};
    testing::TempFolder a;
    testing::TempFolder b;
    accessibility::AccessibleTree tree{"zintara", "Zintara!"};
    AtkObject* table = nullptr;
    // A running total that is never reset; tests compare it with a value noted earlier.
    int models_changed = 0;
    std::vector<int> rows_deleted;
};

TEST_F(ListTableTest, RowsAreThePairsTheTogglesLeaveShownInTheirOrder) {
    struct Case {
        Texts unchecked;
        Texts shown;
    };
    // With "Identical 2" unchecked, rows 1 and 2 go and video.bin moves up from row 3 to row 1.
    // The last case hides everything and expects an empty table.
    const Case cases[] = {
        {{}, {"notes.txt", "same1.txt", "same2.txt", "video.bin"}},
        {{"Identical 2"}, {"notes.txt", "video.bin"}},
        {{"Different 1"}, {"same1.txt", "same2.txt", "video.bin"}},
        {{"Cut short 1"}, {"notes.txt", "same1.txt", "same2.txt"}},
        {{"Identical 2", "Cut short 1"}, {"notes.txt"}},
        {{"Different 1", "Identical 2", "Cut short 1"}, {}},
    };
    // The cases share one application, so each must leave all boxes checked again for the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown.empty() ? "none shown" : c.shown.front());
        const int changes_before = models_changed;
        for (const auto& caption : c.unchecked) ASSERT_TRUE(toggle(caption)) << caption;
        // The frame itself is checked first: if the wrong rows are drawn, comparing the table with
        // them would say nothing.
        ASSERT_EQ(ui.row_names(), c.shown);
        EXPECT_EQ(table_names(), c.shown);
        EXPECT_EQ(atk_table_get_n_rows(ATK_TABLE(table)), static_cast<int>(c.shown.size()));
        // Rows count from 0, so the number of shown rows is the first index past the end.
        EXPECT_EQ(cell_name(static_cast<int>(c.shown.size()), 0), "(none)");
        expect_rows_match_the_frame(c.shown);
        // The first case flips nothing, so no signal can be asked of it.
        if (!c.unchecked.empty()) {
            EXPECT_GT(models_changed, changes_before);
        }
        // Checked again: every pair is back, and the reader is told so.
        const int changes_hidden = models_changed;
        // The same captions must find the boxes again, so the counts in them may not change while
        // pairs are hidden.
        for (const auto& caption : c.unchecked) ASSERT_TRUE(toggle(caption)) << caption;
        EXPECT_EQ(table_names(), (Texts{"notes.txt", "same1.txt", "same2.txt", "video.bin"}));
        if (!c.unchecked.empty()) {
            EXPECT_GT(models_changed, changes_hidden);
        }
    }
    // Hiding pairs is told as a changed model, never as deleted rows, in all the cases above.
    EXPECT_TRUE(rows_deleted.empty());
}

TEST_F(ListTableTest, VerdictCellsReadTheShownPairsVerdicts) {
    // Row 1 below is therefore video.bin, not same1.txt.
    ASSERT_TRUE(toggle("Identical 2"));
    EXPECT_EQ(cell_name(0, 1), "different");
    EXPECT_EQ(cell_name(1, 1), "B cut short");
    EXPECT_TRUE(in_row(1, "B cut short"));
}

TEST_F(ListTableTest, ARemovalWhilePairsAreHiddenDeletesThatRowOnly) {
    ASSERT_TRUE(toggle("Identical 2"));
    // Noted after the toggle, which raises model-changed itself.
    const int changes_before = models_changed;
    ASSERT_TRUE(ui.click(app, "Remove from B"));  // notes.txt's, the first shown row
    ui.frame(app);
    EXPECT_EQ(ui.row_names(), (Texts{"video.bin"}));
    EXPECT_EQ(table_names(), (Texts{"video.bin"}));
    EXPECT_EQ(rows_deleted, (std::vector<int>{0}));
    // Told as the one row it is, not as a new list.
    EXPECT_EQ(models_changed, changes_before);
    // The remaining row has moved up to row 0, and its cells must have moved to the new button
    // positions.
    expect_rows_match_the_frame({"video.bin"});
}

TEST_F(ListTableTest, RowButtonsSayWhichPairTheyActOn) {
    struct Case {
        int row;
        int column;
        const char* caption;
        const char* description;
    };
    // A lambda, so that a failed ASSERT ends this one check and the loop goes on to the next case.
    const auto check = [this](const Case& c) {
        AtkObject* button = atk_table_ref_at(ATK_TABLE(table), c.row, c.column);
        ASSERT_NE(button, nullptr);
        EXPECT_STREQ(atk_object_get_name(button), c.caption);
        EXPECT_STREQ(atk_object_get_description(button), c.description) << c.row;
        g_object_unref(button);
    };
    // Column 4 holds the Remove buttons for A and column 7 those for B; the description joins the
    // pair's name and its verdict.
    for (const Case& c : {Case{0, 4, "Remove from A", "notes.txt, different"},
                          Case{1, 7, "Remove from B", "same1.txt, identical"},
                          Case{3, 7, "Remove from B", "video.bin, B cut short"}}) {
        check(c);
    }
    // With pairs hidden, the same row number is another pair: so are its buttons.
    ASSERT_TRUE(toggle("Identical 2"));
    // Row 1 was same1.txt a moment ago and is video.bin now, so a description left over from the
    // old row would fail here.
    for (const Case& c : {Case{1, 4, "Remove from A", "video.bin, B cut short"},
                          Case{1, 7, "Remove from B", "video.bin, B cut short"}}) {
        check(c);
    }
}

TEST_F(ListTableTest, ColumnsHaveHeaderCellsAndSidesTheirHints) {
    const char* const titles[] = {"Name",     "Verdict", "Size A", "Date A",
                                  "Remove A", "Size B",  "Date B", "Remove B"};
    // The column number also indexes the titles, so a new column needs its title added above. The
    // header is borrowed from the table and is not released.
    for (int column = 0; column < accessibility::AccessibleTree::kColumns; ++column) {
        AtkObject* header = atk_table_get_column_header(ATK_TABLE(table), column);
        ASSERT_NE(header, nullptr) << column;
        EXPECT_EQ(atk_object_get_role(header), ATK_ROLE_COLUMN_HEADER);
        EXPECT_STREQ(atk_object_get_name(header), titles[column]);
    }
    // The hints read as the row shows them: after the side's size or date, on that side only.
    const auto ends_with = [](const std::string& text, const std::string& end) {
        // The length is tested first, because the subtraction below would wrap around for a text
        // shorter than the ending.
        return text.size() >= end.size() &&
               text.compare(text.size() - end.size(), end.size(), end) == 0;
    };
    // Columns 2 and 5 are the sizes of A and B, columns 3 and 6 their dates. In row 3 A has 25
    // bytes against 11; in row 0 B's date is an hour later.
    EXPECT_TRUE(ends_with(cell_name(3, 2), " larger")) << cell_name(3, 2);
    EXPECT_FALSE(ends_with(cell_name(3, 5), " larger")) << cell_name(3, 5);
    EXPECT_TRUE(ends_with(cell_name(0, 6), " newer")) << cell_name(0, 6);
    EXPECT_FALSE(ends_with(cell_name(0, 3), " newer")) << cell_name(0, 3);
    // In the frame the hint is a widget of its own, without the leading space it has inside the
    // cell's name.
    EXPECT_TRUE(in_row(0, "newer"));
    EXPECT_TRUE(in_row(3, "larger"));
}

}  // namespace
}  // namespace zintara
