#!/usr/bin/env bash
# A click on a pair's name opens the pair up close over the list: both pictures large, the wheel
# zooming both, X flicking B's copy into A's half, D mapping the pixels that differ, and a
# Remove button that takes one copy and moves on to the next pair.
# Usage: review.sh ZINTARA ARTIFACTS_DIR [DOCS_DIR]
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
e2e_init "$1" "$2"
docs="${3:-}"

folder_a="$E2E_WORK/A"
folder_b="$E2E_WORK/B"
mkdir -p "$folder_a" "$folder_b"
# One edit between the two copies: a white block near B's top left corner.
make_picture "$folder_a/1-photo.png" -size 600x400 gradient:red-blue
make_picture "$folder_b/1-photo.png" -size 600x400 gradient:red-blue -fill white \
    -draw 'rectangle 60,40 119,79'
make_picture "$folder_a/2-second.png" -size 60x40 xc:gray
make_picture "$folder_b/2-second.png" -size 60x40 xc:'#808090'

box_of() {
    /usr/bin/convert "$1" -fuzz 6% -fill black +opaque "$2" -format '%@' info: 2>/dev/null |
        sed -E 's/^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$/\1 \2 \3 \4/'
}
has_colour() { [[ "$(box_of "$1" "$2")" != "0 0 "* ]]; }
# in_view KIND TEXT: the centre "x y" of the last widget of that kind and text painted (the
# view's own, laid out after the list's), or nothing.
in_view() {
    awk -F '\t' -v k="$1" -v t="$2" '$1 == k && $7 == t {
        x = int(($2 + $4) / 2); y = int(($3 + $5) / 2) } END { if (x != "") print x, y }' \
        "$ZINTARA_WIDGET_LOG" 2>/dev/null
}
shown() { [[ -n "$(in_view "$1" "$2")" ]]; }
# A label of the view that starts with PREFIX.
label_starting() {
    awk -F '\t' -v p="$1" '$1 == "label" && index($7, p) == 1 { found = 1 } END { exit !found }' \
        "$ZINTARA_WIDGET_LOG" 2>/dev/null
}

export ZINTARA_WIDGET_LOG="$E2E_WORK/widgets.log"
start_app
choose_both_and_search "$folder_a" "$folder_b"
enlarge_window
wait_for_pairs "$E2E_WORK/list.png" 2

note "a click on the first name opens the view"
click "$FIRST_NAME_X" "$FIRST_NAME_Y"
wait_for 10 shown button Close || fail "no view with a Close button after clicking the name"
wait_for 10 shown image "B's copy" || fail "B's copy never showed in the view"
shown image "A's copy" || fail "A's copy is not shown"
read -r a_x a_y <<<"$(in_view image "A's copy")"
read -r b_x b_y <<<"$(in_view image "B's copy")"
((a_x < b_x)) || fail "A's copy ($a_x) is not left of B's ($b_x)"
shot "$ARTIFACTS/review-open.png"
has_colour "$ARTIFACTS/review-open.png" '#FF0000' || fail "no picture on screen in the view"

note "the wheel over A's half zooms both halves"
# rect_of TEXT: "width height" of the view's image with that text, as last painted.
rect_of() {
    awk -F '\t' -v t="$1" '$1 == "image" && $7 == t { w = $4 - $2; h = $5 - $3 } END { print w, h }' \
        "$ZINTARA_WIDGET_LOG"
}
read -r a_w a_h <<<"$(rect_of "A's copy")"
read -r b_w b_h <<<"$(rect_of "B's copy")"
xdotool mousemove --window "$WID" "$a_x" "$a_y" click 4 click 4
grown() {
    read -r w h <<<"$(rect_of "$1")"
    ((w * h > $2 * $3))
}
wait_for 5 grown "A's copy" "$a_w" "$a_h" || fail "A's copy did not grow with the wheel"
grown "B's copy" "$b_w" "$b_h" || fail "B's copy did not grow with A's"
read -r za_w za_h <<<"$(rect_of "A's copy")"
read -r zb_w zb_h <<<"$(rect_of "B's copy")"
note "A's copy ${a_w}x${a_h} then ${za_w}x${za_h}; B's ${b_w}x${b_h} then ${zb_w}x${zb_h}"
[[ "$za_w $za_h" == "$zb_w $zb_h" ]] || fail "the two halves zoomed differently"
shot "$ARTIFACTS/review-zoomed.png"
xdotool key --window "$WID" f
sleep 0.3

note "X flicks B's copy into A's half"
# A's picture as the log gives it: left, top, right, bottom.
read -r a_left a_top a_right a_bottom <<<"$(awk -F '\t' '$1 == "image" && $7 == "A'"'"'s copy" {
    l = $2; t = $3; r = $4; b = $5 } END { print l, t, r, b }' "$ZINTARA_WIDGET_LOG")"
# white_in_a FILE: B's white block shows inside A's half.
white_in_a() {
    /usr/bin/convert "$1" -crop "$((a_right - a_left))x$((a_bottom - a_top))+${a_left}+${a_top}" +repage \
        "$E2E_WORK/a-half.png"
    has_colour "$E2E_WORK/a-half.png" '#FFFFFF'
}
shot "$E2E_WORK/before-flick.png"
white_in_a "$E2E_WORK/before-flick.png" && fail "white in A's half before the flick"
xdotool key --window "$WID" x
flicked() { shot "$ARTIFACTS/review-flicked.png" && white_in_a "$ARTIFACTS/review-flicked.png"; }
wait_for 5 flicked || fail "B's white block did not come into A's half"
xdotool key --window "$WID" x

note "D maps the pixels that differ"
xdotool key --window "$WID" d
wait_for 10 shown image Differences || fail "no difference map after pressing D"
wait_for 5 label_starting "different; pixels differ in a 60 × 40 area" ||
    fail "the verdict line does not say where the pixels differ"
sleep 0.3
shot "$ARTIFACTS/review-differences.png"
[[ -n "$docs" ]] && cp "$ARTIFACTS/review-differences.png" "$docs/review.png"

note "Remove from B takes B's copy and moves on to the next pair"
read -r remove_x remove_y <<<"$(in_view button "Remove from B")"
[[ -n "$remove_x" ]] || fail "no Remove from B in the view"
click "$remove_x" "$remove_y"
wait_for 5 test ! -e "$folder_b/1-photo.png" || fail "B's copy was not removed"
[[ -e "$folder_a/1-photo.png" ]] || fail "A's copy went too"
wait_for 5 shown label 2-second.png || fail "the view did not move on to the next pair"

note "Escape goes back to the list"
xdotool key --window "$WID" Escape
wait_for 5 bash -c "! grep -q \$'button\t.*\tClose\$' '$ZINTARA_WIDGET_LOG'" ||
    fail "the view is still open after Escape"
wait_for_pairs "$E2E_WORK/after.png" 1
app_alive || fail "the program ended"
