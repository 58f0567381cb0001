/*
 * Defines the GObject types through which ATK reads the window. Calls from ATK arrive in the
 * functions below, which answer from the node's own NodeInfo or, where the answer depends on the
 * whole tree, ask its NodeHost. A null host means that the tree has let the node go: someone may
 * still hold a reference, so the functions check for it before they use the host. The button,
 * table, window and application types derive from the plain node and add an interface or replace
 * its child functions. make_node() creates them and info_of() gives the tree access to their
 * facts.
 */
#include "accessibility/nodes.h"

#include "accessibility/atk_hooks.h"

namespace zintara::accessibility {

// Declared ahead because info() needs the type before the macro further down defines it.
GType zt_node_get_type();

namespace {

// The parent structure must stay the first member, here and in the derived types: GObject casts
// between them by address. `info` is a pointer because GObject allocates the instance as raw
// memory and runs no C++ constructors; zt_node_init() creates it and node_finalize() deletes it.
struct ZtNode {
    AtkObject parent;
    NodeInfo* info;
};
struct ZtNodeClass {
    AtkObjectClass parent_class;
};
struct ZtButton {
    ZtNode parent;
};
struct ZtButtonClass {
    ZtNodeClass parent_class;
};
struct ZtTable {
    ZtNode parent;
};
struct ZtTableClass {
    ZtNodeClass parent_class;
};
struct ZtWindow {
    ZtNode parent;
};
struct ZtWindowClass {
    ZtNodeClass parent_class;
};
struct ZtApplication {
    ZtNode parent;
};
struct ZtApplicationClass {
    ZtNodeClass parent_class;
};

// Works for the derived types too, as they begin with a ZtNode. The object must come from
// make_node(): a window adopted from another toolkit has no NodeInfo.
NodeInfo& info(AtkObject* object) {
    return *reinterpret_cast<ZtNode*>(
                G_TYPE_CHECK_INSTANCE_CAST(object, zt_node_get_type(), ZtNode))
                ->info;
}

// AtkObject

gint node_n_children(AtkObject* object) {
    const NodeInfo& node = info(object);
    if (node.host == nullptr) return 0;
    return static_cast<gint>(node.children.size());
}

// Returns a new reference, which the caller must drop; the list itself only borrows its nodes. An
// index outside the list gives null.
AtkObject* node_ref_child(AtkObject* object, gint index) {
    const NodeInfo& node = info(object);
    if (node.host == nullptr || index < 0 || static_cast<size_t>(index) >= node.children.size())
        return nullptr;
    return ATK_OBJECT(g_object_ref(node.children[static_cast<size_t>(index)]));
}

gint node_index_in_parent(AtkObject* object) {
    const NodeInfo& node = info(object);
    if (node.host == nullptr) return -1;
    // A cell's index is worked out on each call, since rows move up when others leave the list.
    // With eight columns, the cell in row 2, column 4 has index 2 * 8 + 4 = 20, matching
    // table_index_at().
    if (node.column >= 0) {
        const int row = node.host->row_of_cell(object);
        return row < 0 ? -1 : row * node.host->table_columns() + node.column;
    }
    return node.index_in_parent;
}

AtkStateSet* node_ref_state_set(AtkObject* object) {
    const NodeInfo& node = info(object);
    AtkStateSet* states = atk_state_set_new();
    // A cell can outlive its pair: until the tree retires it, the missing row already marks it as
    // gone. A defunct node reports no other state.
    const bool gone =
        node.host == nullptr || (node.column >= 0 && node.host->row_of_cell(object) < 0);
    if (gone) {
        atk_state_set_add_state(states, ATK_STATE_DEFUNCT);
        return states;
    }
    if (node.enabled) {
        atk_state_set_add_state(states, ATK_STATE_ENABLED);
        atk_state_set_add_state(states, ATK_STATE_SENSITIVE);
    }
    if (node.focusable) atk_state_set_add_state(states, ATK_STATE_FOCUSABLE);
    if (node.focused) atk_state_set_add_state(states, ATK_STATE_FOCUSED);
    atk_state_set_add_state(states, ATK_STATE_VISIBLE);
    if (node.showing) atk_state_set_add_state(states, ATK_STATE_SHOWING);
    if (node.modal) atk_state_set_add_state(states, ATK_STATE_MODAL);
    if (node.checkable) atk_state_set_add_state(states, ATK_STATE_CHECKABLE);
    if (node.checked) atk_state_set_add_state(states, ATK_STATE_CHECKED);
    // Tells assistive programs not to fetch and keep every child, as the cells are made on
    // request.
    if (atk_object_get_role(object) == ATK_ROLE_TABLE)
        atk_state_set_add_state(states, ATK_STATE_MANAGES_DESCENDANTS);
    if (node.active) atk_state_set_add_state(states, ATK_STATE_ACTIVE);
    return states;
}

// Declared here for the class setup, but defined after the type macros, which create the
// zt_node_parent_class it uses.
void node_finalize(GObject* object);

// AtkComponent

void node_extents(AtkComponent* component, gint* x, gint* y, gint* width, gint* height,
                  AtkCoordType coords) {
    // Positions are kept relative to the window; screen coordinates add the window's origin. A
    // node at x = 40 in a window at x = 300 is reported at 340. A caller may pass null for values
    // it does not want.
    const NodeInfo& node = info(ATK_OBJECT(component));
    int left = node.x;
    int top = node.y;
    if (coords == ATK_XY_SCREEN && node.host != nullptr) {
        int origin_x = 0;
        int origin_y = 0;
        node.host->window_origin(origin_x, origin_y);
        left += origin_x;
        top += origin_y;
    }
    if (x != nullptr) *x = left;
    if (y != nullptr) *y = top;
    if (width != nullptr) *width = node.width;
    if (height != nullptr) *height = node.height;
}

// The one function supplied here: ATK's defaults for position, size and hit tests build on the
// extents.
void component_init(AtkComponentIface* iface) { iface->get_extents = node_extents; }

// AtkAction: one action, "click".

gboolean button_do_action(AtkAction* action, gint index) {
    NodeInfo& node = info(ATK_OBJECT(action));
    // A disabled button refuses the click, and so does one whose tree is gone.
    if (index != 0 || node.host == nullptr || !node.enabled) return FALSE;
    // The tree only notes the press, so TRUE means accepted and not yet carried out: the window
    // acts on it in a later frame.
    node.host->press(ATK_OBJECT(action));
    return TRUE;
}
gint button_n_actions(AtkAction*) { return 1; }
const gchar* button_action_name(AtkAction*, gint index) { return index == 0 ? "click" : nullptr; }
const gchar* button_action_description(AtkAction*, gint index) {
    return index == 0 ? "Presses the button" : nullptr;
}

void action_init(AtkActionIface* iface) {
    iface->do_action = button_do_action;
    iface->get_n_actions = button_n_actions;
    iface->get_name = button_action_name;
    iface->get_description = button_action_description;
}

// AtkTable: rows and cells from the tree, made on request.

NodeHost* host_of(AtkTable* table) { return info(ATK_OBJECT(table)).host; }

gint table_rows(AtkTable* table) {
    NodeHost* host = host_of(table);
    return host == nullptr ? 0 : host->table_rows();
}
gint table_columns(AtkTable* table) {
    NodeHost* host = host_of(table);
    return host == nullptr ? 0 : host->table_columns();
}
AtkObject* table_ref_at(AtkTable* table, gint row, gint column) {
    NodeHost* host = host_of(table);
    return host == nullptr ? nullptr : host->ref_cell(row, column);
}
// Numbers the cells row by row, as table_ref_child() and node_index_in_parent() do; the three must
// agree. Outside the table the answer is -1.
gint table_index_at(AtkTable* table, gint row, gint column) {
    const gint columns = table_columns(table);
    if (row < 0 || column < 0 || column >= columns || row >= table_rows(table)) return -1;
    return row * columns + column;
}
// The reverse of table_index_at(): with eight columns, index 20 is row 20 / 8 = 2 and column 20 %
// 8 = 4. Without a table there are no columns, and the check keeps the division from running on
// zero.
gint table_row_at(AtkTable* table, gint index) {
    const gint columns = table_columns(table);
    return columns > 0 && index >= 0 ? index / columns : -1;
}
gint table_column_at(AtkTable* table, gint index) {
    const gint columns = table_columns(table);
    return columns > 0 && index >= 0 ? index % columns : -1;
}

const gchar* table_column_description(AtkTable*, gint column) { return column_title(column); }

AtkObject* table_column_header(AtkTable* table, gint column) {
    NodeHost* host = host_of(table);
    if (host == nullptr) return nullptr;
    // ATK hands this one out without a reference: the tree keeps the headers.
    AtkObject* header = host->ref_column_header(column);
    if (header != nullptr) g_object_unref(header);
    return header;
}

void table_init(AtkTableIface* iface) {
    iface->get_n_rows = table_rows;
    iface->get_n_columns = table_columns;
    iface->ref_at = table_ref_at;
    iface->get_index_at = table_index_at;
    iface->get_row_at_index = table_row_at;
    iface->get_column_at_index = table_column_at;
    iface->get_column_description = table_column_description;
    iface->get_column_header = table_column_header;
}

// The table's children are its cells, row by row.
gint table_n_children(AtkObject* object) {
    // Replaces node_n_children() for tables: NodeInfo::children stays out of it, and the count
    // comes from the host without making a cell.
    NodeHost* host = info(object).host;
    return host == nullptr ? 0 : host->table_rows() * host->table_columns();
}
AtkObject* table_ref_child(AtkObject* object, gint index) {
    NodeHost* host = info(object).host;
    // The column count is checked before it divides.
    if (host == nullptr || host->table_columns() == 0 || index < 0) return nullptr;
    return host->ref_cell(index / host->table_columns(), index % host->table_columns());
}

// AtkWindow has signals but no functions to fill in. Implementing it is what lets the tree emit
// "create", "activate" and "deactivate" on these nodes.
void window_init(AtkWindowIface*) {}

// The application's own windows, then those of another toolkit in the process.
gint application_n_children(AtkObject* object) {
    return node_n_children(object) + static_cast<gint>(adopted_windows().size());
}
// The adopted windows are numbered after our own. With one window of ours, index 2 is adopted
// window 2 - 1 = 1. Both paths return a new reference, or null past the end.
AtkObject* application_ref_child(AtkObject* object, gint index) {
    if (index < 0) return nullptr;
    const gint own = node_n_children(object);
    if (index < own) return node_ref_child(object, index);
    const auto adopted = static_cast<size_t>(index - own);
    const std::vector<AtkObject*>& windows = adopted_windows();
    return adopted < windows.size() ? ATK_OBJECT(g_object_ref(windows[adopted])) : nullptr;
}

}  // namespace

// The type definitions: GLib's macros, outside the anonymous namespace they name functions in.
G_DEFINE_TYPE_WITH_CODE(ZtNode, zt_node, ATK_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_COMPONENT, component_init))
G_DEFINE_TYPE_WITH_CODE(ZtButton, zt_button, zt_node_get_type(),
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_ACTION, action_init))
G_DEFINE_TYPE_WITH_CODE(ZtTable, zt_table, zt_node_get_type(),
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_TABLE, table_init))
G_DEFINE_TYPE_WITH_CODE(ZtWindow, zt_window, zt_node_get_type(),
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_WINDOW, window_init))
G_DEFINE_TYPE(ZtApplication, zt_application, zt_node_get_type())

static void zt_node_class_init(ZtNodeClass* klass) {
    AtkObjectClass* object = ATK_OBJECT_CLASS(klass);
    object->get_n_children = node_n_children;
    object->ref_child = node_ref_child;
    object->get_index_in_parent = node_index_in_parent;
    object->ref_state_set = node_ref_state_set;
    G_OBJECT_CLASS(klass)->finalize = node_finalize;
}
// GObject runs this for the derived types as well, before their own init, so a node has its facts
// by the time make_node() gets it.
static void zt_node_init(ZtNode* node) { node->info = new NodeInfo(); }
static void zt_button_class_init(ZtButtonClass*) {}
static void zt_button_init(ZtButton*) {}
// A derived class starts as a copy of its parent's function table, so the states and the index in
// the parent still come from the plain node's functions.
static void zt_table_class_init(ZtTableClass* klass) {
    AtkObjectClass* object = ATK_OBJECT_CLASS(klass);
    object->get_n_children = table_n_children;
    object->ref_child = table_ref_child;
}
static void zt_table_init(ZtTable*) {}
static void zt_window_class_init(ZtWindowClass*) {}
static void zt_window_init(ZtWindow*) {}
static void zt_application_class_init(ZtApplicationClass* klass) {
    AtkObjectClass* object = ATK_OBJECT_CLASS(klass);
    object->get_n_children = application_n_children;
    object->ref_child = application_ref_child;
}
static void zt_application_init(ZtApplication*) {}

namespace {

// Runs when the last reference goes, which may be long after the tree retired the node. The
// children are borrowed, so they are not released here; the parent class must come last, as it
// frees what ATK keeps in the object.
void node_finalize(GObject* object) {
    ZtNode* node = reinterpret_cast<ZtNode*>(object);
    delete node->info;
    node->info = nullptr;
    G_OBJECT_CLASS(zt_node_parent_class)->finalize(object);
}

}  // namespace

// The order is the column order of the whole table: the button and text columns in tree.cpp rely
// on these positions. The tree makes a std::string of each header's title, so a column added there
// needs a title here, or it would be built from null.
const char* column_title(int column) {
    static const char* const kTitles[] = {"Name",     "Verdict", "Size A", "Date A",
                                          "Remove A", "Size B",  "Date B", "Remove B"};
    if (column < 0 || column >= static_cast<int>(G_N_ELEMENTS(kTitles))) return nullptr;
    return kTitles[column];
}

// The host is still null on return, so the node counts as defunct until the caller sets it.
AtkObject* make_node(NodeType type, AtkRole role, const std::string& name) {
    GType gtype = zt_node_get_type();
    switch (type) {
        case NodeType::Plain:
            break;
        case NodeType::Button:
            gtype = zt_button_get_type();
            break;
        case NodeType::Table:
            gtype = zt_table_get_type();
            break;
        case NodeType::Window:
            gtype = zt_window_get_type();
            break;
        case NodeType::Application:
            gtype = zt_application_get_type();
            break;
    }
    AtkObject* node = ATK_OBJECT(g_object_new(gtype, nullptr));
    atk_object_initialize(node, nullptr);
    atk_object_set_role(node, role);
    atk_object_set_name(node, name.c_str());
    return node;
}

NodeInfo& info_of(AtkObject* node) { return info(node); }

}  // namespace zintara::accessibility
