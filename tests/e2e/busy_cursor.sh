#!/usr/bin/env bash
# A long search runs off the window's thread: the window keeps drawing, so the pointer stays the
# arrow all through it, and the list comes when it is done. Usage: busy_cursor.sh ZINTARA
# ARTIFACTS_DIR
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
e2e_init "$1" "$2"

command -v cc >/dev/null || fail "missing tool: cc (to build the pointer watcher)"
cc -O1 -o "$E2E_WORK/cursor_watch" "$(dirname "$0")/cursor_watch.c" -lX11 -lXfixes ||
    fail "cannot build the pointer watcher (libx11-dev, libxfixes-dev)"

folder_a="$E2E_WORK/A"
folder_b="$E2E_WORK/B"
mkdir -p "$folder_a" "$folder_b"
# Enough shared names for a search of a good part of a second.
(cd "$folder_a" && seq -f 'f%06g' 1 60000 | xargs touch)
(cd "$folder_b" && seq -f 'f%06g' 1 60000 | xargs touch)

start_app
choose_folder "$OPEN_A_X" "$OPEN_A_Y" "$folder_a"
choose_folder "$OPEN_B_X" "$OPEN_B_Y" "$folder_b"
wait_for 5 find_button_shown || fail "no 'Find matching files' button after choosing both folders"
xdotool mousemove --window "$WID" "$FIND_X" "$FIND_Y"
sleep 0.5

"$E2E_WORK/cursor_watch" 8 >"$E2E_WORK/pointer.log" &
watcher=$!
sleep 0.3
xdotool click 1
wait "$watcher"
# One line per change of the pointer's name.
names=$(awk '$2 != previous { print $2; previous = $2 }' "$E2E_WORK/pointer.log" | tr '\n' ' ')
note "pointer: $names"
[[ -s "$E2E_WORK/pointer.log" ]] || fail "the pointer watcher saw nothing"
! grep -q ' watch$' "$E2E_WORK/pointer.log" || fail "a wait pointer during the search ($names)"
enlarge_window
list_shown() { shot "$E2E_WORK/list.png" && (($(pairs_in_list "$E2E_WORK/list.png") > 0)); }
wait_for 10 list_shown || fail "no pairs listed after the search"
shot "$ARTIFACTS/busy-cursor-after-search.png"
app_alive || fail "the program died"

echo "PASS"
