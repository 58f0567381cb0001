#!/usr/bin/env bash
# Keys press only a focused button that shows on screen: after Return removed a copy and the
# focus went on to the next pair, End scrolls that pair away, and Return and Space then remove
# nothing. Usage: unseen_focus.sh ZINTARA ARTIFACTS_DIR
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
e2e_init "$1" "$2"

folder_a="$E2E_WORK/A"
folder_b="$E2E_WORK/B"
mkdir -p "$folder_a" "$folder_b"
# More pairs than the enlarged window shows, so End scrolls the first ones out of the list.
for ((i = 100; i < 160; i++)); do
    echo "a $i" >"$folder_a/f$i.txt"
    echo "b $i" >"$folder_b/f$i.txt"
done
listing() { find "$1" -mindepth 1 -printf '%f\n' | sort; }

start_app
choose_both_and_search "$folder_a" "$folder_b"
enlarge_window
xdotool mousemove --window "$WID" 880 690   # off the names, so no preview opens
list_shown() { shot "$E2E_WORK/probe.png" && (($(pairs_in_list "$E2E_WORK/probe.png") > 0)); }
wait_for 10 list_shown || fail "the list did not show"

note "Tab past the one verdict toggle ('Different 60') and the first pair's name, then Return: the first pair's copy in A goes, the focus moves to the next pair"
for _ in 1 2 3; do
    xdotool key --window "$WID" Tab
    sleep 0.2
done
sleep 0.1
xdotool key --window "$WID" Return
wait_for 5 test ! -e "$folder_a/f100.txt" || fail "Return did not remove A's f100.txt"
sleep 0.3
shot "$ARTIFACTS/unseen-focus-after-removal.png"
before_a=$(listing "$folder_a")
before_b=$(listing "$folder_b")

note "End scrolls the focused button away; Return and Space then remove nothing"
xdotool key --window "$WID" End
sleep 0.5
shot "$ARTIFACTS/unseen-focus-after-end.png"
xdotool key --window "$WID" Return
sleep 0.3
xdotool key --window "$WID" space
sleep 1
[[ "$(listing "$folder_a")" == "$before_a" ]] || fail "folder A lost a file: $(comm -23 <(echo "$before_a") <(listing "$folder_a") | tr '\n' ' ')"
[[ "$(listing "$folder_b")" == "$before_b" ]] || fail "folder B lost a file: $(comm -23 <(echo "$before_b") <(listing "$folder_b") | tr '\n' ' ')"
app_alive || fail "the program died"

echo "PASS"
