/*
 * Checks AccessibleTree from both ends: a test fills a ui::FrameRecorder by hand with widgets, a
 * table or a dialog, passes it to update(), and reads the outcome back through plain ATK calls.
 * Several tests then edit the same recorder and update again, so that object identity, change
 * signals and removal can be compared between two frames. Input runs the other way: an ATK action
 * leaves a press in the tree, which take_press() hands over once. Object lifetimes matter
 * throughout: children from the small helpers are borrowed from the tree, while table cells come
 * with a reference that the test has to drop.
 */
#include "accessibility/tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "accessibility/atk_hooks.h"

namespace zintara::accessibility {
namespace {

using ui::RecordedWidget;
using ui::WidgetKind;

// Widgets land in kPanel unless a test says otherwise; kDialogWindow is used for the widgets
// inside the modal dialog.
constexpr ImGuiID kPanel = 11;
constexpr ImGuiID kDialogWindow = 12;

// Gives each widget the same box, 100 by 20 points starting at x = 8, so tests can work out
// extents from top alone. The default id of 0 suits most texts; buttons get ids of their own,
// which a press can later be matched against.
RecordedWidget widget(WidgetKind kind, std::string text, float top, ImGuiID id = 0,
                      ImGuiID window = kPanel) {
    RecordedWidget recorded{kind, std::move(text), ImVec2(8.0f, top), ImVec2(108.0f, top + 20.0f)};
    recorded.id = id;
    recorded.window = window;
    return recorded;
}

// A list of pairs named by index, as the list records it: rows read on request.
struct FakeList {
    std::vector<std::string> names;

    // The two functions in the table capture this, not a copy of the names. The FakeList must
    // therefore outlive the recorded table and stay where it is, and a later change to names shows
    // through at once. row_count, however, is fixed here, so a test that changes names has to call
    // table() again.
    ui::RecordedTable table(size_t widgets_before) const {
        ui::RecordedTable table;
        table.min = ImVec2(8.0f, 100.0f);
        table.max = ImVec2(400.0f, 300.0f);
        table.row_count = static_cast<int>(names.size());
        table.row = [this](int index) -> std::optional<ui::RecordedRow> {
            // The sign is tested before the cast, since a negative index would otherwise turn into
            // a huge size_t.
            if (index < 0 || static_cast<size_t>(index) >= names.size()) return std::nullopt;
            const std::string& name = names[static_cast<size_t>(index)];
            // The name doubles as the row's key. The six texts do not map one to one onto the
            // tree's columns, because the tree puts its own button cells between them.
            return ui::RecordedRow{name, {name, "identical", "1 Kb", "date A", "2 Kb", "date B"}};
        };
        table.index_of = [this](const std::string& key) -> std::optional<int> {
            // A binary search, so names must be sorted. lower_bound gives the first name not less
            // than the key, which may be a different name or the end; both count as not found.
            const auto it = std::lower_bound(names.begin(), names.end(), key);
            if (it == names.end() || *it != key) return std::nullopt;
            return static_cast<int>(it - names.begin());
        };
        // Tells the tree where the table stands among the widgets: this many were recorded before
        // it, and later ones outside its rows follow it.
        table.widgets_before = widgets_before;
        return table;
    }
};

// Pads to six digits so that alphabetical order is numeric order, as index_of needs: 42 gives
// "pair-000042", whereas unpadded "pair-10" would sort before "pair-9". The index must lie between
// 0 and 999,999, because the count of zeros is unsigned and would wrap with a seventh digit.
std::string pair_name(int index) {
    std::string digits = std::to_string(index);
    return "pair-" + std::string(6 - digits.size(), '0') + digits;
}

// Where the window signals' handlers write: they get the signal's name as their data.
std::vector<std::string>* current_events = nullptr;

// Returns a borrowed pointer: callers must not unref it, and it is good only as long as the tree
// is.
AtkObject* frame_of(const AccessibleTree& tree) {
    AtkObject* frame = atk_object_ref_accessible_child(tree.root(), 0);
    g_object_unref(frame);  // the tree keeps it
    return frame;
}

// Children as "role:name", in order.
std::vector<std::string> described_children(AtkObject* parent) {
    std::vector<std::string> out;
    // Counts and fetches through ATK, as a screen reader would, so the result reflects the tree's
    // current children and not the recorder.
    for (int i = 0; i < atk_object_get_n_accessible_children(parent); ++i) {
        AtkObject* child = atk_object_ref_accessible_child(parent, i);
        // Both strings are copied before the child's reference is dropped. The child must have a
        // name, as a null one cannot be appended to a std::string.
        out.push_back(std::string(atk_role_get_name(atk_object_get_role(child))) + ":" +
                      atk_object_get_name(child));
        g_object_unref(child);
    }
    return out;
}

// Borrowed like frame_of's result, so it suits objects the tree itself holds on to. Table cells
// are fetched with atk_table_ref_at instead, where the test keeps a reference for as long as it
// looks at the cell. The index must be that of an existing child.
AtkObject* child_at(AtkObject* parent, int index) {
    AtkObject* child = atk_object_ref_accessible_child(parent, index);
    g_object_unref(child);
    return child;
}

// ATK hands out a state set that the caller owns, hence the unref. The answer holds for the moment
// of the call, so tests ask again after each update.
bool has_state(AtkObject* node, AtkStateType state) {
    AtkStateSet* states = atk_object_ref_state_set(node);
    const bool has = atk_state_set_contains_state(states, state) != FALSE;
    g_object_unref(states);
    return has;
}

TEST(AccessibleTree, FrameMirrorsButtonsAndTextsOutsideTooltipsAndTheList) {
    AccessibleTree tree("zintara", "Zintara!");
    ui::FrameRecorder frame;
    frame.widgets.push_back(widget(WidgetKind::Button, "Open folder A", 8.0f, 101));
    frame.widgets.push_back(widget(WidgetKind::Label, "Selected:", 8.0f));
    frame.widgets.push_back(widget(WidgetKind::MonoLabel, "/tmp/a", 8.0f));
    RecordedWidget hint = widget(WidgetKind::MonoLabel, "/tmp/a whole", 30.0f);
    // This text and the separator below must not turn up among the frame's children, although both
    // are recorded like the rest.
    hint.in_tooltip = true;
    frame.widgets.push_back(hint);
    frame.widgets.push_back(widget(WidgetKind::Separator, "", 40.0f));
    frame.widgets.push_back(widget(WidgetKind::Button, "Find matching files", 60.0f, 102));
    const FakeList list{{"a.png", "b.png"}};
    // Six widgets come before the table, but the tooltip's text and the separator yield no child,
    // so the table is expected at child index 4, not 6.
    frame.table = list.table(frame.widgets.size());
    RecordedWidget in_row = widget(WidgetKind::Label, "a.png", 120.0f);
    // Belonging to a row keeps this label out of the frame's children: rows are presented by the
    // table.
    in_row.row = 0;
    frame.widgets.push_back(in_row);
    frame.widgets.push_back(widget(WidgetKind::Label, "2 matches", 80.0f));
    tree.update(frame, {0, 0, 320, 240, 2.0f});

    AtkObject* app = tree.root();
    EXPECT_EQ(atk_object_get_role(app), ATK_ROLE_APPLICATION);
    EXPECT_STREQ(atk_object_get_name(app), "zintara");
    AtkObject* window = frame_of(tree);
    EXPECT_EQ(atk_object_get_role(window), ATK_ROLE_FRAME);
    EXPECT_STREQ(atk_object_get_name(window), "Zintara!");
    EXPECT_EQ(described_children(window),
              (std::vector<std::string>{
                  "push button:Open folder A", "label:Selected:", "label:/tmp/a",
                  "push button:Find matching files", "table:Matching files", "label:2 matches"}));
    // Extents in window pixels: points times the scale.
    gint x = 0, y = 0, width = 0, height = 0;
    // Child 3 is the "Find matching files" button, recorded from (8, 60) to (108, 80). With the
    // scale of 2 passed to update, that gives x 16, y 120, width 200 and height 40.
    atk_component_get_extents(ATK_COMPONENT(child_at(window, 3)), &x, &y, &width, &height,
                              ATK_XY_WINDOW);
    EXPECT_EQ(x, 16);
    EXPECT_EQ(y, 120);
    EXPECT_EQ(width, 200);
    EXPECT_EQ(height, 40);
    AtkObject* find = child_at(window, 3);
    ASSERT_TRUE(ATK_IS_ACTION(find));
    EXPECT_EQ(atk_action_get_n_actions(ATK_ACTION(find)), 1);
    EXPECT_STREQ(atk_action_get_name(ATK_ACTION(find), 0), "click");
    EXPECT_TRUE(has_state(find, ATK_STATE_FOCUSABLE));
    EXPECT_TRUE(has_state(find, ATK_STATE_ENABLED));
    // Child 1 is the "Selected:" label: a plain text offers no action at all, rather than one that
    // fails.
    EXPECT_FALSE(ATK_IS_ACTION(child_at(window, 1)));
}

TEST(AccessibleTree, ObjectsKeepTheirIdentityAcrossFramesAndTextChangesAreNameChanges) {
    AccessibleTree tree("zintara", "Zintara!");
    ui::FrameRecorder frame;
    frame.widgets.push_back(widget(WidgetKind::Button, "Find matching files", 8.0f, 102));
    // Recorded with id 0, and its text changes below, so neither an id of its own nor its words
    // can be what ties it to the same object in the next frame.
    frame.widgets.push_back(widget(WidgetKind::Label, "Searching\u2026 500 entries", 30.0f));
    tree.update(frame, {});
    AtkObject* window = frame_of(tree);
    AtkObject* button = child_at(window, 0);
    AtkObject* count = child_at(window, 1);
    int names_changed = 0;
    // Connected after the first update, so the initial naming is not counted. The + turns the
    // lambda into a plain function pointer, which G_CALLBACK can cast; since such a lambda
    // captures nothing, the counter travels as the user data.
    g_signal_connect(
        count, "property-change::accessible-name",
        G_CALLBACK(+[](AtkObject*, gpointer, gpointer changes) { ++*static_cast<int*>(changes); }),
        &names_changed);

    frame.widgets[0].min.y = 50.0f;  // moved: identity is not the position
    frame.widgets[1].text = "12 matches";
    tree.update(frame, {});
    EXPECT_EQ(child_at(window, 0), button);
    EXPECT_EQ(child_at(window, 1), count);
    EXPECT_STREQ(atk_object_get_name(count), "12 matches");
    EXPECT_EQ(names_changed, 1);

    // A button that is no longer laid out leaves the tree.
    frame.widgets.erase(frame.widgets.begin());
    tree.update(frame, {});
    EXPECT_EQ(described_children(window), (std::vector<std::string>{"label:12 matches"}));
}

TEST(AccessibleTree, CheckBoxesAreCheckBoxesWhoseStateFollowsTheFrame) {
    AccessibleTree tree("zintara", "Zintara!");
    ui::FrameRecorder frame;
    RecordedWidget box = widget(WidgetKind::Button, "Identical 3,012", 8.0f, 104);
    // Still recorded as a Button: this flag, not the kind, makes it a check box. The "Stop" button
    // without the flag shows the contrast.
    box.checkable = true;
    box.checked = true;
    frame.widgets.push_back(box);
    frame.widgets.push_back(widget(WidgetKind::Button, "Stop", 30.0f, 105));
    tree.update(frame, {});
    AtkObject* window = frame_of(tree);
    EXPECT_EQ(described_children(window),
              (std::vector<std::string>{"check box:Identical 3,012", "push button:Stop"}));
    AtkObject* check = child_at(window, 0);
    EXPECT_TRUE(has_state(check, ATK_STATE_CHECKABLE));
    EXPECT_TRUE(has_state(check, ATK_STATE_CHECKED));
    EXPECT_FALSE(has_state(child_at(window, 1), ATK_STATE_CHECKABLE));
    int changes = 0;
    g_signal_connect(check, "state-change::checked",
                     G_CALLBACK(+[](AtkObject*, gchar*, gboolean, gpointer count) {
                         ++*static_cast<int*>(count);
                     }),
                     &changes);

    frame.widgets[0].checked = false;
    tree.update(frame, {});
    EXPECT_EQ(child_at(window, 0), check);
    EXPECT_FALSE(has_state(check, ATK_STATE_CHECKED));
    EXPECT_EQ(changes, 1);
    tree.update(frame, {});
    EXPECT_EQ(changes, 1);  // told once, not every frame
}

TEST(AccessibleTree, TableRowsAreMadeOnRequestAndFewAreKept) {
    AccessibleTree tree("zintara", "Zintara!");
    FakeList list;
    // Added in ascending order, which the padded names make alphabetical order too, so index_of
    // keeps working on the list.
    for (int i = 0; i < 100'000; ++i) list.names.push_back(pair_name(i));
    ui::FrameRecorder frame;
    frame.table = list.table(0);
    tree.update(frame, {});
    AtkObject* table = child_at(frame_of(tree), 0);
    ASSERT_TRUE(ATK_IS_TABLE(table));
    // The state ATK provides for containers whose children are too many or too short-lived to be
    // held individually.
    EXPECT_TRUE(has_state(table, ATK_STATE_MANAGES_DESCENDANTS));
    EXPECT_EQ(atk_table_get_n_rows(ATK_TABLE(table)), 100'000);
    EXPECT_EQ(atk_table_get_n_columns(ATK_TABLE(table)), AccessibleTree::kColumns);

    struct Case {
        int column;
        const char* name;
        AtkRole role;
    };
    for (const Case& c :
         {Case{0, "pair-099999", ATK_ROLE_TABLE_CELL}, Case{1, "identical", ATK_ROLE_TABLE_CELL},
          Case{2, "1 Kb", ATK_ROLE_TABLE_CELL}, Case{3, "date A", ATK_ROLE_TABLE_CELL},
          Case{4, "Remove from A", ATK_ROLE_PUSH_BUTTON}, Case{5, "2 Kb", ATK_ROLE_TABLE_CELL},
          Case{6, "date B", ATK_ROLE_TABLE_CELL}, Case{7, "Remove from B", ATK_ROLE_PUSH_BUTTON}}) {
        // Asks for the last row directly, without visiting those before it. Columns 4 and 7 are
        // buttons that the recorded row does not contain, so texts shift past them: "2 Kb", text 4
        // of the row, is found in column 5.
        AtkObject* cell = atk_table_ref_at(ATK_TABLE(table), 99'999, c.column);
        ASSERT_NE(cell, nullptr) << c.column;
        EXPECT_STREQ(atk_object_get_name(cell), c.name);
        EXPECT_EQ(atk_object_get_role(cell), c.role);
        // Cells are numbered row by row, so the index is the row times the column count plus the
        // column.
        EXPECT_EQ(atk_object_get_index_in_parent(cell),
                  99'999 * AccessibleTree::kColumns + c.column);
        g_object_unref(cell);
    }
    // Rows count from 0, so 100,000 is one past the last and yields null, not an empty cell.
    EXPECT_EQ(atk_table_ref_at(ATK_TABLE(table), 100'000, 0), nullptr);

    // Walking many rows keeps only a bounded number of objects.
    for (int row = 0; row < 2'000; ++row)
        g_object_unref(atk_table_ref_at(ATK_TABLE(table), row, 0));
    // The column headers stay as long as the table.
    EXPECT_LE(tree.object_count(), AccessibleTree::kMostCells + AccessibleTree::kColumns + 8);
}

TEST(AccessibleTree, CellsFollowTheirPairWhenRowsAboveAreRemoved) {
    AccessibleTree tree("zintara", "Zintara!");
    FakeList list{{"a", "b", "c"}};
    ui::FrameRecorder frame;
    frame.table = list.table(0);
    tree.update(frame, {});
    AtkObject* table = child_at(frame_of(tree), 0);
    // Both references are held across the update: "a" must stay readable after its row is gone,
    // and "c" must be comparable with the object found in its new row.
    AtkObject* gone = atk_table_ref_at(ATK_TABLE(table), 0, 0);
    AtkObject* kept = atk_table_ref_at(ATK_TABLE(table), 2, 0);
    // Starts at -1 because 0 is the row expected from the signal.
    int deleted_row = -1;
    g_signal_connect(table, "row-deleted", G_CALLBACK(+[](AtkTable*, gint row, gint, gpointer at) {
                         *static_cast<int*>(at) = row;
                     }),
                     &deleted_row);

    list.names.erase(list.names.begin());
    frame.table = list.table(0);
    // Row numbers refer to the list before the removal. Removing row 0 moves "c" from row 2 to row
    // 1, and its index in the parent from 2 * kColumns to 1 * kColumns.
    frame.table->removed_rows = {0};
    tree.update(frame, {});
    EXPECT_EQ(deleted_row, 0);
    EXPECT_EQ(atk_table_get_n_rows(ATK_TABLE(table)), 2);
    AtkObject* now = atk_table_ref_at(ATK_TABLE(table), 1, 0);
    EXPECT_EQ(now, kept);
    EXPECT_EQ(atk_object_get_index_in_parent(kept), 1 * AccessibleTree::kColumns);
    EXPECT_TRUE(has_state(gone, ATK_STATE_DEFUNCT));
    // now and kept are the same object but two separate references, so both are dropped.
    g_object_unref(now);
    g_object_unref(kept);
    g_object_unref(gone);
}

TEST(AccessibleTree, ClicksBecomePressesForTheNextFrame) {
    AccessibleTree tree("zintara", "Zintara!");
    FakeList list{{"a", "b"}};
    ui::FrameRecorder frame;
    frame.widgets.push_back(widget(WidgetKind::Button, "Find matching files", 8.0f, 102));
    RecordedWidget stop = widget(WidgetKind::Button, "Stop", 30.0f, 103);
    stop.disabled = true;
    frame.widgets.push_back(stop);
    // Two widgets precede the table, which makes it child 2 of the frame.
    frame.table = list.table(frame.widgets.size());
    tree.update(frame, {});
    AtkObject* window = frame_of(tree);

    EXPECT_FALSE(tree.take_press());
    // The action only leaves a press behind; nothing is carried out here. take_press hands it over
    // and clears it, so the second call below finds nothing and one click cannot act in two
    // frames.
    EXPECT_TRUE(atk_action_do_action(ATK_ACTION(child_at(window, 0)), 0));
    auto press = tree.take_press();
    ASSERT_TRUE(press);
    EXPECT_EQ(press->button, 102u);
    EXPECT_FALSE(tree.take_press());

    // A disabled button refuses, as a click on it does nothing.
    EXPECT_FALSE(atk_action_do_action(ATK_ACTION(child_at(window, 1)), 0));
    EXPECT_FALSE(has_state(child_at(window, 1), ATK_STATE_ENABLED));
    EXPECT_FALSE(tree.take_press());

    // A row's button is named by the pair and the caption: the row may be out of view.
    AtkObject* table = child_at(window, 2);
    AtkObject* remove_b = atk_table_ref_at(ATK_TABLE(table), 1, 7);
    EXPECT_TRUE(atk_action_do_action(ATK_ACTION(remove_b), 0));
    press = tree.take_press();
    ASSERT_TRUE(press);
    // No widget of this row was recorded, so there is no id to give: the button is 0, and row_key
    // with caption say what was pressed.
    EXPECT_EQ(press->button, 0u);
    EXPECT_EQ(press->row_key, "b");
    EXPECT_EQ(press->caption, "Remove from B");
    g_object_unref(remove_b);

    // A row's name opens its pair up close: the press is aimed at the name's identity.
    AtkObject* name = atk_table_ref_at(ATK_TABLE(table), 0, 0);
    EXPECT_TRUE(has_state(name, ATK_STATE_FOCUSABLE));
    EXPECT_TRUE(atk_action_do_action(ATK_ACTION(name), 0));
    press = tree.take_press();
    ASSERT_TRUE(press);
    EXPECT_EQ(press->row_key, "a");
    // The name cell has no caption of its own to report, so this fixed id takes its place and
    // tells the press apart from the row's buttons.
    EXPECT_EQ(press->caption, ui::kRowNameId);
    g_object_unref(name);
}

TEST(AccessibleTree, AFocusedNameIsItsCellFocusedAndSaysItsVerdict) {
    AccessibleTree tree("zintara", "Zintara!");
    FakeList list{{"a", "b"}};
    ui::FrameRecorder frame;
    frame.table = list.table(0);
    // Row 1 laid out: its name, focused, then its buttons.
    RecordedWidget name = widget(WidgetKind::Label, "b", 140.0f, 201);
    // Ties the label to the table's second row, "b"; the cell fetched below for row 1 takes its
    // focus and place from it.
    name.row = 1;
    name.activatable = true;
    name.focused = true;
    frame.widgets.push_back(name);
    for (const char* caption : {"Remove from A", "Remove from B"}) {
        RecordedWidget button = widget(WidgetKind::Button, caption, 140.0f, 202);
        button.row = 1;
        // Moved well to the right of the name, so the row's widgets together span x 8 to 400. A
        // cell measured by the whole row would be 392 wide; the name alone is 108 - 8 = 100.
        button.min.x = 300.0f;
        button.max.x = 400.0f;
        frame.widgets.push_back(button);
    }
    tree.update(frame, {});
    AtkObject* table = child_at(frame_of(tree), 0);
    AtkObject* cell = atk_table_ref_at(ATK_TABLE(table), 1, 0);
    ASSERT_NE(cell, nullptr);
    EXPECT_TRUE(has_state(cell, ATK_STATE_FOCUSED));
    EXPECT_STREQ(atk_object_get_name(cell), "b");
    // The verdict is the row's second text, also shown in column 1; as the description it is
    // available without leaving the name.
    EXPECT_STREQ(atk_object_get_description(cell), "identical");
    gint x = 0, y = 0, width = 0, height = 0;
    atk_component_get_extents(ATK_COMPONENT(cell), &x, &y, &width, &height, ATK_XY_WINDOW);
    EXPECT_EQ(y, 140);  // the name's place, not the whole row's
    EXPECT_EQ(width, 100);

    // The focus moves on to a button: the name's cell lets it go.
    frame.widgets[0].focused = false;
    // widgets[1] is "Remove from A" in the same row, so focus staying within the row is not enough
    // to keep the name's cell focused.
    frame.widgets[1].focused = true;
    tree.update(frame, {});
    EXPECT_FALSE(has_state(cell, ATK_STATE_FOCUSED));
    g_object_unref(cell);
}

TEST(AccessibleTree, ModalDialogHoldsItsWidgetsAndFocusFollowsTheRecord) {
    AccessibleTree tree("zintara", "Zintara!");
    ui::FrameRecorder frame;
    frame.widgets.push_back(widget(WidgetKind::Button, "Remove identical from B", 8.0f, 104));
    frame.widgets[0].focused = true;
    tree.update(frame, {});
    AtkObject* window = frame_of(tree);
    AtkObject* opener = child_at(window, 0);
    EXPECT_TRUE(has_state(opener, ATK_STATE_FOCUSED));

    frame.widgets[0].focused = false;
    // The elements of this list must share one type, so the label's id is written 0u like the
    // others; a plain 0 would give a different tuple and not compile.
    for (const auto& [kind, text, id] :
         {std::tuple{WidgetKind::Label, "Remove 2 identical copies from folder B?", 0u},
          std::tuple{WidgetKind::Button, "Remove", 105u},
          std::tuple{WidgetKind::Button, "Cancel", 106u}}) {
        RecordedWidget inside = widget(kind, text, 50.0f, id, kDialogWindow);
        inside.in_modal = true;
        inside.focused = id == 106u;
        frame.widgets.push_back(inside);
    }
    frame.dialog = ui::RecordedDialog{"Remove identical copies", ImVec2(20, 40), ImVec2(300, 200)};
    tree.update(frame, {});
    // The dialog adds a single child to the frame. Its three widgets appear beneath it, not beside
    // the button that was there before.
    EXPECT_EQ(described_children(window),
              (std::vector<std::string>{"push button:Remove identical from B",
                                        "dialog:Remove identical copies"}));
    AtkObject* dialog = child_at(window, 1);
    EXPECT_TRUE(has_state(dialog, ATK_STATE_MODAL));
    EXPECT_EQ(described_children(dialog),
              (std::vector<std::string>{"label:Remove 2 identical copies from folder B?",
                                        "push button:Remove", "push button:Cancel"}));
    EXPECT_TRUE(has_state(child_at(dialog, 2), ATK_STATE_FOCUSED));
    EXPECT_FALSE(has_state(opener, ATK_STATE_FOCUSED));

    // Closing takes both steps: the dialog's widgets are cut from the record, leaving the first
    // button, and the dialog itself is cleared.
    frame.widgets.resize(1);
    frame.dialog.reset();
    tree.update(frame, {});
    EXPECT_EQ(described_children(window),
              (std::vector<std::string>{"push button:Remove identical from B"}));
}

TEST(AccessibleTree, NewsIsReadOutAsANotificationWhenItAppearsOrChanges) {
    AccessibleTree tree("zintara", "Zintara!");
    ui::FrameRecorder frame;
    frame.widgets.push_back(widget(WidgetKind::Button, "Find matching files", 8.0f, 102));
    frame.widgets.push_back(widget(WidgetKind::Label, "Searching\u2026 12 entries", 8.0f));
    // The first frame has a label without news, so no notification is expected among the children.
    tree.update(frame, {});
    AtkObject* window = frame_of(tree);
    EXPECT_EQ(described_children(window),
              (std::vector<std::string>{"push button:Find matching files",
                                        "label:Searching\u2026 12 entries"}));

    struct Step {
        std::vector<std::pair<std::string, std::string>> labels;  // text, news
        const char* told;                                         // null: nothing read out
    };
    // What is told is the news that differs from the frame before. In the fourth step "3 matches"
    // becomes "2 matches" and the removal is new, while "1 identical" was already there and is
    // left out; the two pieces are joined with ". ".
    const Step steps[] = {
        {{{"3 matches", "3 matches"}}, "3 matches"},
        {{{"3 matches", "3 matches"}}, nullptr},  // told once, not every frame
        {{{"3 matches", "3 matches"}, {"\u00b7 1 identical", "1 identical"}}, "1 identical"},
        {{{"2 matches", "2 matches"},
          {"\u00b7 1 identical", "1 identical"},
          {"Removed notes.txt from folder B", "Removed notes.txt from folder B"}},
         "2 matches. Removed notes.txt from folder B"},
        {{{"2 matches", "2 matches"}, {"comparing 1 of 2", ""}}, nullptr},  // not news
    };
    // Each message is a notification of its own that shows as it comes; the ones before keep
    // their words, for a reader that gets to their events late.
    AtkObject* newest = nullptr;
    // Holds bare pointers without references, so reading the earlier notices relies on the tree
    // keeping them after they have left the frame's children.
    std::vector<std::pair<AtkObject*, std::string>> told;
    for (const Step& step : steps) {
        // Keeps the button and drops the previous step's labels, so each step describes a complete
        // frame.
        frame.widgets.resize(1);
        for (const auto& [text, news] : step.labels) {
            frame.widgets.push_back(widget(WidgetKind::Label, text, 8.0f));
            frame.widgets.back().news = news;
        }
        tree.update(frame, {});
        AtkObject* last = child_at(window, atk_object_get_n_accessible_children(window) - 1);
        if (step.told == nullptr) {
            // A quiet step leaves the last notification in place as the last child, the very same
            // object.
            EXPECT_EQ(last, newest) << "nothing new to tell";
            continue;
        }
        // It has to be a new object; renaming the old one would change words a reader may not have
        // fetched yet.
        ASSERT_NE(last, newest) << step.told;
        newest = last;
        EXPECT_EQ(atk_object_get_role(newest), ATK_ROLE_NOTIFICATION);
        EXPECT_STREQ(atk_object_get_name(newest), step.told);
        EXPECT_TRUE(has_state(newest, ATK_STATE_SHOWING));
        told.emplace_back(newest, step.told);
        for (const auto& [notice, words] : told) {
            EXPECT_STREQ(atk_object_get_name(notice), words.c_str());
        }
    }
    // Only the newest is among the frame's children, after the texts.
    const auto children = described_children(window);
    EXPECT_EQ(
        std::count_if(children.begin(), children.end(),
                      [](const std::string& child) { return child.starts_with("notification:"); }),
        1);
    EXPECT_EQ(children.back(), "notification:2 matches. Removed notes.txt from folder B");
}

TEST(AccessibleTree, TheFrameIsActiveWhileTheWindowHasTheKeyboard) {
    AccessibleTree tree("zintara", "Zintara!");
    ui::FrameRecorder frame;
    frame.widgets.push_back(widget(WidgetKind::Button, "Open folder A", 8.0f, 101));
    frame.widgets[0].focused = true;
    tree.update(frame, {});
    AtkObject* window = frame_of(tree);
    std::vector<std::string> events;
    // Each signal's own name is passed as its user data, so one handler serves all three. The cast
    // only satisfies the non-const pointer type: the handler just reads the literal, which lives
    // as long as the program.
    for (const char* signal : {"create", "activate", "deactivate"}) {
        g_signal_connect_data(window, signal, G_CALLBACK(+[](AtkObject*, gpointer name) {
                                  current_events->push_back(static_cast<const char*>(name));
                              }),
                              const_cast<char*>(signal), nullptr, GConnectFlags(0));
    }
    // Must be set before the first window_activated call, because the handlers write through this
    // pointer unchecked.
    current_events = &events;
    int focus_events = 0;
    g_signal_connect(
        child_at(window, 0), "focus-event",
        G_CALLBACK(+[](AtkObject*, gboolean, gpointer count) { ++*static_cast<int*>(count); }),
        &focus_events);
    EXPECT_FALSE(has_state(window, ATK_STATE_ACTIVE));
    tree.window_activated(true);
    EXPECT_TRUE(has_state(window, ATK_STATE_ACTIVE));
    // A repeated true changes nothing and adds no event.
    tree.window_activated(true);
    tree.window_activated(false);
    EXPECT_FALSE(has_state(window, ATK_STATE_ACTIVE));
    tree.window_activated(true);
    // Created once, as it first gets the keyboard; the focused button told again each time.
    EXPECT_EQ(events, (std::vector<std::string>{"create", "activate", "deactivate", "activate"}));
    // One for each time the window gains the keyboard: the repeated activation and the
    // deactivation add none.
    EXPECT_EQ(focus_events, 2);
    // events is local to this test, so the global must not go on pointing at it.
    current_events = nullptr;
}

TEST(AccessibleTree, AnotherToolkitsWindowAnnouncedOnTheRootIsTheApplicationsChild) {
    AccessibleTree tree("zintara", "Zintara!");
    // From here atk_get_root, which takes no argument, answers with this tree's root for the whole
    // process.
    install_atk_hooks(tree.root());
    AtkObject* app = atk_get_root();
    ASSERT_EQ(app, tree.root());
    // As the folder chooser's toolkit announces its window.
    AtkObject* chooser = ATK_OBJECT(g_object_new(ATK_TYPE_OBJECT, nullptr));
    atk_object_set_role(chooser, ATK_ROLE_FILE_CHOOSER);
    atk_object_set_name(chooser, "Select Folder");
    atk_object_set_parent(chooser, app);
    // The signal alone makes the chooser a child of the application; no frame is recorded and
    // update is never called in this test.
    g_signal_emit_by_name(app, "children-changed::add", 1u, chooser);
    EXPECT_EQ(described_children(app),
              (std::vector<std::string>{"frame:Zintara!", "file chooser:Select Folder"}));
    g_signal_emit_by_name(app, "children-changed::remove", 1u, chooser);
    EXPECT_EQ(described_children(app), (std::vector<std::string>{"frame:Zintara!"}));
    g_object_unref(chooser);
    // Withdraws the root before the tree that owns it is destroyed, so that later tests do not
    // inherit it.
    install_atk_hooks(nullptr);
}

}  // namespace
}  // namespace zintara::accessibility
