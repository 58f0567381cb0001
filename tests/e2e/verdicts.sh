#!/usr/bin/env bash
# Each row says whether its copies are the same, in the real window: identical, different, same
# file (a hard link) and not compared (a FIFO, never opened), in words right after the name and
# each in its own colour; a copy rewritten after its verdict (size and date put back) is judged
# again once the pointer rests on its name and the preview finds it changed. The words are read from the widget log the program writes for every
# frame it paints (ZINTARA_WIDGET_LOG), the colours from a screenshot, at the place the log
# gives for each word. Usage: verdicts.sh ZINTARA ARTIFACTS_DIR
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
head -c 300000 /dev/urandom >"$folder_a/5-rewritten.jpg"
cp -p "$folder_a/5-rewritten.jpg" "$folder_b/5-rewritten.jpg"

# Each row as it must read, name and verdict, and the verdict's colour.
expected=$(printf '%s\t%s\n' 1-identical.bin identical 2-different.bin different \
    3-same-file.bin 'same file' 4-fifo.bin 'not compared' 5-rewritten.jpg identical)
declare -A colour=([identical]='#73D973' [different]='#F2BF59' ['same file']='#8CBFFF'
    ['not compared']='#FF8C73')

# has_colour FILE GEOMETRY COLOUR: some pixel of the region (WxH+X+Y) has the colour.
has_colour() {
    local share
    share=$(/usr/bin/convert "$1" -crop "$2" +repage -fuzz 6% \
        -fill black +opaque "$3" -fill white -opaque "$3" -format '%[fx:mean]' info:)
    float_test "$share > 0"
}
# The band of a row's name line, 13 pixels high, across the whole window.
row_band() { echo "${BIG_W}x13+0+$((FIRST_NAME_Y - 6 + ($1 - 1) * 58))"; }

export ZINTARA_WIDGET_LOG="$E2E_WORK/widgets.log"
log_rows() { [[ -s "$ZINTARA_WIDGET_LOG" ]] && logged_rows "$ZINTARA_WIDGET_LOG" | cut -f 1,2; }
all_verdicts_logged() { [[ "$(log_rows)" == "$expected" ]]; }

start_app
choose_both_and_search "$folder_a" "$folder_b"
enlarge_window
xdotool mousemove --window "$WID" 600 650   # away from the names: no tooltip in the shots
wait_for_pairs "$ARTIFACTS/verdicts-list.png" 5

note "each row says its verdict in words right after its name"
wait_for 10 all_verdicts_logged || {
    echo "expected:" >&2
    echo "$expected" >&2
    echo "shown:" >&2
    log_rows >&2 || true
    fail "the rows do not say their verdicts"
}
grep -q $'\t0\t.*2 identical, 1 different, 1 same file, 1 not compared$' "$ZINTARA_WIDGET_LOG" ||
    fail "the search row does not sum the verdicts up"
# The verdicts form one column: each starts at the same x, after its row's name.
[[ $(logged_rows "$ZINTARA_WIDGET_LOG" | cut -f 3 | sort -u | wc -l) == 1 ]] ||
    fail "the verdicts do not start at one x"

note "each verdict's words are drawn in its colour, where the log puts them"
shot "$ARTIFACTS/verdicts.png"
row=0
while IFS=$'\t' read -r name verdict left top right bottom; do
    row=$((row + 1))
    has_colour "$ARTIFACTS/verdicts.png" "$((right - left))x$((bottom - top))+$left+$top" \
        "${colour[$verdict]}" || fail "row $row ($name): '$verdict' is not drawn in its colour"
    # The identical row's colour belongs to it alone.
    if [[ "$verdict" != identical ]]; then
        ! has_colour "$ARTIFACTS/verdicts.png" "$(row_band "$row")" "${colour[identical]}" ||
            fail "row $row ($name) shows the colour of 'identical'"
    fi
done < <(logged_rows "$ZINTARA_WIDGET_LOG")
[[ $row == 5 ]] || fail "the log shows $row rows, not 5"

note "a copy rewritten since its verdict is judged again when the preview finds it changed"
# One byte changed in place, the size and the modification time as the search saw them: only
# the status-change time tells.
cp -p "$folder_b/5-rewritten.jpg" "$E2E_WORK/dates"
printf 'x' | dd of="$folder_b/5-rewritten.jpg" bs=1 seek=150000 conv=notrunc status=none
touch -r "$E2E_WORK/dates" "$folder_b/5-rewritten.jpg"
cmp -s "$folder_a/5-rewritten.jpg" "$folder_b/5-rewritten.jpg" && fail "the rewrite changed nothing"
sleep 1
[[ "$(log_rows | tail -n 1)" == $'5-rewritten.jpg\tidentical' ]] ||
    fail "the verdict changed before anything looked at the copy"
xdotool mousemove --window "$WID" "$FIRST_NAME_X" "$((FIRST_NAME_Y + 4 * 58))"
rejudged() { [[ "$(log_rows)" == "${expected/%identical/different}" ]]; }
wait_for 10 rejudged || {
    log_rows >&2 || true
    fail "the rewritten copy was not judged again"
}
xdotool mousemove --window "$WID" 600 650

note "nothing was changed on disk, and the FIFO was never opened (the program still answers)"
[[ -p "$folder_b/4-fifo.bin" ]] || fail "the FIFO is gone"
cmp -s "$folder_a/1-identical.bin" "$folder_b/1-identical.bin" || fail "identical files changed"
app_alive || fail "the program ended"
echo "PASS"
