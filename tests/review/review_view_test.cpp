// The review of one pair, through the real app's update: opened from the list, its pictures at
// full resolution from the work room, the locked zoom, the flick, the difference map, the
// verdict's reason, going from pair to pair and removing a copy from it.

#include "review/review_view.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/my_app.h"
#include "background/work_room.h"
#include "review/review_pictures.h"
#include "support/choose_and_find.h"
#include "support/headless_ui.h"
#include "support/scripted_chooser.h"
#include "support/temp_folder.h"

namespace zintara {
namespace {

using testing::ChooserScript;
using testing::plain;
using testing::Rgb;
using testing::TempFolder;
using testing::with_square;
using testing::write_tga;
using Texts = std::vector<std::string>;

class ReviewViewTest : public ::testing::Test {
  protected:
    void SetUp() override { ui.room = &room; }
    void search() {
        ASSERT_TRUE(testing::choose_and_find(ui, app, *script, a.str(), b.str()));
        ui.finish_background_work(app);
        ui.frame(app);
    }
    // Clicks the pair's name in the list, and lets the pictures come.
    void open(const std::string& name) {
        ASSERT_TRUE(ui.click(app, name)) << name;
        ASSERT_TRUE(app.review.is_open());
        settle();
    }
    void settle() {
        ui.finish_background_work(app);
        ui.frame(app);
    }
    // The view's widget with this text, if the last frame laid one out.
    std::optional<ui::RecordedWidget> in_view(const std::string& text) const {
        for (const auto& widget : ui.last().widgets) {
            if (widget.in_modal && widget.text == text) return widget;
        }
        return std::nullopt;
    }
    // The texts of the view's widgets of one kind, in layout order.
    Texts view_texts(ui::WidgetKind kind) const {
        Texts texts;
        for (const auto& widget : ui.last().widgets) {
            if (widget.in_modal && widget.kind == kind) texts.push_back(widget.text);
        }
        return texts;
    }
    // The view's own labels: the name, the verdict line, then the captions and side lines.
    Texts view_labels() const { return view_texts(ui::WidgetKind::Label); }
    std::string shown_name() const {
        const Texts labels = view_labels();
        return labels.empty() ? std::string() : labels[0];
    }
    std::string verdict_line() const {
        const Texts labels = view_labels();
        return labels.size() < 2 ? std::string() : labels[1];
    }
    // The view's pictures, left to right: "A's copy", "B's copy", "Differences", "(loading)"...
    Texts pictures() const { return view_texts(ui::WidgetKind::Image); }
    // Clicks a widget of the view, not its namesake in the list beneath, and draws the frame
    // after, which shows what the click did. Waits first, so that two clicks on one place are
    // never a double-click (which a Remove button ignores).
    bool click_in_view(const std::string& text) {
        for (int i = 0; i < 30; ++i) ui.frame(app);
        size_t occurrence = 0;
        for (const auto& widget : ui.last().widgets) {
            if (widget.text != text) continue;
            if (!widget.in_modal) {
                ++occurrence;
                continue;
            }
            if (!ui.click(app, text, occurrence)) return false;
            ui.frame(app);
            return true;
        }
        return false;
    }
    ImVec2 centre_of(const ui::RecordedWidget& widget) const {
        return ImVec2((widget.min.x + widget.max.x) * 0.5f, (widget.min.y + widget.max.y) * 0.5f);
    }
    float width_of(const std::string& text) const {
        const auto widget = in_view(text);
        return widget ? widget->max.x - widget->min.x : -1.0f;
    }

    background::WorkRoom room;
    std::shared_ptr<ChooserScript> script = std::make_shared<ChooserScript>();
    MyApp app{testing::scripted_chooser(script)};
    testing::HeadlessUi ui{ImVec2(1000.0f, 700.0f)};
    TempFolder a;
    TempFolder b;
};

TEST_F(ReviewViewTest, AClickOnANameShowsBothCopiesAtFullSizeAndEscapeGoesBackToTheList) {
    write_tga(a / "photo.tga", 800, 600, plain);
    write_tga(b / "photo.tga", 800, 600, with_square(10, 10, 3));
    write_tga(a / "zebra.tga", 8, 8, plain);
    write_tga(b / "zebra.tga", 8, 8, plain);
    search();
    const Texts rows = ui.row_names();

    open("photo.tga");
    ASSERT_TRUE(ui.last().dialog);
    EXPECT_EQ(ui.last().dialog->title, "Review");
    EXPECT_EQ(shown_name(), "photo.tga");
    EXPECT_EQ(verdict_line(), "different");
    // Read out to who cannot see it, with the pair's name.
    EXPECT_EQ(in_view("different")->news, "photo.tga, different");
    EXPECT_EQ(pictures(), (Texts{"A's copy", "B's copy"}));
    // A's on the left, B's on the right, each fitted to its half.
    const auto left = in_view("A's copy");
    const auto right = in_view("B's copy");
    ASSERT_TRUE(left && right);
    EXPECT_LT(left->max.x, right->min.x);
    EXPECT_NEAR(left->max.x - left->min.x, right->max.x - right->min.x, 0.01f);
    EXPECT_GT(left->max.x - left->min.x, 400.0f);  // larger than the tooltip shows it
    // Every pixel of both, not the tooltip's 400 points.
    size_t full = 0;
    for (const auto& picture : ui.textures.last_frame_images()) {
        if (picture.width == 800 && picture.height == 600) ++full;
    }
    EXPECT_EQ(full, 2u);
    // Captions as the tooltip's, and the sides' lines as the rows'.
    const std::string caption = "800 \u00d7 600 pixels, 1,440,018 bytes";
    const Texts labels = view_labels();
    ASSERT_EQ(labels.size(), 6u);
    EXPECT_EQ(labels[2], caption);
    EXPECT_EQ(labels[3].rfind("A:  1406 Kb  ", 0), 0u) << labels[3];
    EXPECT_EQ(labels[4], caption);
    EXPECT_EQ(labels[5].rfind("B:  1406 Kb  ", 0), 0u) << labels[5];
    EXPECT_TRUE(in_view("Remove from A"));
    EXPECT_TRUE(in_view("Remove from B"));

    ui.press_key(app, ImGuiKey_Escape);
    EXPECT_FALSE(app.review.is_open());
    EXPECT_FALSE(ui.last().dialog);
    EXPECT_EQ(ui.row_names(), rows);
    // Its pictures go with it: no texture, no full-size decode kept under way (the pointer
    // off the name, whose tooltip would want the previews).
    ui.move_pointer(ImVec2(-1, -1));
    ui.frame(app);
    ui.frame(app);
    EXPECT_TRUE(ui.textures.last_frame_images().empty());
    EXPECT_EQ(ui.textures.live(), 0u);
    EXPECT_EQ(app.previews.work().files_under_way(), 0u);
}

TEST_F(ReviewViewTest, EnterOrSpaceOnAFocusedNameOpensItAndClosingGivesTheNameTheFocus) {
    for (const char* name : {"1.tga", "2.tga", "3.tga"}) {
        write_tga(a / name, 8, 8, plain);
        write_tga(b / name, 8, 8, with_square(1, 1, 1));
    }
    search();
    // The focused pair's name, or "" when the focus is elsewhere.
    const auto focused_name = [this] {
        const auto widget = ui.focused();
        return widget && widget->activatable && !widget->in_modal ? widget->text : "";
    };
    for (int i = 0; i < 20 && focused_name() != "2.tga"; ++i) ui.press_key(app, ImGuiKey_Tab);
    ASSERT_EQ(focused_name(), "2.tga");

    struct Case {
        ImGuiKey opens;
        bool remove_b;        // removes B's copy from the view before closing
        std::string back_to;  // the name focused after closing
    };
    for (const Case& c :
         {Case{ImGuiKey_Enter, false, "2.tga"}, Case{ImGuiKey_Space, true, "3.tga"}}) {
        SCOPED_TRACE(c.back_to);
        ui.press_key(app, c.opens);
        ASSERT_TRUE(app.review.is_open());
        settle();
        EXPECT_EQ(shown_name(), "2.tga");
        // The focus is in the view, on its safe choice.
        const auto in_dialog = ui.focused();
        ASSERT_TRUE(in_dialog);
        EXPECT_TRUE(in_dialog->in_modal);
        EXPECT_EQ(in_dialog->text, "Close");
        if (c.remove_b) {
            ASSERT_TRUE(click_in_view("Remove from B"));
            ui.frame(app);
            EXPECT_EQ(shown_name(), "3.tga");
        }
        ui.press_key(app, ImGuiKey_Escape);
        EXPECT_FALSE(app.review.is_open());
        ui.frame(app);  // the view is gone from the screen: nothing covers the name
        EXPECT_EQ(focused_name(), c.back_to);
        if (c.remove_b) break;
        // Still the name's focus: the same key opens the same pair again.
    }
    EXPECT_FALSE(std::filesystem::exists(b / "2.tga"));
}

TEST_F(ReviewViewTest, CloseEndsItAndKeysBeforeItOpensDoNothing) {
    write_tga(a / "p.tga", 20, 10, plain);
    write_tga(b / "p.tga", 20, 10, plain);
    search();
    ui.type(app, 'x');  // no view: nothing to flick
    EXPECT_FALSE(app.review.flicked());
    open("p.tga");
    ASSERT_TRUE(click_in_view("Close"));
    EXPECT_FALSE(app.review.is_open());
    EXPECT_FALSE(ui.last().dialog);
}

TEST_F(ReviewViewTest, ADoubleClickOnANameLeavesTheViewFittedAndOnlyAFreshDragPans) {
    // A picture, and a copy of no known type whose placeholder stands for a tiny picture.
    write_tga(a / "p.tga", 200, 150, plain);
    write_tga(b / "p.tga", 200, 150, with_square(0, 0, 20));
    std::ofstream(a / "q.txt") << "some notes";
    std::ofstream(b / "q.txt") << "other notes";
    search();
    for (const std::string name : {"p.tga", "q.txt"}) {
        SCOPED_TRACE(name);
        const auto row_name = ui.find(name);
        ASSERT_TRUE(row_name);
        const ImVec2 at = centre_of(*row_name);
        // The first click opens the view; the second press, a hand's jitter away, lands on
        // its pictures and moves while held.
        ASSERT_TRUE(ui.click(app, name));
        ASSERT_TRUE(app.review.is_open());
        ui.drag(app, at, ImVec2(at.x + 4.0f, at.y + 3.0f));
        settle();
        EXPECT_EQ(app.review.locked_view(), LockedView{});
        EXPECT_EQ(shown_name(), name);

        // A drag of its own, well after, pans.
        for (int i = 0; i < 30; ++i) ui.frame(app);
        ui.drag(app, at, ImVec2(at.x + 40.0f, at.y));
        EXPECT_LT(app.review.locked_view().centre_x, 0.5f);
        ui.press_key(app, ImGuiKey_Escape);
        ASSERT_FALSE(app.review.is_open());
        for (int i = 0; i < 30; ++i) ui.frame(app);
    }
}

TEST_F(ReviewViewTest, AClickWhosePointerJumpedInTheSameFrameDoesNotPan) {
    // A click while the window was busy: the pointer's move to the pictures and its press reach
    // the view in one frame.
    write_tga(a / "p.tga", 200, 150, plain);
    write_tga(b / "p.tga", 200, 150, with_square(0, 0, 20));
    search();
    open("p.tga");
    for (int i = 0; i < 30; ++i) ui.frame(app);
    const auto right = in_view("B's copy");
    ASSERT_TRUE(right);
    ui.move_pointer(centre_of(*right));
    ui.hold_pointer(true);
    ui.frame(app);
    ui.frame(app);
    ui.hold_pointer(false);
    ui.frame(app);
    EXPECT_EQ(app.review.locked_view(), LockedView{});
}

TEST_F(ReviewViewTest, TheWheelZoomsBothHalvesAndADragPansThem) {
    write_tga(a / "p.tga", 200, 150, plain);
    write_tga(b / "p.tga", 200, 150, with_square(0, 0, 20));
    search();
    open("p.tga");
    const float fitted = width_of("A's copy");
    EXPECT_GT(fitted, 400.0f);

    // One to one: 200 points wide at this display's scale, in both halves.
    ui.type(app, '1');
    EXPECT_NEAR(width_of("A's copy"), 200.0f, 0.01f);
    EXPECT_NEAR(width_of("B's copy"), 200.0f, 0.01f);
    const LockedView one = app.review.locked_view();

    // Two notches over A's picture, off its centre: the point under the pointer stays.
    const auto left = in_view("A's copy");
    ASSERT_TRUE(left);
    const ImVec2 pointer(left->min.x + 50.0f, left->min.y + 30.0f);
    ui.move_pointer(pointer);
    ui.frame(app);
    ui.scroll(2.0f);
    ui.frame(app);
    const LockedView zoomed = app.review.locked_view();
    EXPECT_NEAR(zoomed.zoom, one.zoom * 1.5625f, 1e-4f);
    EXPECT_NEAR(zoomed.centre_x, 0.5f - 0.25f * (1.0f - 1.0f / 1.5625f), 1e-3f);
    EXPECT_NEAR(zoomed.centre_y, 0.5f - 0.3f * (1.0f - 1.0f / 1.5625f), 1e-3f);
    EXPECT_NEAR(width_of("A's copy"), width_of("B's copy"), 0.01f);

    // A drag over B's half moves both.
    const auto right = in_view("B's copy");
    ASSERT_TRUE(right);
    ui.drag(app, centre_of(*right), ImVec2(centre_of(*right).x + 40.0f, centre_of(*right).y));
    const LockedView moved = app.review.locked_view();
    EXPECT_LT(moved.centre_x, zoomed.centre_x);
    EXPECT_NEAR(moved.centre_y, zoomed.centre_y, 1e-4f);

    // Fit, by its key, and by its button.
    ui.type(app, 'f');
    EXPECT_EQ(app.review.locked_view(), LockedView{});
    EXPECT_NEAR(width_of("A's copy"), fitted, 0.01f);
    ui.type(app, '1');
    ASSERT_TRUE(click_in_view("Fit"));
    EXPECT_NEAR(width_of("A's copy"), fitted, 0.01f);
}

TEST_F(ReviewViewTest, FlickShowsBsCopyInAsHalfAndBack) {
    write_tga(a / "p.tga", 30, 20, plain);
    write_tga(b / "p.tga", 30, 20, with_square(0, 0, 2));
    search();
    open("p.tga");
    const auto first_pixels = [this] {
        std::vector<uint8_t> reds;
        for (const auto& picture : ui.textures.last_frame_images())
            reds.push_back(picture.pixels[0]);
        return reds;
    };
    EXPECT_EQ(first_pixels(), (std::vector<uint8_t>{40, 250}));
    ui.type(app, 'x');
    EXPECT_TRUE(app.review.flicked());
    EXPECT_EQ(pictures(), (Texts{"B's copy", "B's copy"}));
    // A's picture stays with the renderer while hidden, so flicking back shows it at once.
    EXPECT_EQ(first_pixels(), (std::vector<uint8_t>{40, 250}));
    ASSERT_TRUE(click_in_view("Flick"));
    EXPECT_EQ(pictures(), (Texts{"A's copy", "B's copy"}));
}

TEST_F(ReviewViewTest, DifferencesMapThePixelsThatDifferAndSayWhere) {
    write_tga(a / "1-edited.tga", 100, 50, plain);
    write_tga(b / "1-edited.tga", 100, 50, with_square(97, 47, 3));
    write_tga(a / "2-smaller.tga", 64, 48, plain);
    write_tga(b / "2-smaller.tga", 32, 24, plain);
    search();
    open("1-edited.tga");
    ui.type(app, 'd');
    settle();
    EXPECT_TRUE(app.review.showing_differences());
    EXPECT_EQ(verdict_line(),
              "different; pixels differ in a 3 \u00d7 3 area (0.18 % of the picture)");
    EXPECT_EQ(pictures(), (Texts{"A's copy", "Differences"}));
    // The map: A dimmed where nothing differs, B brightened where it does.
    const auto& textures = ui.textures.last_frame_images();
    ASSERT_EQ(textures.size(), 3u);  // A's, B's and the map
    const auto& map = textures[2];
    ASSERT_EQ(map.width, 100u);
    EXPECT_EQ(map.pixels[0], 10);                                   // 40 dimmed
    EXPECT_EQ(map.pixels[(size_t{49} * 100 + 99) * 4], 128 + 125);  // 250 brightened

    // Going on keeps the toggle; pictures of two sizes are said so, and have no map.
    ui.press_key(app, ImGuiKey_RightArrow);
    settle();
    EXPECT_EQ(shown_name(), "2-smaller.tga");
    EXPECT_EQ(verdict_line(),
              "different; B is 32 \u00d7 24, a smaller picture than A's 64 \u00d7 48");
    EXPECT_EQ(pictures(), (Texts{"A's copy", "B's copy"}));
    const auto toggle = in_view("Differences");
    ASSERT_TRUE(toggle);
    EXPECT_TRUE(toggle->disabled);
}

TEST_F(ReviewViewTest, TheVerdictLineGivesTheReasonBehindIt) {
    const auto square = with_square(2, 2, 4);
    write_tga(a / "1-same.tga", 16, 16, square);
    write_tga(b / "1-same.tga", 16, 16, square, "exported again");
    write_tga(a / "2-short.tga", 16, 16, square);
    {
        // B's copy ends halfway.
        std::ifstream whole(a / "2-short.tga", std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(whole)), {});
        std::ofstream(b / "2-short.tga", std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    }
    search();
    open("1-same.tga");
    EXPECT_EQ(verdict_line(),
              "same picture: the files differ in other bytes (encoding, compression or chunks)");
    ui.press_key(app, ImGuiKey_PageDown);
    settle();
    EXPECT_EQ(shown_name(), "2-short.tga");
    const auto pair = std::find_if(app.files.begin(), app.files.end(),
                                   [](const File& file) { return file.name == "2-short.tga"; });
    ASSERT_NE(pair, app.files.end());
    const std::string reason(app.comparison.reason(pair->key));
    ASSERT_FALSE(reason.empty());
    EXPECT_EQ(verdict_line(), "B cut short: " + reason);
}

TEST_F(ReviewViewTest, LeftAndRightGoThroughThePairsTheListShows) {
    for (const char* name : {"1.tga", "4.tga"}) {  // identical
        write_tga(a / name, 8, 8, plain);
        write_tga(b / name, 8, 8, plain);
    }
    for (const char* name : {"2.tga", "3.tga"}) {
        write_tga(a / name, 8, 8, plain);
        write_tga(b / name, 8, 8, with_square(1, 1, 1));
    }
    search();
    open("2.tga");
    ui.press_key(app, ImGuiKey_LeftArrow);
    EXPECT_EQ(shown_name(), "1.tga");
    ui.press_key(app, ImGuiKey_LeftArrow);  // the first: stays
    EXPECT_EQ(shown_name(), "1.tga");
    ASSERT_TRUE(click_in_view("Next"));
    EXPECT_EQ(shown_name(), "2.tga");
    ui.press_key(app, ImGuiKey_Escape);

    // With the identical pairs hidden, the view goes through the different ones only.
    ASSERT_TRUE(ui.click(app, "Identical 2"));
    ui.frame(app);
    open("2.tga");
    ui.press_key(app, ImGuiKey_PageUp);
    EXPECT_EQ(shown_name(), "2.tga");
    ui.press_key(app, ImGuiKey_RightArrow);
    EXPECT_EQ(shown_name(), "3.tga");
    ui.press_key(app, ImGuiKey_PageDown);
    EXPECT_EQ(shown_name(), "3.tga");
    // The list beneath did not scroll with the keys.
    ui.press_key(app, ImGuiKey_Escape);
    EXPECT_EQ(ui.row_names(), (Texts{"2.tga", "3.tga"}));
}

TEST_F(ReviewViewTest, ThePairJustLeftShowsAgainWithinTwoFramesWithoutADecode) {
    for (const char* name : {"1.tga", "2.tga", "3.tga"}) {
        write_tga(a / name, 200, 150, plain);
        write_tga(b / name, 200, 150, with_square(1, 1, 4));
    }
    // Too little room to keep any of them: each picture stands for a large one, which the
    // preview's cache lets go as soon as nobody holds it.
    app.previews = PreviewCache(size_t{100} << 10);
    search();
    open("1.tga");
    ui.press_key(app, ImGuiKey_RightArrow);
    settle();
    ASSERT_EQ(shown_name(), "2.tga");
    ASSERT_EQ(pictures(), (Texts{"A's copy", "B's copy"}));
    // The pair shown and the one just left, nothing more.
    EXPECT_EQ(app.previews.work().files_under_way(), 4u);

    struct Step {
        ImGuiKey key;
        const char* shown;
        bool decodes;  // its pictures are read again
    };
    for (const Step& step :
         {Step{ImGuiKey_LeftArrow, "1.tga", false}, Step{ImGuiKey_RightArrow, "2.tga", false},
          Step{ImGuiKey_RightArrow, "3.tga", true}, Step{ImGuiKey_LeftArrow, "2.tga", false},
          Step{ImGuiKey_LeftArrow, "1.tga", true}}) {
        SCOPED_TRACE(step.shown);
        const uint64_t decodes = app.previews.decodes();
        ui.press_key(app, step.key);  // two frames: the key's, and the next
        EXPECT_EQ(shown_name(), step.shown);
        if (step.decodes) {
            EXPECT_EQ(pictures(), (Texts{"A's copy (loading)", "B's copy (loading)"}));
            settle();
            EXPECT_EQ(app.previews.decodes(), decodes + 2);
        } else {
            EXPECT_EQ(pictures(), (Texts{"A's copy", "B's copy"}));
            EXPECT_EQ(app.previews.decodes(), decodes);
        }
        EXPECT_EQ(app.previews.work().files_under_way(), 4u);
    }

    // Both pairs' pictures go as the view closes.
    ui.press_key(app, ImGuiKey_Escape);
    ui.move_pointer(ImVec2(-1, -1));
    ui.frame(app);
    EXPECT_EQ(app.previews.work().files_under_way(), 0u);
}

TEST_F(ReviewViewTest, ARemovalFromTheViewGoesThroughTheRowsChecksAndMovesOn) {
    for (const char* name : {"1.tga", "2.tga", "3.tga", "4.tga"}) {
        write_tga(a / name, 8, 8, plain);
        write_tga(b / name, 8, 8, with_square(1, 1, 1));
    }
    search();
    open("2.tga");
    ASSERT_TRUE(click_in_view("Remove from B"));
    EXPECT_FALSE(std::filesystem::exists(b / "2.tga"));
    EXPECT_TRUE(std::filesystem::exists(a / "2.tga"));
    ui.frame(app);
    EXPECT_EQ(shown_name(), "3.tga");

    // A copy changed since the search is refused, as from its row, and the view stays.
    write_tga(a / "3.tga", 9, 9, plain);
    ASSERT_TRUE(click_in_view("Remove from A"));
    ui.frame(app);
    EXPECT_TRUE(std::filesystem::exists(a / "3.tga"));
    EXPECT_EQ(shown_name(), "3.tga");
    EXPECT_EQ(app.status.rfind("Failed to delete file: 3.tga from folder A", 0), 0u) << app.status;

    // The last pair removed: the one before it takes its place.
    ui.press_key(app, ImGuiKey_RightArrow);
    EXPECT_EQ(shown_name(), "4.tga");
    ASSERT_TRUE(click_in_view("Remove from A"));
    EXPECT_FALSE(std::filesystem::exists(a / "4.tga"));
    ui.frame(app);
    EXPECT_EQ(shown_name(), "3.tga");
}

TEST_F(ReviewViewTest, RemovingTheOnlyPairLeftClosesTheView) {
    write_tga(a / "only.tga", 8, 8, plain);
    write_tga(b / "only.tga", 8, 8, with_square(1, 1, 1));
    search();
    open("only.tga");
    ASSERT_TRUE(click_in_view("Remove from B"));
    ui.frame(app);
    EXPECT_FALSE(app.review.is_open());
    EXPECT_FALSE(ui.last().dialog);
    EXPECT_TRUE(std::filesystem::exists(a / "only.tga"));
}

}  // namespace
}  // namespace zintara
