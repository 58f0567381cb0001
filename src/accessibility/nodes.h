#pragma once
// The ATK objects the tree hands to the bridge: a few GObject types that hold only what the
// last frame showed (NodeInfo) and ask the tree (NodeHost) for children and actions. Types:
// a plain node (labels, cells), a button (with "click"), the list's table, a window (the frame
// and the modal dialog), and the application, whose children are its windows and those of
// another toolkit in the process (the folder chooser's).

#include <atk/atk.h>

#include <string>
#include <vector>

namespace zintara::accessibility {

// The tree behind the nodes; answers what depends on more than one node.
class NodeHost {
  public:
    virtual ~NodeHost() = default;
    // The window's top-left corner on the screen, in pixels.
    virtual void window_origin(int& x, int& y) const = 0;
    // An assistive program activated a button node.
    virtual void press(AtkObject* button) = 0;
    // The table's rows and columns and its cells, made on request (new reference).
    virtual int table_rows() const = 0;
    virtual int table_columns() const = 0;
    virtual AtkObject* ref_cell(int row, int column) = 0;
    // The header cell above a column (new reference), or null.
    virtual AtkObject* ref_column_header(int column) = 0;
    // A cell's row now, or -1 when its pair left the list.
    virtual int row_of_cell(AtkObject* cell) const = 0;
};

enum class NodeType { Plain, Button, Table, Window, Application };

struct NodeInfo {
    NodeHost* host = nullptr;  // null once the tree is gone: the node is defunct
    // Window pixels.
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool enabled = true;
    bool focusable = false;
    bool focused = false;
    bool showing = true;
    bool modal = false;
    bool active = false;  // a window that has the keyboard
    bool checkable = false;
    bool checked = false;
    std::vector<AtkObject*> children;  // for nodes other than the table; borrowed
    int index_in_parent = -1;
    unsigned int widget_id = 0;  // the toolkit's identity of a button outside the list
    // Cells: the pair's key and the column.
    std::string row_key;
    int column = -1;
};

// A new node (one reference, the caller's) of `type`, with a role and a name.
AtkObject* make_node(NodeType type, AtkRole role, const std::string& name);
// The title of a column of the list's table ("Name", "Verdict", ...), or null past the last.
const char* column_title(int column);
// What the node shows; owned by the node.
NodeInfo& info_of(AtkObject* node);

}  // namespace zintara::accessibility
