#!/usr/bin/env bash
# Names holding emoji sequences (a flag, a family, a skin tone, a keycap, a heart in emoji
# style), listed at scale 1 and 2: screenshots for the eye, and the name column checked to
# show colour. Usage: emoji.sh ZINTARA ARTIFACTS_DIR
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
e2e_init "$1" "$2"

folder_a="$E2E_WORK/A"
folder_b="$E2E_WORK/B"
mkdir -p "$folder_a" "$folder_b"
names=(
    "flag $(printf '\xf0\x9f\x87\xaf\xf0\x9f\x87\xb5').png"
    "family $(printf '\xf0\x9f\x91\xa8\xe2\x80\x8d\xf0\x9f\x91\xa9\xe2\x80\x8d\xf0\x9f\x91\xa7').png"
    "thumbs $(printf '\xf0\x9f\x91\x8d\xf0\x9f\x8f\xbd').png"
    "keycap $(printf '1\xef\xb8\x8f\xe2\x83\xa3').png"
    "heart $(printf '\xe2\x9d\xa4\xef\xb8\x8f').png"
)
for name in "${names[@]}"; do
    make_picture "$folder_a/$name" -size 60x40 gradient:red-blue
    make_picture "$folder_b/$name" -size 60x40 gradient:lime-black
done
pairs=${#names[@]}

# The resource below must outlive every client: an idle one keeps the server from resetting.
xev -root -event property >/dev/null 2>&1 &
holder=$!

# Pixels of a region more than half saturated: grey text on grey has none.
saturated_pixels() {
    /usr/bin/convert "$1" -crop "$2" +repage -colorspace HSL -channel G -separate -threshold 50% \
        -format '%[fx:round(mean*w*h)]' info:
}

# names_in_colour FILE REGION MINIMUM: shoots the window into FILE until the region shows at least
# MINIMUM coloured pixels (new glyphs reach the atlas a frame after the one that first asks).
names_in_colour() {
    local file=$1 region=$2 minimum=$3
    for ((i = 0; i < 30; i++)); do
        shot "$file"
        colour=$(saturated_pixels "$file" "$region")
        ((colour > minimum)) && return 0
        sleep 0.2
    done
    return 1
}

note "scale 1"
start_app
choose_both_and_search "$folder_a" "$folder_b"
enlarge_window
xdotool mousemove --window "$WID" "$((BIG_W - 10))" "$((BIG_H - 10))"
wait_for_pairs "$ARTIFACTS/emoji-1x.png" "$pairs"
names_in_colour "$ARTIFACTS/emoji-1x.png" "150x$((BIG_H - LIST_TOP - 20))+0+$LIST_TOP" 150
note "coloured pixels among the names at scale 1: $colour"
((colour > 150)) || fail "the emoji of the names are not in colour at scale 1"
kill "$E2E_APP_PID"
wait "$E2E_APP_PID" 2>/dev/null || true
E2E_APP_PID=""

note "scale 2 (Xft.dpi 192)"
xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "Xft.dpi:	192"
button_shown_at_2x() {
    shot "$E2E_WORK/probe.png" && [[ "$(pixel "$E2E_WORK/probe.png" 24 24)" != "$BACKGROUND" ]]
}
"$ZINTARA" >"$E2E_WORK/app.out" 2>"$E2E_WORK/app.err" &
E2E_APP_PID=$!
wait_for 15 has_visible_window '^Zintara!$' || fail "no window at scale 2"
WID=$(visible_window '^Zintara!$')
wait_for 10 button_shown_at_2x || fail "the window never showed the panel at scale 2"
sleep 1  # on a busy machine the first click can land before the window takes input
choose_folder "$((OPEN_A_X * 2))" "$((OPEN_A_Y * 2))" "$folder_a"
choose_folder "$((OPEN_B_X * 2))" "$((OPEN_B_Y * 2))" "$folder_b"
sleep 0.5
click "$((FIND_X * 2))" "$((FIND_Y * 2))"
xdotool windowmove --sync "$WID" 0 0
xdotool windowsize --sync "$WID" 1260 1000
wait_for 5 window_is "1260x1000" || fail "window not resized"
xdotool mousemove --window "$WID" 1250 990
sleep 1
names_in_colour "$ARTIFACTS/emoji-2x.png" "300x$((1000 - 2 * LIST_TOP - 20))+0+$((2 * LIST_TOP))" 600
note "coloured pixels among the names at scale 2: $colour"
((colour > 600)) || fail "the emoji of the names are not in colour at scale 2"
kill "$holder" 2>/dev/null || true

echo "PASS"
