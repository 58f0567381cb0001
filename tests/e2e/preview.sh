#!/usr/bin/env bash
# Hovering a pair's name shows both pictures side by side, A on the left, each 400 points wide.
# Usage: preview.sh ZINTARA ARTIFACTS_DIR
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
e2e_init "$1" "$2"

folder_a="$E2E_WORK/A"
folder_b="$E2E_WORK/B"
mkdir -p "$folder_a" "$folder_b"
# Pictures told apart by their top rows: A is red fading to blue, B is green fading to black.
make_picture "$folder_a/picture.png" -size 600x400 gradient:red-blue
make_picture "$folder_b/picture.png" -size 600x400 gradient:lime-black
make_picture "$folder_a/second.png" -size 60x40 xc:gray
make_picture "$folder_b/second.png" -size 60x40 xc:gray

# box_of FILE COLOUR: the bounding box "W H X Y" of the pixels close to the colour.
box_of() {
    /usr/bin/convert "$1" -fuzz 6% -fill black +opaque "$2" -format '%@' info: 2>/dev/null |
        sed -E 's/^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$/\1 \2 \3 \4/'
}
# has_colour FILE COLOUR: some pixel is close to the colour (an empty box reads "0 0 ...").
has_colour() { [[ "$(box_of "$1" "$2")" != "0 0 "* ]]; }
near() { float_test "($1 - $2) < 3 && ($2 - $1) < 3"; }

start_app
choose_both_and_search "$folder_a" "$folder_b"
enlarge_window
wait_for_pairs "$E2E_WORK/list.png" 2
has_colour "$E2E_WORK/list.png" '#FF0000' && fail "red on screen before hovering"

note "hovering the first name shows the tooltip"
xdotool mousemove --window "$WID" "$FIRST_NAME_X" "$FIRST_NAME_Y"
# Each side is decoded on its own and shows when ready: the shot waits for both.
shot_has_both() {
    shot "$ARTIFACTS/preview-tooltip.png" &&
        has_colour "$ARTIFACTS/preview-tooltip.png" '#FF0000' &&
        has_colour "$ARTIFACTS/preview-tooltip.png" '#00FF00'
}
wait_for 10 shot_has_both || fail "not both pictures in a tooltip after hovering the name"
shot="$ARTIFACTS/preview-tooltip.png"

read -r red_w _ red_x red_y <<<"$(box_of "$shot" '#FF0000')"
read -r green_w _ green_x green_y <<<"$(box_of "$shot" '#00FF00')"
note "A's top rows at x=$red_x y=$red_y width $red_w; B's at x=$green_x y=$green_y width $green_w"
[[ -n "${green_w:-}" && "$green_w" != 0 ]] || fail "B's picture is not shown"
near "$red_w" 400 || fail "A's picture is $red_w px wide, not 400"
near "$green_w" 400 || fail "B's picture is $green_w px wide, not 400"
near "$red_y" "$green_y" || fail "the pictures' tops are not level ($red_y, $green_y)"
((green_x >= red_x + red_w)) || fail "B's picture is not right of A's"
((green_x - red_x - red_w < 40)) || fail "the pictures are $((green_x - red_x - red_w)) px apart"

# 600x400 shown 400 wide is 267 high: the fade runs down the whole picture.
height=267
top="380x20+$((red_x + 10))+$((red_y + 2))"
bottom="380x20+$((red_x + 10))+$((red_y + height - 24))"
read -r r g b <<<"$(region_rgb "$shot" "$top")"
float_test "$r > 0.85 && $b < 0.15" || fail "A's top is not red: $r $g $b"
read -r r g b <<<"$(region_rgb "$shot" "$bottom")"
float_test "$b > 0.85 && $r < 0.15" || fail "A's bottom is not blue: $r $g $b"
top="380x20+$((green_x + 10))+$((green_y + 2))"
bottom="380x20+$((green_x + 10))+$((green_y + height - 24))"
read -r r g b <<<"$(region_rgb "$shot" "$top")"
float_test "$g > 0.85 && $r < 0.15 && $b < 0.15" || fail "B's top is not green: $r $g $b"
read -r r g b <<<"$(region_rgb "$shot" "$bottom")"
float_test "$g < 0.15" || fail "B's bottom is not dark: $r $g $b"
# The tooltip as a whole is far from a flat fill.
spread=$(region_spread "$shot" "$((green_x + green_w - red_x))x${height}+${red_x}+${red_y}")
float_test "$spread > 0.2" || fail "the tooltip region is nearly flat (spread $spread)"

note "A's picture rewritten in place while shown: the tooltip shows the new one, untouched"
/usr/bin/convert -size 600x400 xc:'#FFFF00' png:- >"$folder_a/picture.png" # same file, new bytes
rewritten=$(date +%s%N)
shot_has_yellow() {
    shot "$E2E_WORK/rewritten.png" && has_colour "$E2E_WORK/rewritten.png" '#FFFF00' &&
        ! has_colour "$E2E_WORK/rewritten.png" '#FF0000'
}
# Looked at again once a second: well within 10 s even on a busy machine.
wait_for 10 shot_has_yellow || fail "the tooltip still shows the picture as it was"
note "the new picture showed $((($(date +%s%N) - rewritten) / 1000000)) ms after the rewrite"
has_colour "$E2E_WORK/rewritten.png" '#00FF00' || fail "B's picture went away"

note "moving away hides it"
xdotool mousemove --window "$WID" 600 650
shot_without_picture() { shot "$E2E_WORK/away.png" && ! has_colour "$E2E_WORK/away.png" '#FFFF00'; }
wait_for 5 shot_without_picture || fail "the tooltip stayed after the pointer left the name"

echo "PASS"
