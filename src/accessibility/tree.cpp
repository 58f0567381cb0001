/*
 * Keeps a tree of ATK objects in step with the frames the window lays out. update() takes a
 * recorded frame, reuses the object of each widget it has seen before and emits signals for what
 * changed, so that assistive programs hear differences and not a new window per frame. The list is
 * a table whose cells are made when asked for and cached by pair and column. The tree owns one
 * reference to each of its objects, while children lists and focused_ only borrow: an object must
 * leave both before retire() drops it. Presses travel the other way, noted by press() and fetched
 * with take_press().
 */
#include "accessibility/tree.h"

#include <algorithm>
#include <cmath>

namespace zintara::accessibility {

namespace {

// Marks the keys of texts, which have no identity of their own. The key holds the window's id in
// its upper half and this bit plus a running number in the lower: the second text of window 0x12
// gets 0x12'8000'0001. A button's key is its plain 32-bit id.
constexpr uint64_t kLabelTag = 0x8000'0000ULL;
// These positions must match the titles in column_title() and the -1 entries in cell_text().
constexpr int kButtonColumnA = 4;
constexpr int kButtonColumnB = 7;
// More than labels: update() finds a row's buttons by comparing their text with these, and press()
// sends the cell's name back as the button to press. They must equal the text the window draws.
const char* const kRemoveA = "Remove from A";
const char* const kRemoveB = "Remove from B";

constexpr int kNameColumn = 0;

bool is_button_column(int column) { return column == kButtonColumnA || column == kButtonColumnB; }
// The cells that take the focus and a "click": the name opens the pair up close.
bool is_active_column(int column) { return column == kNameColumn || is_button_column(column); }

// The row's text shown in a column other than a button's.
const std::string& cell_text(const ui::RecordedRow& row, int column) {
    // Skips the button columns: column 5, the first after a button, shows text 4. The -1 entries
    // must not be asked for, as they would index far outside the texts; callers test
    // is_button_column() first.
    static const int kTextOf[] = {0, 1, 2, 3, -1, 4, 5, -1};
    return row.texts[static_cast<size_t>(kTextOf[column])];
}

// Called for the nodes on each frame, so an unchanged name must not be set again: that could send
// an event for nothing.
void set_name(AtkObject* node, const std::string& name) {
    const char* now = atk_object_get_name(node);
    if (now != nullptr && name == now) return;
    atk_object_set_name(node, name.c_str());  // the bridge sends the name change
}

void set_description(AtkObject* node, const std::string& description) {
    const char* now = atk_object_get_description(node);
    if (now != nullptr && description == now) return;
    atk_object_set_description(node, description.c_str());
}

// What a row's buttons act on, for those who cannot see the row: "notes.txt, A cut short".
std::string pair_description(const ui::RecordedRow& row) {
    const std::string& verdict = row.texts[1];
    return verdict.empty() ? row.texts[0] : row.texts[0] + ", " + verdict;
}

// `field` is the node's own fact. It is stored before the signal goes out, so a listener that asks
// for the states during the signal already sees the new value.
void set_state(AtkObject* node, bool& field, bool value, AtkStateType state) {
    if (field == value) return;
    field = value;
    atk_object_notify_state_change(node, state, value ? TRUE : FALSE);
}

bool is_shown_text(const ui::RecordedWidget& widget) {
    return widget.kind == ui::WidgetKind::Label || widget.kind == ui::WidgetKind::MonoLabel;
}

}  // namespace

AccessibleTree::AccessibleTree(const std::string& program, const std::string& title)
    : application_(make_node(NodeType::Application, ATK_ROLE_APPLICATION, program)),
      frame_(make_node(NodeType::Window, ATK_ROLE_FRAME, title)) {
    info_of(application_).host = this;
    info_of(frame_).host = this;
    // A borrowed pointer: the reference that keeps the frame alive is frame_'s.
    info_of(application_).children = {frame_};
    info_of(frame_).index_in_parent = 0;
    atk_object_set_parent(frame_, application_);
}

AccessibleTree::~AccessibleTree() {
    drop_table();
    drop_dialog();
    for (auto& [key, node] : nodes_) retire(node);
    if (notice_ != nullptr) retire(notice_);
    for (AtkObject* notice : told_notices_) retire(notice);
    // The frame may live on in someone else's hands. Without a host it reports no children, so the
    // stale pointers left in its list are not followed.
    info_of(frame_).host = nullptr;
    info_of(application_).host = nullptr;
    g_object_unref(frame_);
    g_object_unref(application_);
}

void AccessibleTree::window_shown() { g_signal_emit_by_name(frame_, "create"); }

void AccessibleTree::window_activated(bool active) {
    NodeInfo& facts = info_of(frame_);
    // A repeated report of the same state sends nothing.
    if (facts.active == active) return;
    if (active && !created_told_) {
        // The bridge sends nothing before the bus's registry has answered it: the frame's
        // creation at start-up may not have reached anyone.
        g_signal_emit_by_name(frame_, "create");
        created_told_ = true;
    }
    set_state(frame_, facts.active, active, ATK_STATE_ACTIVE);
    g_signal_emit_by_name(frame_, active ? "activate" : "deactivate");
    // Whatever has the keyboard in the window is told again as the window gets it.
    if (active && focused_ != nullptr) g_signal_emit_by_name(focused_, "focus-event", TRUE);
}

// The host goes first, so whoever asks during the signal finds the node defunct. The node may be
// freed here: callers must forget their own pointer, and clear focused_ if it is this node.
void AccessibleTree::retire(AtkObject* node) {
    info_of(node).host = nullptr;
    atk_object_notify_state_change(node, ATK_STATE_DEFUNCT, TRUE);
    g_object_unref(node);
}

AccessibleTree::Rect AccessibleTree::to_pixels(ImVec2 min, ImVec2 max) const {
    const auto pixel = [this](float points) {
        return static_cast<int>(std::lround(points * placement_.pixels_per_point));
    };
    // The size is the difference of the rounded edges, not a rounded size, so neighbours neither
    // overlap nor leave a gap. At 1.5 pixels per point, a widget from 1 to 4 has the edges 2 and 6
    // and a width of 4, although 3 * 1.5 would round to 5; the next widget starts at 6.
    return Rect{pixel(min.x), pixel(min.y), pixel(max.x) - pixel(min.x),
                pixel(max.y) - pixel(min.y)};
}

// Finds the object of a key or makes it, then brings its text, place and states up to date. Role,
// focusability, checkability and widget id are fixed when it is made, so one key must keep
// standing for the same sort of widget.
AtkObject* AccessibleTree::node_for(uint64_t key, const ui::RecordedWidget& widget) {
    const bool button = widget.kind == ui::WidgetKind::Button;
    auto it = nodes_.find(key);
    if (it == nodes_.end()) {
        const AtkRole role = !button            ? ATK_ROLE_LABEL
                             : widget.checkable ? ATK_ROLE_CHECK_BOX
                                                : ATK_ROLE_PUSH_BUTTON;
        AtkObject* node = make_node(button ? NodeType::Button : NodeType::Plain, role, widget.text);
        NodeInfo& facts = info_of(node);
        facts.host = this;
        facts.focusable = button;
        facts.checkable = widget.checkable;
        facts.widget_id = widget.id;
        it = nodes_.emplace(key, node).first;
    }
    AtkObject* node = it->second;
    set_name(node, widget.text);
    NodeInfo& facts = info_of(node);
    const Rect rect = to_pixels(widget.min, widget.max);
    facts.x = rect.x;
    facts.y = rect.y;
    facts.width = rect.width;
    facts.height = rect.height;
    set_state(node, facts.enabled, !widget.disabled, ATK_STATE_ENABLED);
    if (facts.checkable) set_state(node, facts.checked, widget.checked, ATK_STATE_CHECKED);
    return node;
}

// Compares the old and new lists by object and reports the differences: from {A, B, C} to {A, C,
// D}, B is removed at its old index 1 and D added at its new index 2, while C moves from 2 to 1
// without a signal. Removed objects are passed to the listeners, so they must still be alive:
// retire them afterwards. The list comes by value, so it may be built from the parent's current
// one.
void AccessibleTree::set_children(AtkObject* parent, std::vector<AtkObject*> children) {
    NodeInfo& facts = info_of(parent);
    std::vector<AtkObject*>& old = facts.children;
    for (size_t i = 0; i < old.size(); ++i) {
        if (std::find(children.begin(), children.end(), old[i]) == children.end()) {
            g_signal_emit_by_name(parent, "children-changed::remove", static_cast<guint>(i),
                                  old[i]);
        }
    }
    for (size_t i = 0; i < children.size(); ++i) {
        info_of(children[i]).index_in_parent = static_cast<int>(i);
        if (std::find(old.begin(), old.end(), children[i]) == old.end()) {
            atk_object_set_parent(children[i], parent);
            g_signal_emit_by_name(parent, "children-changed::add", static_cast<guint>(i),
                                  children[i]);
        }
    }
    old = std::move(children);
}

void AccessibleTree::update(const ui::FrameRecorder& frame, const WindowPlacement& placement) {
    // Must come first: to_pixels() uses its scale for every rectangle below.
    placement_ = placement;
    NodeInfo& window = info_of(frame_);
    window.width = placement.width;
    window.height = placement.height;

    std::vector<AtkObject*> top;
    std::vector<AtkObject*> in_dialog;
    std::unordered_map<uint64_t, AtkObject*> seen;
    std::map<ImGuiID, uint64_t> texts_per_window;
    std::vector<std::pair<uint64_t, std::string>> news;
    AtkObject* focused = nullptr;
    rows_in_view_.clear();
    // Puts the table among the window's children where it was drawn. The call in the loop handles
    // a table before widget i, the one after the loop a table behind the last widget: with five
    // widgets, a widgets_before of 5 is met only there.
    const auto place_table = [&](size_t before) {
        if (frame.table && frame.table->widgets_before == before) {
            update_table(frame);
            top.push_back(table_);
        }
    };
    for (size_t i = 0; i < frame.widgets.size(); ++i) {
        place_table(i);
        const ui::RecordedWidget& widget = frame.widgets[i];
        const bool button = widget.kind == ui::WidgetKind::Button;
        if (widget.in_tooltip || !(button || is_shown_text(widget))) continue;
        if (widget.row >= 0) {
            // The list's widgets are the table's cells: only where they lie is kept.
            RowRects& rects = rows_in_view_[widget.row];
            const Rect rect = to_pixels(widget.min, widget.max);
            // A width of zero means that no widget of this row has been met yet; later ones widen
            // the rectangle to cover both.
            if (rects.row.width == 0) {
                rects.row = rect;
            } else {
                // The far edges are worked out before x and y move. A name from 10 to 110 and a
                // button from 200 to 260 give a right edge of 260 and a width of 250.
                const int right = std::max(rects.row.x + rects.row.width, rect.x + rect.width);
                const int bottom = std::max(rects.row.y + rects.row.height, rect.y + rect.height);
                rects.row.x = std::min(rects.row.x, rect.x);
                rects.row.y = std::min(rects.row.y, rect.y);
                rects.row.width = right - rects.row.x;
                rects.row.height = bottom - rects.row.y;
            }
            // The activatable widget of a row is its name; its own rectangle is kept apart from
            // the row's.
            if (widget.activatable) {
                rects.name = rect;
                rects.name_focused = widget.focused;
            }
            if (button && widget.text == kRemoveA) {
                rects.button_a = rect;
                rects.button_a_focused = widget.focused;
            }
            if (button && widget.text == kRemoveB) {
                rects.button_b = rect;
                rects.button_b_focused = widget.focused;
            }
            continue;
        }
        // A button by its identity; a text by its place among its window's texts, so a count
        // that changes keeps its object and is announced as a name change.
        const uint64_t key =
            button && widget.id != 0
                ? widget.id
                : (uint64_t{widget.window} << 32) | kLabelTag | texts_per_window[widget.window]++;
        AtkObject* node = node_for(key, widget);
        if (seen.count(key) != 0) continue;  // one object per identity
        seen.emplace(key, node);
        if (!widget.news.empty()) news.emplace_back(key, widget.news);
        (widget.in_modal ? in_dialog : top).push_back(node);
        if (widget.focused) focused = node;
    }
    place_table(frame.widgets.size());

    // The list is rebuilt on each frame, so the newest notice is added again; otherwise
    // set_children() would report it as removed.
    if (notice_ != nullptr) top.push_back(notice_);
    if (frame.dialog) {
        if (dialog_ == nullptr) {
            dialog_ = make_node(NodeType::Window, ATK_ROLE_DIALOG, frame.dialog->title);
            info_of(dialog_).host = this;
            info_of(dialog_).modal = true;
        }
        set_name(dialog_, frame.dialog->title);
        const Rect rect = to_pixels(frame.dialog->min, frame.dialog->max);
        NodeInfo& facts = info_of(dialog_);
        facts.x = rect.x;
        facts.y = rect.y;
        facts.width = rect.width;
        facts.height = rect.height;
        // Filled before the dialog joins the frame, so it already has its contents when it is
        // announced.
        set_children(dialog_, std::move(in_dialog));
        top.push_back(dialog_);
    }
    // Runs before the drops below: a dialog or table that has gone is reported as removed while
    // its object still exists.
    set_children(frame_, std::move(top));
    if (!frame.dialog) drop_dialog();
    if (!frame.table) drop_table();

    // Objects that the frame no longer shows.
    for (auto it = nodes_.begin(); it != nodes_.end();) {
        if (seen.count(it->first) == 0) {
            if (focused_ == it->second) focused_ = nullptr;
            retire(it->second);
            it = nodes_.erase(it);
        } else {
            ++it;
        }
    }
    // Needs the new table record and the complete rows_in_view_, so it waits until the widgets
    // have been gone through.
    update_cells();
    // No widget outside the list has the focus, so look for it in the rows. ref_cell() makes the
    // cell if nobody has asked for it yet, as the focus needs an object to be told on.
    if (focused == nullptr) {
        for (const auto& [row, rects] : rows_in_view_) {
            if (rects.name_focused || rects.button_a_focused || rects.button_b_focused) {
                AtkObject* cell = ref_cell(row, rects.name_focused       ? kNameColumn
                                                : rects.button_a_focused ? kButtonColumnA
                                                                         : kButtonColumnB);
                if (cell != nullptr) {
                    focused = cell;
                    g_object_unref(cell);  // the cache keeps it
                }
            }
        }
    }
    update_focus(focused);
    tell_news(news);
}

// Announces a widget's news once, when it first appears or its text changes. Two new texts in one
// frame, "Copied" and "2 skipped", become the single message "Copied. 2 skipped".
void AccessibleTree::tell_news(const std::vector<std::pair<uint64_t, std::string>>& news) {
    std::string message;
    std::unordered_map<uint64_t, std::string> told;
    for (const auto& [key, text] : news) {
        const auto before = news_told_.find(key);
        if (before == news_told_.end() || before->second != text) {
            if (!message.empty()) message.append(". ");
            message.append(text);
        }
        told.emplace(key, text);
    }
    // Replaced even when there is nothing to say: a widget without news in this frame is
    // forgotten, and the same text is told again if it comes back.
    news_told_ = std::move(told);
    if (message.empty()) return;
    // A notification is read out as it shows. Each message has its own: an assistive program
    // reads the name when it gets to the event, by which time a shared one could say the next
    // message. The last few stay alive for such late readers; only the newest is a child.
    AtkObject* notice = make_node(NodeType::Plain, ATK_ROLE_NOTIFICATION, message);
    NodeInfo& facts = info_of(notice);
    facts.host = this;
    // Starts hidden so that set_state() at the end finds a change to report, once the notice has
    // its place in the frame.
    facts.showing = false;
    // A copy with the previous notice swapped for the new one; set_children() needs the old list
    // untouched to find the difference.
    std::vector<AtkObject*> children = info_of(frame_).children;
    const auto old = std::find(children.begin(), children.end(), notice_);
    if (old != children.end()) children.erase(old);
    children.push_back(notice);
    set_children(frame_, std::move(children));
    if (notice_ != nullptr) told_notices_.push_back(notice_);
    // Retires the oldest notice, which left the frame's children when the next one replaced it.
    if (told_notices_.size() > kNoticesKept) {
        retire(told_notices_.front());
        told_notices_.pop_front();
    }
    notice_ = notice;
    set_state(notice_, facts.showing, true, ATK_STATE_SHOWING);
}

void AccessibleTree::update_table(const ui::FrameRecorder& frame) {
    const ui::RecordedTable& table = *frame.table;
    if (table_ == nullptr) {
        table_ = make_node(NodeType::Table, ATK_ROLE_TABLE, "Matching files");
        info_of(table_).host = this;
        for (int column = 0; column < kColumns; ++column) {
            AtkObject* header =
                make_node(NodeType::Plain, ATK_ROLE_COLUMN_HEADER, column_title(column));
            info_of(header).host = this;
            atk_object_set_parent(header, table_);
            headers_[static_cast<size_t>(column)] = header;
        }
    }
    // Read before the record is replaced below, as both compare the old frame with the new.
    const int old_rows = table_record_ ? table_record_->row_count : 0;
    const bool rearranged = table_record_ && table_record_->arrangement != table.arrangement;
    table_record_ = table;
    const Rect rect = to_pixels(table.min, table.max);
    NodeInfo& facts = info_of(table_);
    facts.x = rect.x;
    facts.y = rect.y;
    facts.width = rect.width;
    facts.height = rect.height;
    if (rearranged) {
        // Pairs hidden or shown again: every row may hold another pair now.
        g_signal_emit_by_name(table_, "model-changed");
        return;
    }
    for (const int row : table.removed_rows) {
        g_signal_emit_by_name(table_, "row-deleted", row, 1);
    }
    // Removals alone must explain the new count. From 10 rows with 2 removed, 8 are expected: 8
    // sends nothing more, while 9 means that rows were added and the whole model is announced as
    // changed. On the first frame the old count is 0, so a table with rows is announced this way
    // too.
    const int expected = old_rows - static_cast<int>(table.removed_rows.size());
    if (table.row_count != expected) g_signal_emit_by_name(table_, "model-changed");
}

// The new reference is the caller's to drop; the tree's own keeps the header alive until
// drop_table().
AtkObject* AccessibleTree::ref_column_header(int column) {
    if (table_ == nullptr || column < 0 || column >= kColumns) return nullptr;
    return ATK_OBJECT(g_object_ref(headers_[static_cast<size_t>(column)]));
}

int AccessibleTree::table_rows() const { return table_record_ ? table_record_->row_count : 0; }

// Looks the pair up by its key, since the cell stores no row: a cell keeps standing for the same
// pair when rows above it go.
int AccessibleTree::row_of_cell(AtkObject* cell) const {
    if (!table_record_) return -1;
    const std::optional<int> row = table_record_->index_of(info_of(cell).row_key);
    return row ? *row : -1;
}

// Returns a new reference to the cell of the pair now in `row`, from the cache or freshly made;
// null outside the table. The cache is keyed by pair and not by row number, so removed rows do not
// mix up the cells.
AtkObject* AccessibleTree::ref_cell(int row, int column) {
    if (!table_record_ || table_ == nullptr || column < 0 || column >= kColumns) return nullptr;
    const std::optional<ui::RecordedRow> shown = table_record_->row(row);
    if (!shown) return nullptr;
    const CellKey key{shown->key, column};
    auto it = cells_.find(key);
    if (it == cells_.end()) {
        // Room is made before the new cell goes in, so the cache does not outgrow kMostCells. The
        // cell asked for longest ago goes, even if it has the focus; whoever still holds it sees
        // it as defunct.
        if (cells_.size() >= kMostCells) {
            const auto oldest =
                std::min_element(cells_.begin(), cells_.end(), [](const auto& a, const auto& b) {
                    return a.second.last_asked < b.second.last_asked;
                });
            if (focused_ == oldest->second.node) focused_ = nullptr;
            retire(oldest->second.node);
            cells_.erase(oldest);
        }
        // The name cell has the role of a table cell but the button type, which gives it the
        // "click" action.
        AtkObject* node =
            is_button_column(column)
                ? make_node(NodeType::Button, ATK_ROLE_PUSH_BUTTON,
                            column == kButtonColumnA ? kRemoveA : kRemoveB)
                : make_node(column == kNameColumn ? NodeType::Button : NodeType::Plain,
                            ATK_ROLE_TABLE_CELL, cell_text(*shown, column));
        NodeInfo& facts = info_of(node);
        facts.host = this;
        facts.row_key = shown->key;
        facts.column = column;
        facts.focusable = is_active_column(column);
        atk_object_set_parent(node, table_);
        it = cells_.emplace(key, Cell{node, 0}).first;
        refresh_cell(node, *shown);
    }
    // A request counter serves as the clock. The refresh on each frame does not count, so cells
    // nobody asks for grow old.
    it->second.last_asked = ++requests_;
    return ATK_OBJECT(g_object_ref(it->second.node));
}

void AccessibleTree::refresh_cell(AtkObject* cell, const ui::RecordedRow& row) {
    NodeInfo& facts = info_of(cell);
    // A button cell's name stays as made, as press() sends it back; the pair it acts on goes into
    // the description.
    if (is_button_column(facts.column)) {
        set_description(cell, pair_description(row));
    } else {
        set_name(cell, cell_text(row, facts.column));
    }
    // A focused name says its pair's verdict after it.
    if (facts.column == kNameColumn) set_description(cell, row.texts[1]);
    // A row that was not drawn in this frame has no rectangles: its cells get an empty one and
    // stop showing.
    const std::optional<int> index = table_record_->index_of(row.key);
    const auto shown = index ? rows_in_view_.find(*index) : rows_in_view_.end();
    Rect rect;
    if (shown != rows_in_view_.end()) {
        const RowRects& rects = shown->second;
        // The plain text cells have no rectangle of their own and take the whole row's, as does a
        // name without one.
        rect = facts.column == kButtonColumnA                         ? rects.button_a
               : facts.column == kButtonColumnB                       ? rects.button_b
               : facts.column == kNameColumn && rects.name.width != 0 ? rects.name
                                                                      : rects.row;
    }
    facts.x = rect.x;
    facts.y = rect.y;
    facts.width = rect.width;
    facts.height = rect.height;
    set_state(cell, facts.showing, shown != rows_in_view_.end(), ATK_STATE_SHOWING);
    if (is_button_column(facts.column)) {
        // Only the buttons follow this flag; a name cell stays enabled and can be opened while
        // they are greyed out.
        set_state(cell, facts.enabled, table_record_->buttons_enabled, ATK_STATE_ENABLED);
    }
}

// Refreshes the cached cells after a frame and retires those whose pair is gone. They are looked
// up by key, as a pair may have moved to another row.
void AccessibleTree::update_cells() {
    for (auto it = cells_.begin(); it != cells_.end();) {
        const std::optional<int> index =
            table_record_ ? table_record_->index_of(it->first.first) : std::nullopt;
        const std::optional<ui::RecordedRow> row =
            index ? table_record_->row(*index) : std::nullopt;
        if (!row) {
            // Its pair left the list.
            if (focused_ == it->second.node) focused_ = nullptr;
            retire(it->second.node);
            it = cells_.erase(it);
            continue;
        }
        refresh_cell(it->second.node, *row);
        ++it;
    }
}

void AccessibleTree::update_focus(AtkObject* focused) {
    if (focused == focused_) return;
    // The old holder loses the state before the new one gets it, so two objects are not reported
    // as focused at once. focused_ must still be alive here, which is why it is cleared wherever
    // its node is retired.
    if (focused_ != nullptr)
        set_state(focused_, info_of(focused_).focused, false, ATK_STATE_FOCUSED);
    focused_ = focused;
    if (focused_ == nullptr) return;
    set_state(focused_, info_of(focused_).focused, true, ATK_STATE_FOCUSED);
    g_signal_emit_by_name(focused_, "focus-event", TRUE);
}

// Harmless without a table: update() calls this on each frame that has none, and the destructor
// calls it too. The cells go before the table that is their parent.
void AccessibleTree::drop_table() {
    for (auto& [key, cell] : cells_) {
        if (focused_ == cell.node) focused_ = nullptr;
        retire(cell.node);
    }
    cells_.clear();
    table_record_.reset();
    if (table_ == nullptr) return;
    for (AtkObject*& header : headers_) {
        retire(header);
        header = nullptr;
    }
    retire(table_);
    table_ = nullptr;
}

void AccessibleTree::drop_dialog() {
    if (dialog_ == nullptr) return;
    // The contents belong to nodes_ and are retired there; the dialog only borrowed them.
    info_of(dialog_).children.clear();
    retire(dialog_);
    dialog_ = nullptr;
}

std::optional<ui::RemotePress> AccessibleTree::take_press() {
    // Hands the press over once and leaves none behind.
    return std::exchange(press_, std::nullopt);
}

size_t AccessibleTree::object_count() const {
    // The 2 are the application and the frame; a table counts with its column headers. Retired
    // objects that others still hold are not included.
    return 2 + nodes_.size() + cells_.size() + (table_ != nullptr ? 1 + kColumns : 0) +
           (notice_ != nullptr ? 1 : 0) + told_notices_.size() + (dialog_ != nullptr ? 1 : 0);
}

void AccessibleTree::window_origin(int& x, int& y) const {
    x = placement_.x;
    y = placement_.y;
}

// Called while the window's thread dispatches GLib, from button_do_action(). It only stores the
// press, and a second one before take_press() replaces the first. A cell's press names its pair by
// key, so it still means the right pair if rows move before the next frame; the name column sends
// kRowNameId, a button cell its label, and a button outside the list its widget id.
void AccessibleTree::press(AtkObject* button) {
    const NodeInfo& facts = info_of(button);
    if (facts.column == kNameColumn) {
        press_ = ui::RemotePress{0, facts.row_key, ui::kRowNameId};
    } else if (facts.column >= 0) {
        press_ = ui::RemotePress{0, facts.row_key, atk_object_get_name(button)};
    } else {
        press_ = ui::RemotePress{facts.widget_id, {}, {}};
    }
}

}  // namespace zintara::accessibility
