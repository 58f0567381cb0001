#!/usr/bin/env python3
"""An assistive program's view of the real window, through AT-SPI (libatspi's Python binding).

Usage:
  a11y_client.py use WIDGET_LOG FOLDER_A FOLDER_B WINDOW_ID
      the whole typical use: the tree against the widget log, "Find matching files", the
      table's rows and cells, "Remove from B" on the first row, the bulk removal's question
      answered with "Cancel", and Tab moving the focused object.
  a11y_client.py absent SECONDS
      the program does not register on the accessibility bus within SECONDS.
  a11y_client.py bench PAIRS
      (for bench/a11y_bus.sh) "click" on "Find matching files", then the time the program takes
      to answer for the table's row count and for the cells of its last row.
Prints PASS, or FAIL: with the reason (exit status 1).
"""

import os
import subprocess
import sys
import time
import warnings

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

# libatspi 2.46 names its action-name call deprecated without offering another.
warnings.filterwarnings("ignore", category=DeprecationWarning)

APP_NAME = "zintara"
COLUMNS = 8
REMOVE_B = 7


def fail(message):
    print(f"FAIL: {message}", file=sys.stderr)
    sys.exit(1)


def pump(seconds=0.05):
    """Lets the events the program sent arrive."""
    end = time.monotonic() + seconds
    context = GLib.MainContext.default()
    while time.monotonic() < end:
        while context.iteration(False):
            pass
        time.sleep(0.01)


def wait_until(predicate, seconds, what):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        value = predicate()
        if value:
            return value
        pump(0.1)
    fail(f"after {seconds} s: {what}")


def find_app():
    desktop = Atspi.get_desktop(0)
    desktop.clear_cache()
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and app.get_name() == APP_NAME:
            return app
    return None


def children(node):
    node.clear_cache()
    found = [node.get_child_at_index(i) for i in range(node.get_child_count())]
    # A child that left between the count and the question is no child.
    return [child for child in found if child is not None]


def name(node):
    node.clear_cache()
    return node.get_name()


def has_state(node, state):
    node.clear_cache()
    return node.get_state_set().contains(state)


def click(node):
    if node.get_n_actions() < 1 or node.get_action_name(0) != "click":
        fail(f"'{name(node)}' has no click action")
    if not node.do_action(0):
        fail(f"'{name(node)}' refused its click")


def child_named(parent, role, wanted):
    for child in children(parent):
        if child.get_role_name() == role and name(child) == wanted:
            return child
    return None


def logged_widgets(path):
    """The widget log's entries an assistive program sees outside the list: buttons and texts."""
    roles = {"button": "push button", "checkbox": "check box", "label": "label", "mono": "label"}
    widgets = []
    with open(path, encoding="utf-8") as log:
        for line in log.read().splitlines():
            kind, left, top, right, bottom, tooltip, text = line.split("\t", 6)
            if tooltip == "0" and kind in roles:
                left, top, right, bottom = int(left), int(top), int(right), int(bottom)
                widgets.append((roles[kind], text, (left, top, right - left, bottom - top)))
    return widgets


def inside(box, outer):
    x, y, width, height = box
    return (outer.x <= x and outer.y <= y and x + width <= outer.x + outer.width
            and y + height <= outer.y + outer.height)


def check_tree(frame, log_path):
    """The frame's children match the widget log: role, name and extents in window pixels. The
    list's widgets are the table's cells, not the frame's children, and the notification that
    reads news out is no widget."""
    def compare():
        shown = []
        table_box = None
        for child in children(frame):
            box = child.get_extents(Atspi.CoordType.WINDOW)
            if child.get_role_name() == "table":
                table_box = box
                continue
            if child.get_role_name() == "notification":
                continue  # the last news read out: not a widget of the window
            shown.append((child.get_role_name(), name(child), (box.x, box.y, box.width, box.height)))
        logged = [w for w in logged_widgets(log_path)
                  if table_box is None or not inside(w[2], table_box)]
        return shown == logged
    wait_until(compare, 5, "the frame's children match the widget log")
    found = [f"{c.get_role_name()}:{name(c)}" for c in children(frame)]
    print("-- frame's children:", ", ".join(found))


def expected_row(folder_a, folder_b, file_name):
    def side(folder):
        status = os.lstat(os.path.join(folder, file_name))
        moment = time.localtime(status.st_mtime)
        date = time.strftime("%H:%M:%S %m/%d/", moment) + f"{moment.tm_year:04d}"
        return f"{status.st_size // 1024} Kb", date
    size_a, date_a = side(folder_a)
    size_b, date_b = side(folder_b)
    return [file_name, None, size_a, date_a, "Remove from A", size_b, date_b, "Remove from B"]


def table_of(frame):
    for child in children(frame):
        if child.get_role_name() == "table":
            return child
    return None


def check_rows(table, folder_a, folder_b, names):
    table.clear_cache()
    if table.get_n_rows() != len(names):
        fail(f"the table has {table.get_n_rows()} rows, not {len(names)}")
    if table.get_n_columns() != COLUMNS:
        fail(f"the table has {table.get_n_columns()} columns")
    if not has_state(table, Atspi.StateType.MANAGES_DESCENDANTS):
        fail("the table does not manage its descendants")
    for row, file_name in enumerate(names):
        wanted = expected_row(folder_a, folder_b, file_name)
        cells = [table.get_accessible_at(row, column) for column in range(COLUMNS)]
        got = [name(cell) for cell in cells]
        for column, (want, have) in enumerate(zip(wanted, got)):
            if want is not None and want != have:
                fail(f"row {row} column {column}: '{have}', not '{want}'")
        if got[1] not in ("identical", "different", "same file", "not compared") and not got[1].startswith("comparing"):
            fail(f"row {row}: verdict '{got[1]}'")
        if cells[REMOVE_B].get_role_name() != "push button":
            fail(f"row {row}: 'Remove from B' is a {cells[REMOVE_B].get_role_name()}")
        # The same pair keeps its object.
        if table.get_accessible_at(row, 0) != cells[0]:
            fail(f"row {row}: a new object for the same cell")
    print(f"-- {len(names)} rows read")


class Events:
    """Records the program's events of some types."""

    def __init__(self, *types):
        self.seen = []
        self.listener = Atspi.EventListener.new(self.heard)
        for kind in types:
            self.listener.register(kind)

    def heard(self, event):
        try:
            source = event.source.get_name() if event.source else None
        except GLib.Error:  # an object that left the window since it sent the event
            source = None
        self.seen.append((event.type, event.detail1, source))

    def of(self, kind):
        return [e for e in self.seen if e[0].startswith(kind)]


def focused_in(nodes):
    return [name(n) for n in nodes if has_state(n, Atspi.StateType.FOCUSED)]


def use(log_path, folder_a, folder_b, window_id):
    app = wait_until(find_app, 10, f"an application named '{APP_NAME}' on the accessibility bus")
    frames = children(app)
    if len(frames) != 1 or frames[0].get_role_name() != "frame" or name(frames[0]) != "Zintara!":
        fail(f"the application holds {[(f.get_role_name(), name(f)) for f in frames]}")
    frame = frames[0]
    check_tree(frame, log_path)

    events = Events("object:row-deleted", "object:state-changed:focused",
                    "object:property-change:accessible-name")
    find = child_named(frame, "push button", "Find matching files")
    if find is None:
        fail("no 'Find matching files' button")
    if not has_state(find, Atspi.StateType.ENABLED) or not has_state(find, Atspi.StateType.FOCUSABLE):
        fail("'Find matching files' is not enabled and focusable")
    started = time.monotonic()
    click(find)
    print(f"-- click answered in {1000 * (time.monotonic() - started):.0f} ms")
    names = sorted(set(os.listdir(folder_a)) & set(os.listdir(folder_b)))
    wait_until(lambda: child_named(frame, "label", f"{len(names)} matches"), 10,
               f"a label '{len(names)} matches'")
    table = wait_until(lambda: table_of(frame), 5, "a table in the frame")
    wait_until(lambda: child_named(frame, "push button", "Remove copies from B\u2026"), 15,
               "'Remove copies from B\u2026'")
    check_rows(table, folder_a, folder_b, names)
    check_tree(frame, log_path)

    # "Remove from B" on the first row: exactly that copy goes, and the table loses the row.
    first = names[0]
    remove = table.get_accessible_at(0, REMOVE_B)
    click(remove)
    wait_until(lambda: not os.path.exists(os.path.join(folder_b, first)), 5,
               f"B/{first} removed")
    if not os.path.exists(os.path.join(folder_a, first)):
        fail(f"A/{first} was removed too")
    wait_until(lambda: table.get_n_rows() == len(names) - 1, 5, "the table one row shorter")
    wait_until(lambda: events.of("object:row-deleted"), 5, "a row-deleted event")
    names = names[1:]
    check_rows(table, folder_a, folder_b, names)
    wait_until(lambda: child_named(frame, "label", f"{len(names)} matches"), 5,
               f"the count now '{len(names)} matches'")

    # The bulk removal's question: a modal dialog whose focused child is "Cancel".
    before = sorted(os.listdir(folder_b))
    click(child_named(frame, "push button", "Remove copies from B\u2026"))
    dialog = wait_until(lambda: next((c for c in children(frame) if c.get_role_name() == "dialog"), None),
                        5, "a dialog in the frame")
    if not has_state(dialog, Atspi.StateType.MODAL):
        fail("the question is not modal")
    # Every pair is identical: once the verdicts are in, the confirming button's name counts them,
    # and the rule that takes them is a checked check box.
    confirm = f"Remove {len(names)} copies from B ("
    wait_until(lambda: any(c.get_role_name() == "push button" and name(c).startswith(confirm)
                           for c in children(dialog)), 15, f"a button '{confirm}\u2026'")
    identical = f"Identical: {len(names)} copies, "
    box = next((c for c in children(dialog) if c.get_role_name() == "check box"
                and name(c).startswith(identical)), None)
    if box is None or not has_state(box, Atspi.StateType.CHECKED):
        fail(f"no checked check box '{identical}\u2026' in {[name(c) for c in children(dialog)]}")
    wait_until(lambda: focused_in(children(dialog)) == ["Cancel"], 5,
               "the dialog's focused child 'Cancel'")
    click(child_named(dialog, "push button", "Cancel"))
    wait_until(lambda: all(c.get_role_name() != "dialog" for c in children(frame)), 5,
               "the dialog gone after 'Cancel'")
    if sorted(os.listdir(folder_b)) != before:
        fail("'Cancel' removed files")
    print("-- the question answered with Cancel")

    # Tab moves the focused object in the program's focus order.
    subprocess.run(["xdotool", "windowfocus", "--sync", window_id], check=True)
    for wanted in ("Open folder A", "Open folder B", "Find matching files"):
        subprocess.run(["xdotool", "key", "Tab"], check=True)
        wait_until(lambda: focused_in(children(frame)) == [wanted], 5, f"the focus on '{wanted}'")
        wait_until(lambda: any(e[2] == wanted and e[1] == 1
                               for e in events.of("object:state-changed:focused")),
                   5, f"a focus event for '{wanted}'")
    print("-- Tab moved the focus")
    print("PASS")


def absent(seconds):
    end = time.monotonic() + float(seconds)
    while time.monotonic() < end:
        if find_app() is not None:
            fail("the program registered on the accessibility bus while accessibility is off")
        pump(0.2)
    print("PASS")


def bench(pairs):
    pairs = int(pairs)
    app = wait_until(find_app, 10, f"an application named '{APP_NAME}'")
    frame = children(app)[0]
    click(child_named(frame, "push button", "Find matching files"))
    table = wait_until(lambda: table_of(frame), 120, "a table in the frame")
    wait_until(lambda: table.get_n_rows() == pairs, 120, f"{pairs} rows")
    counts, cells = [], []
    for _ in range(20):
        table.clear_cache()
        started = time.monotonic()
        rows = table.get_n_rows()
        counts.append(time.monotonic() - started)
        started = time.monotonic()
        names = [name(table.get_accessible_at(rows - 1, column)) for column in range(COLUMNS)]
        cells.append(time.monotonic() - started)
    counts.sort()
    cells.sort()
    print(f"GetRowCount: {rows} rows, median {1000 * counts[10]:.2f} ms, worst {1000 * counts[-1]:.2f} ms")
    print(f"row {rows - 1}'s {COLUMNS} cells with their names: median {1000 * cells[10]:.2f} ms, "
          f"worst {1000 * cells[-1]:.2f} ms ({names[0]})")


def main():
    if len(sys.argv) == 6 and sys.argv[1] == "use":
        use(*sys.argv[2:])
    elif len(sys.argv) == 3 and sys.argv[1] == "absent":
        absent(sys.argv[2])
    elif len(sys.argv) == 3 and sys.argv[1] == "bench":
        bench(sys.argv[2])
    else:
        fail(__doc__)


if __name__ == "__main__":
    main()
