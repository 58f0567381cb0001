#!/usr/bin/env bash
# The list with names of different lengths and scripts, at scale 1 and 2: screenshots for the
# eye, and the "Remove from B" buttons checked to form one column. Usage: layout.sh ZINTARA ARTIFACTS_DIR
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
e2e_init "$1" "$2"

folder_a="$E2E_WORK/A"
folder_b="$E2E_WORK/B"
mkdir -p "$folder_a" "$folder_b"
names=(
    "a.png"
    "holiday at the lake.jpg"
    "$(printf '\xd8\xb5\xd9\x88\xd8\xb1\xd8\xa9 \xd8\xa7\xd9\x84\xd8\xb9\xd8\xa7\xd8\xa6\xd9\x84\xd8\xa9.png')"
    "party $(printf '\xf0\x9f\x8e\x89').png"
    "IMG_20240817_181502_exported_from_the_camera_app_with_a_very_long_descriptive_name_final.png"
)
for name in "${names[@]}"; do
    make_picture "$folder_a/$name" -size 60x40 gradient:red-blue
    make_picture "$folder_b/$name" -size 60x40 gradient:lime-black
done
pairs=${#names[@]}

# The resource below must outlive every client: an idle one keeps the server from resetting.
xev -root -event property >/dev/null 2>&1 &
holder=$!

# button_column FILE FIRST_Y PITCH: the x of the "Remove from B" fill on each pair's B line.
button_column() {
    for ((k = 0; k < pairs; k++)); do
        first_x_of "$1" "$(($2 + k * $3))" "$BUTTON" "$4"
    done
}

note "scale 1, starting size"
start_app
choose_both_and_search "$folder_a" "$folder_b"
sleep 1
shot "$ARTIFACTS/layout-1x-start.png"
note "Tab: the focus goes on from the search button, past the one verdict toggle ('Different 5') and the first pair's name, to its first button, scrolled into view"
for _ in 1 2 3; do
    xdotool key --window "$WID" Tab
    sleep 0.2
done
sleep 0.1
shot "$ARTIFACTS/layout-1x-start-focus.png"
# Pressed in the starting window, where Tab scrolled the button into view: enlarging the window
# moves the panel's own scroll, which takes the focus away.
note "Return presses the focused button: the first pair's copy in A"
first_pair=${names[4]}  # sorts first: capitals before small letters
xdotool key --window "$WID" Return
wait_for 5 test ! -e "$folder_a/$first_pair" || fail "Return did not remove A's $first_pair"
[[ -e "$folder_b/$first_pair" ]] || fail "B's $first_pair is gone too"
pairs=$((pairs - 1))
enlarge_window
xdotool mousemove --window "$WID" 880 690
wait_for_pairs "$ARTIFACTS/layout-1x.png" "$pairs"
columns=$(button_column "$ARTIFACTS/layout-1x.png" "$FIRST_REMOVE_B_Y" 58 150 | sort -u)
note "'Remove from B' starts at x: $(tr '\n' ' ' <<<"$columns")"
[[ $(wc -l <<<"$columns") -eq 1 && -n "$columns" ]] || fail "the buttons do not form one column"
kill "$E2E_APP_PID"
wait "$E2E_APP_PID" 2>/dev/null || true
E2E_APP_PID=""

note "scale 2 (Xft.dpi 192)"
make_picture "$folder_a/$first_pair" -size 60x40 gradient:red-blue  # all pairs again
pairs=${#names[@]}
xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "Xft.dpi:	192"
# start_app's probe looks at scale 1's button; at scale 2 the button starts at 16, 16.
button_shown_at_2x() {
    shot "$E2E_WORK/probe.png" && [[ "$(pixel "$E2E_WORK/probe.png" 24 24)" != "$BACKGROUND" ]]
}
"$ZINTARA" >"$E2E_WORK/app.out" 2>"$E2E_WORK/app.err" &
E2E_APP_PID=$!
wait_for 15 has_visible_window '^Zintara!$' || fail "no window at scale 2"
WID=$(visible_window '^Zintara!$')
wait_for 10 button_shown_at_2x || fail "the window never showed the panel at scale 2"
[[ "$(window_size)" == "640x480" ]] || fail "the window opened at $(window_size) at scale 2"
choose_folder "$((OPEN_A_X * 2))" "$((OPEN_A_Y * 2))" "$folder_a"
choose_folder "$((OPEN_B_X * 2))" "$((OPEN_B_Y * 2))" "$folder_b"
sleep 0.5
click "$((FIND_X * 2))" "$((FIND_Y * 2))"
sleep 1
shot "$ARTIFACTS/layout-2x-start.png"
xdotool windowmove --sync "$WID" 0 0
xdotool windowsize --sync "$WID" 1260 1000
wait_for 5 window_is "1260x1000" || fail "window not resized"
xdotool mousemove --window "$WID" 1250 990
sleep 1
shot "$ARTIFACTS/layout-2x.png"
# The long name's row, with its verdict and the sides' hints, is wider than the window at
# twice the scale: its buttons lie beyond the right edge until the list scrolls sideways.
before=$(first_x_of "$ARTIFACTS/layout-2x.png" "$((FIRST_REMOVE_B_Y * 2))" "$BUTTON" 300)
note "the Right arrow key scrolls the rows sideways to their buttons"
for ((i = 0; i < 6; i++)); do xdotool key --window "$WID" Right; done
sleep 0.5
shot "$ARTIFACTS/layout-2x-scrolled.png"
columns=$(button_column "$ARTIFACTS/layout-2x-scrolled.png" "$((FIRST_REMOVE_B_Y * 2))" 116 300 | sort -u)
note "'Remove from B' at scale 2, scrolled, starts at x: $(tr '\n' ' ' <<<"$columns")"
[[ -n "$columns" ]] || fail "no 'Remove from B' button found at scale 2"
[[ -z "$before" ]] || (($(head -n 1 <<<"$columns") < before)) ||
    fail "the Right arrow key did not scroll the list (button at $before, then $columns)"
# At twice the scale, rounding may set a button one pixel apart.
span=$(awk 'NR == 1 { lo = $1 } { hi = $1 } END { print hi - lo }' <<<"$columns")
[[ $span -le 1 ]] || fail "the buttons at scale 2 do not form one column"
kill "$holder" 2>/dev/null || true

echo "PASS"
