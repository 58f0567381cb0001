#!/usr/bin/env bash
# Folders chosen through the real GTK chooser show beside their buttons; with both chosen the
# search button appears, and a search shows the count and the list.
# Usage: chooser.sh ZINTARA ARTIFACTS_DIR
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
e2e_init "$1" "$2"

# Two shared names, one file on each side alone.
folder_a="$E2E_WORK/folder A"
folder_b="$E2E_WORK/folder B"
mkdir -p "$folder_a" "$folder_b"
for name in one.txt two.txt only-a.txt; do echo "a $name" >"$folder_a/$name"; done
for name in one.txt two.txt only-b.txt; do echo "b $name" >"$folder_b/$name"; done

# The strip right of a folder button, where "Selected: <path>" goes.
selected_a="200x20+110+$((OPEN_A_Y - 10))"
selected_b="200x20+110+$((OPEN_B_Y - 10))"
shown() { float_test "$(region_spread "$1" "$2") > 0.05"; }

start_app
shot "$E2E_WORK/start.png"
shown "$E2E_WORK/start.png" "$selected_a" && fail "text beside 'Open folder A' before any choice"
find_button_shown && fail "search button shown before any folder is chosen"

note "the button opens the chooser titled 'Select Folder'"
click "$OPEN_A_X" "$OPEN_A_Y"
wait_for 10 has_visible_window '^Select Folder$' || fail "the folder chooser did not open"
# Cancelling (Escape) leaves the panel as it was.
xdotool windowfocus --sync "$(visible_window '^Select Folder$')"
xdotool key Escape
wait_for 10 no_visible_window '^Select Folder$' || fail "Escape did not close the chooser"
app_alive || fail "the program died when the chooser was cancelled"
shot "$E2E_WORK/cancelled.png"
shown "$E2E_WORK/cancelled.png" "$selected_a" && fail "a cancelled chooser selected something"

note "folder A chosen with the keyboard shows beside its button"
choose_folder "$OPEN_A_X" "$OPEN_A_Y" "$folder_a"
a_shown() { shot "$E2E_WORK/a.png" && shown "$E2E_WORK/a.png" "$selected_a"; }
wait_for 5 a_shown ||
    fail "nothing shown beside 'Open folder A' after choosing it"
shown "$E2E_WORK/a.png" "$selected_b" && fail "folder A's choice shows on B's row"
find_button_shown && fail "search button shown with only folder A chosen"

note "folder B too, and the search button appears"
choose_folder "$OPEN_B_X" "$OPEN_B_Y" "$folder_b"
wait_for 5 find_button_shown || fail "no 'Find matching files' button after choosing both folders"
shot "$E2E_WORK/both.png"
shown "$E2E_WORK/both.png" "$selected_b" || fail "nothing shown beside 'Open folder B'"

note "the search shows a count beside the button and the list under it"
# The count label starts 8 px right of the button; the list's frame starts under the row.
count_label="80x16+146+$((FIND_Y - 8))"
shown "$E2E_WORK/both.png" "$count_label" && fail "a count before searching"
click "$FIND_X" "$FIND_Y"
count_shown() {
    shot "$ARTIFACTS/folders-and-count.png" && shown "$ARTIFACTS/folders-and-count.png" "$count_label"
}
wait_for 5 count_shown || fail "no count after the search"
[[ "$(pixel "$ARTIFACTS/folders-and-count.png" 8 150)" == "$SEPARATOR" ]] ||
    fail "no list frame under the search row"

# The count must be the number of shared names: two pairs in the enlarged list.
enlarge_window
wait_for_pairs "$E2E_WORK/list.png" 2
app_alive || fail "the program died"

echo "PASS"
