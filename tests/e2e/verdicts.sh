#!/usr/bin/env bash
# Each row says whether its copies are the same, in the real window: identical, different, same
# file (a hard link) and not compared (a FIFO, never opened), each in its own colour beside the
# name. Usage: verdicts.sh ZINTARA ARTIFACTS_DIR
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
e2e_init "$1" "$2"

folder_a="$E2E_WORK/A"
folder_b="$E2E_WORK/B"
mkdir -p "$folder_a" "$folder_b"
head -c 300000 /dev/urandom >"$folder_a/1-identical.bin"
cp "$folder_a/1-identical.bin" "$folder_b/1-identical.bin"
head -c 300000 /dev/urandom >"$folder_a/2-different.bin"
cp "$folder_a/2-different.bin" "$folder_b/2-different.bin"
printf 'x' | dd of="$folder_b/2-different.bin" bs=1 seek=299999 conv=notrunc status=none
echo "one file, two names" >"$folder_a/3-same-file.bin"
ln "$folder_a/3-same-file.bin" "$folder_b/3-same-file.bin"
echo "data" >"$folder_a/4-fifo.bin"
mkfifo "$folder_b/4-fifo.bin"

# The verdicts' colours, and the row whose name line shows each (58 px apart).
declare -A colour=([1]='#73D973' [2]='#F2BF59' [3]='#8CBFFF' [4]='#FF8C73')

# has_colour FILE Y COLOUR: some pixel of the 13-pixel band around line Y has the colour.
has_colour() {
    local share
    share=$(/usr/bin/convert "$1" -crop "${BIG_W}x13+0+$(($2 - 6))" +repage -fuzz 6% \
        -fill black +opaque "$3" -fill white -opaque "$3" -format '%[fx:mean]' info:)
    float_test "$share > 0"
}
all_verdicts_shown() {
    shot "$E2E_WORK/verdicts.png" || return 1
    for row in 1 2 3 4; do
        has_colour "$E2E_WORK/verdicts.png" "$((FIRST_NAME_Y + (row - 1) * 58))" "${colour[$row]}" || return 1
    done
}

start_app
choose_both_and_search "$folder_a" "$folder_b"
enlarge_window
xdotool mousemove --window "$WID" 600 650   # away from the names: no tooltip in the shots
wait_for_pairs "$ARTIFACTS/verdicts-list.png" 4

note "each row shows its verdict's colour on its name line"
wait_for 10 all_verdicts_shown || {
    cp "$E2E_WORK/verdicts.png" "$ARTIFACTS/verdicts-missing.png"
    fail "not every row shows its verdict (see verdicts-missing.png)"
}
cp "$E2E_WORK/verdicts.png" "$ARTIFACTS/verdicts.png"
# The identical row's colour belongs to it alone.
for row in 2 3 4; do
    ! has_colour "$ARTIFACTS/verdicts.png" "$((FIRST_NAME_Y + (row - 1) * 58))" "${colour[1]}" ||
        fail "row $row shows the colour of 'identical'"
done

note "nothing was changed on disk, and the FIFO was never opened (the program still answers)"
[[ -p "$folder_b/4-fifo.bin" ]] || fail "the FIFO is gone"
cmp -s "$folder_a/1-identical.bin" "$folder_b/1-identical.bin" || fail "identical files changed"
app_alive || fail "the program ended"
echo "PASS"
