#!/usr/bin/env bash
# A double-click on "Remove from B" deletes exactly one file: the row below moves up under the
# pointer after the first click, and the second click must not take it.
# Usage: double_click.sh ZINTARA ARTIFACTS_DIR
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
e2e_init "$1" "$2"

folder_a="$E2E_WORK/A"
folder_b="$E2E_WORK/B"
mkdir -p "$folder_a" "$folder_b"
for name in apple banana cherry; do
    make_picture "$folder_a/$name.png" -size 120x80 gradient:red-blue
    make_picture "$folder_b/$name.png" -size 120x80 gradient:lime-black
done
listing() { find "$1" -mindepth 1 -printf '%f\n' | sort; }
before_a=$(listing "$folder_a")

start_app
choose_both_and_search "$folder_a" "$folder_b"
enlarge_window
wait_for_pairs "$ARTIFACTS/double-click-before.png" 3

button_x=$(first_x_of "$ARTIFACTS/double-click-before.png" "$FIRST_REMOVE_B_Y" "$BUTTON" 150)
[[ -n "$button_x" ]] || fail "no 'Remove from B' button on the first pair"
note "double-click on the first pair's 'Remove from B'"
xdotool mousemove --window "$WID" "$((button_x + 30))" "$FIRST_REMOVE_B_Y" click --repeat 2 --delay 80 1
sleep 1   # both clicks have had their frames
xdotool mousemove --window "$WID" 600 650
wait_for_pairs "$ARTIFACTS/double-click-after.png" 2

[[ "$(listing "$folder_a")" == "$before_a" ]] || fail "folder A changed"
[[ "$(listing "$folder_b")" == "$(printf '%s\n' banana.png cherry.png)" ]] ||
    fail "folder B holds: $(listing "$folder_b" | tr '\n' ' ')"
app_alive || fail "the program died"

echo "PASS"
