#!/usr/bin/env bash
# A preview that takes seconds to prepare never freezes the window: the tooltip shows a dim
# placeholder of the picture's size at once, the pictures replace it when ready, and the window
# answers the window manager's pings all the while. Prints the longest answer.
# Usage: preview_background.sh ZINTARA ARTIFACTS_DIR
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
e2e_init "$1" "$2"
here=$(dirname "$0")

folder_a="$E2E_WORK/A"
folder_b="$E2E_WORK/B"
mkdir -p "$folder_a" "$folder_b"
# 16-bit 8192 x 8192 pictures: A's is red, B's green; shown 400 x 400.
python3 "$here/deep_png.py" "$folder_a/deep.png" 8192 red
python3 "$here/deep_png.py" "$folder_b/deep.png" 8192 green
make_picture "$folder_a/small.png" -size 60x40 xc:gray
make_picture "$folder_b/small.png" -size 60x40 xc:gray

box_of() {
    /usr/bin/convert "$1" -fuzz 8% -fill black +opaque "$2" -format '%@' info: 2>/dev/null |
        sed -E 's/^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$/\1 \2 \3 \4/'
}
has_colour() { [[ "$(box_of "$1" "$2")" != "0 0 "* ]]; }

# The widget log tells when a painted frame first shows the placeholder.
export ZINTARA_WIDGET_LOG="$E2E_WORK/widgets.log"
start_app
choose_both_and_search "$folder_a" "$folder_b"
enlarge_window
wait_for_pairs "$E2E_WORK/list.png" 2

note "pinging while the first name is hovered"
python3 "$here/wm_ping.py" --watch "$WID" 10 >"$E2E_WORK/pings.txt" &
pinger=$!
sleep 1
note "hovering after 1 s of pings"
# CPU time of the window's own thread (its id is the process id), in clock ticks.
window_thread_cpu() { awk '{print $14 + $15}' "/proc/$E2E_APP_PID/task/$E2E_APP_PID/stat"; }
cpu_before=$(window_thread_cpu)
hovered_at=$(date +%s%N)
xdotool mousemove --window "$WID" "$FIRST_NAME_X" "$FIRST_NAME_Y"
# Shot as soon as a painted frame has the placeholder at the pictures' size (400 x 400, known
# from the header): the pictures take hundreds of ms more. A window that showed them at once
# would never paint one.
placeholder_painted() {
    awk -F '\t' '$1 == "image" && $6 == "1" && $7 == "placeholder" &&
        $4 - $2 == 400 && $5 - $3 == 400 { found = 1 } END { exit !found }' \
        "$ZINTARA_WIDGET_LOG" 2>/dev/null
}
for ((i = 0; i < 1000; i++)); do
    placeholder_painted && break
    sleep 0.01
done
placeholder_painted || fail "no placeholder was painted within 10 s of hovering"
note "the placeholder painted $((($(date +%s%N) - hovered_at) / 1000000)) ms after hovering"
early="$ARTIFACTS/preview-placeholder.png"
shot "$early"
both_pictures() {
    shot "$ARTIFACTS/preview-ready.png" &&
        has_colour "$ARTIFACTS/preview-ready.png" '#FF0000' &&
        has_colour "$ARTIFACTS/preview-ready.png" '#00FF00'
}
wait_for 30 both_pictures || fail "the pictures never replaced the placeholder"
ready_ms=$((($(date +%s%N) - hovered_at) / 1000000))
cpu_ms=$((($(window_thread_cpu) - cpu_before) * 1000 / $(getconf CLK_TCK)))
wait "$pinger" || fail "pings went unanswered: $(cat "$E2E_WORK/pings.txt")"
# "pings N answered M worst W ms"
longest=$(awk '{print $6}' "$E2E_WORK/pings.txt")
note "both pictures shown ${ready_ms} ms after hovering; the window's thread used ${cpu_ms} ms CPU"
note "window's longest answer to a ping: $(cat "$E2E_WORK/pings.txt")"

# The placeholder: two flat areas of the pictures' size where they will be, and no picture yet.
has_colour "$early" '#FF0000' && fail "A's picture was ready at once: nothing was waited for"
read -r _ _ ready_x ready_y <<<"$(box_of "$ARTIFACTS/preview-ready.png" '#FF0000')"
read -r r g b <<<"$(region_rgb "$early" "380x380+$((ready_x + 10))+$((ready_y + 10))")"
note "the placeholder where A's picture comes: $r $g $b"
spread=$(region_spread "$early" "380x380+$((ready_x + 10))+$((ready_y + 10))")
float_test "$spread < 0.02" || fail "no flat placeholder where A's picture comes (spread $spread)"
read -r br bg bb <<<"$(region_rgb "$early" "40x40+$((ready_x - 60))+$((ready_y + 10))")"
float_test "($r - $br)^2 + ($g - $bg)^2 + ($b - $bb)^2 > 0.001" ||
    fail "the placeholder is not told apart from what is around it"

# A window that decoded on its own thread would not answer for about as long as the preparation
# took; the machine's load alone stays far below that.
((longest * 2 < ready_ms)) ||
    fail "the window took $longest ms to answer a ping while the pictures took $ready_ms ms"
echo "PASS"
