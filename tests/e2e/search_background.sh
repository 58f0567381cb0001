#!/usr/bin/env bash
# The search runs off the window's thread: the window answers the window manager's pings all
# through a search of two large folders and lists the pairs after it; a program asked to end
# in the middle of a search ends at once, with status 0.
# Usage: search_background.sh ZINTARA ARTIFACTS_DIR
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
e2e_init "$1" "$2"

folder_a="$E2E_WORK/A"
folder_b="$E2E_WORK/B"
mkdir -p "$folder_a" "$folder_b"
# Enough entries for a search of a good part of a second, half of them in both folders.
(cd "$folder_a" && seq -f 'f%06g' 1 60000 | xargs touch)
(cd "$folder_b" && seq -f 'f%06g' 30001 90000 | xargs touch)

start_app
choose_folder "$OPEN_A_X" "$OPEN_A_Y" "$folder_a"
choose_folder "$OPEN_B_X" "$OPEN_B_Y" "$folder_b"
wait_for 5 find_button_shown || fail "no 'Find matching files' button after choosing both folders"

# Pinged every 50 ms from before the click until well after the search.
python3 "$(dirname "$0")/wm_ping.py" --watch "$WID" 4 >"$E2E_WORK/pings.txt" &
watcher=$!
sleep 0.3
click "$FIND_X" "$FIND_Y"
pinged=0
wait "$watcher" || pinged=$?
note "$(cat "$E2E_WORK/pings.txt")"
[[ $pinged -eq 0 ]] || fail "pings went unanswered during the search: $(cat "$E2E_WORK/pings.txt")"

enlarge_window
list_shown() { shot "$E2E_WORK/list.png" && (($(pairs_in_list "$E2E_WORK/list.png") > 0)); }
wait_for 10 list_shown || fail "no pairs listed after the search"
cp "$E2E_WORK/list.png" "$ARTIFACTS/search-background-list.png"

# A new search, and the program asked to end while it runs.
xdotool windowsize --sync "$WID" "$WINDOW_W" "$WINDOW_H"
click "$FIND_X" "$FIND_Y"
kill -TERM "$E2E_APP_PID"
wait_app_exit 5 || fail "the program did not end while it searched"
[[ "$E2E_APP_STATUS" -eq 0 ]] || fail "the program ended with status $E2E_APP_STATUS"

echo "PASS"
