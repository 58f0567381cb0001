#!/usr/bin/env bash
# "Remove from B" on the first pair deletes that file from folder B only, and the pair leaves
# the list. Usage: deletion.sh ZINTARA ARTIFACTS_DIR
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
e2e_init "$1" "$2"

folder_a="$E2E_WORK/A"
folder_b="$E2E_WORK/B"
mkdir -p "$folder_a" "$folder_b"
# Three shared pictures, listed in name order (the first is "apple.png"); one lone file a side.
for name in cherry apple banana; do
    make_picture "$folder_a/$name.png" -size 120x80 gradient:red-blue
    make_picture "$folder_b/$name.png" -size 120x80 gradient:lime-black
done
make_picture "$folder_a/only-a.png" -size 40x40 xc:white
make_picture "$folder_b/only-b.png" -size 40x40 xc:white
listing() { find "$1" -mindepth 1 -printf '%f\n' | sort; }
before_a=$(listing "$folder_a")
before_b=$(listing "$folder_b")

start_app
choose_both_and_search "$folder_a" "$folder_b"
enlarge_window
wait_for_pairs "$ARTIFACTS/match-list.png" 3

note "'Remove from B' on the first pair"
# The button's left edge follows the texts before it: find its fill on the B line.
button_x=$(first_x_of "$ARTIFACTS/match-list.png" "$FIRST_REMOVE_B_Y" "$BUTTON" 150)
[[ -n "$button_x" ]] || fail "no 'Remove from B' button on the first pair"
click "$((button_x + 30))" "$FIRST_REMOVE_B_Y"
xdotool mousemove --window "$WID" 600 650   # away, so nothing stays hovered in the shot
wait_for_pairs "$ARTIFACTS/match-list-after-removal.png" 2

note "only folder B's apple.png is gone"
[[ ! -e "$folder_b/apple.png" ]] || fail "B/apple.png still exists"
after_a=$(listing "$folder_a")
after_b=$(listing "$folder_b")
[[ "$after_a" == "$before_a" ]] || fail "folder A changed: $(tr "\n" " " <<<"$after_a")"
[[ "$after_b" == "$(grep -vx apple.png <<<"$before_b")" ]] || fail "folder B holds: $(tr "\n" " " <<<"$after_b")"
app_alive || fail "the program died"

echo "PASS"
