#!/usr/bin/env bash
# "Remove copies from B…" in the real window, its rules as they are at first: the question's focus
# starts on Cancel (Enter removes nothing), then confirming takes folder B's copy of the identical
# pairs only. A different
# pair, a "same file" pair (a hard link) and a pair rewritten after it was judged identical (its
# size and modification time put back) keep both copies. Usage: bulk_removal.sh ZINTARA ARTIFACTS_DIR
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
e2e_init "$1" "$2"

folder_a="$E2E_WORK/A"
folder_b="$E2E_WORK/B"
mkdir -p "$folder_a" "$folder_b"
for name in 1-identical.bin 2-identical.bin 5-rewritten.bin; do
    head -c 200000 /dev/urandom >"$folder_a/$name"
    cp -p "$folder_a/$name" "$folder_b/$name"
done
head -c 200000 /dev/urandom >"$folder_a/3-different.bin"
head -c 200000 /dev/urandom >"$folder_b/3-different.bin"
echo "one file, two names" >"$folder_a/4-same-file.bin"
ln "$folder_a/4-same-file.bin" "$folder_b/4-same-file.bin"
echo "only here" >"$folder_a/6-only-a.bin"

# The line under the list in the enlarged window, and its two buttons' centres.
readonly LINE_Y=$((BIG_H - 8 - 11))
readonly FROM_A_X=90 FROM_B_X=268
readonly GREEN='#73D973'

# What each file held before: compared with what is there after, file by file.
saved="$E2E_WORK/saved"
mkdir -p "$saved/A" "$saved/B"
cp -p "$folder_a"/* "$saved/A/"
cp -p "$folder_b"/* "$saved/B/"

# identical_rows FILE: how many name lines of the list show the colour of "identical".
identical_rows() {
    local count=0
    for row in 0 1 2 3 4; do
        local y=$((FIRST_NAME_Y + row * 58))
        local share
        share=$(/usr/bin/convert "$1" -crop "300x13+0+$((y - 6))" +repage -fuzz 6% \
            -fill black +opaque "$GREEN" -fill white -opaque "$GREEN" -format '%[fx:mean]' info:)
        float_test "$share > 0" && count=$((count + 1))
    done
    echo "$count"
}
verdicts_in() {
    shot "$E2E_WORK/list.png" && [[ "$(identical_rows "$E2E_WORK/list.png")" == 3 ]] &&
        [[ "$(pixel "$E2E_WORK/list.png" 12 "$LINE_Y")" == "$BUTTON" ]]
}
# The confirmation's darkening of the window behind it: the panel's fill is no longer there.
confirmation_open() { shot "$E2E_WORK/probe.png" && [[ "$(pixel "$E2E_WORK/probe.png" 2 2)" != "$BACKGROUND" ]]; }
confirmation_closed() { shot "$E2E_WORK/probe.png" && [[ "$(pixel "$E2E_WORK/probe.png" 2 2)" == "$BACKGROUND" ]]; }

start_app
choose_both_and_search "$folder_a" "$folder_b"
enlarge_window
xdotool mousemove --window "$WID" 850 300   # away from the names: no tooltip in the shots
wait_for_pairs "$ARTIFACTS/bulk-removal-list.png" 5

note "three pairs are judged identical, and the buttons appear under the list"
wait_for 15 verdicts_in || fail "the verdicts or the buttons did not come (see bulk-removal-list.png)"
cp "$E2E_WORK/list.png" "$ARTIFACTS/bulk-removal-list.png"

note "B's copy of 5-rewritten.bin is rewritten, its size and modification time put back"
mtime=$(stat -c %y "$folder_b/5-rewritten.bin")
printf 'CHANGED' | dd of="$folder_b/5-rewritten.bin" bs=1 seek=1000 conv=notrunc status=none
touch -d "$mtime" "$folder_b/5-rewritten.bin"
cp -p "$folder_b/5-rewritten.bin" "$saved/B/5-rewritten.bin"

note "the confirmation opens with the focus on Cancel: Enter removes nothing"
click "$FROM_B_X" "$LINE_Y"
xdotool mousemove --window "$WID" 850 30
wait_for 5 confirmation_open || fail "no question after 'Remove copies from B…'"
shot "$ARTIFACTS/bulk-removal-confirmation.png"
xdotool key --window "$WID" Return
wait_for 5 confirmation_closed || fail "Enter did not close the confirmation"
sleep 0.5
for name in 1-identical.bin 2-identical.bin; do
    [[ -e "$folder_b/$name" ]] || fail "Enter on the confirmation removed B/$name"
done

note "confirming removes B's copy of the two pairs still identical"
click "$FROM_B_X" "$LINE_Y"
xdotool mousemove --window "$WID" 850 30
wait_for 5 confirmation_open || fail "the question did not open again"
# The focus is on Cancel; Tab goes round "Identical" (the only rule that takes copies here) to
# the confirming button.
xdotool key --window "$WID" --delay 150 Tab Tab
sleep 0.3
xdotool key --window "$WID" Return
xdotool mousemove --window "$WID" 850 300
wait_for 5 confirmation_closed || fail "the question stayed open after confirming"
wait_for_pairs "$ARTIFACTS/bulk-removal-after.png" 3

note "both folders, file by file"
for name in 1-identical.bin 2-identical.bin 3-different.bin 4-same-file.bin 5-rewritten.bin 6-only-a.bin; do
    cmp -s "$saved/A/$name" "$folder_a/$name" || fail "A/$name changed or is gone"
done
for name in 1-identical.bin 2-identical.bin; do
    [[ ! -e "$folder_b/$name" ]] || fail "B/$name is still there"
done
for name in 3-different.bin 4-same-file.bin 5-rewritten.bin; do
    cmp -s "$saved/B/$name" "$folder_b/$name" || fail "B/$name changed or is gone"
done
[[ "$(stat -c %h "$folder_a/4-same-file.bin")" == 2 ]] || fail "the hard link lost a name"
[[ "$(find "$folder_b" -mindepth 1 | wc -l)" == 3 ]] || fail "folder B holds: $(ls "$folder_b")"
grep -q "Failed to delete file: 5-rewritten.bin from folder B" "$E2E_WORK/app.err" ||
    fail "the skipped pair was not reported on standard error"

note "in the window's starting size the buttons are there, and the confirmation fits"
xdotool windowsize --sync "$WID" "$WINDOW_W" "$WINDOW_H"
wait_for 5 window_is "${WINDOW_W}x${WINDOW_H}" || fail "window not resized back"
# Nothing identical is left: make a pair identical again and search.
cp -p "$folder_a/1-identical.bin" "$folder_b/1-identical.bin"
click "$FIND_X" "$FIND_Y"
xdotool mousemove --window "$WID" 300 30
small_line_y=$((WINDOW_H - 8 - 11))
small_buttons() { shot "$E2E_WORK/small.png" && [[ "$(pixel "$E2E_WORK/small.png" 12 "$small_line_y")" == "$BUTTON" ]]; }
wait_for 15 small_buttons || fail "no buttons in the 320x240 window (see bulk-removal-small.png)"
cp "$E2E_WORK/small.png" "$ARTIFACTS/bulk-removal-small.png"
click 60 "$small_line_y"
xdotool mousemove --window "$WID" 300 30
wait_for 5 confirmation_open || fail "no confirmation in the 320x240 window"
shot "$ARTIFACTS/bulk-removal-small-confirmation.png"
xdotool key --window "$WID" Escape
wait_for 5 confirmation_closed || fail "Escape did not close the confirmation"
cmp -s "$saved/A/1-identical.bin" "$folder_a/1-identical.bin" || fail "Escape removed A/1-identical.bin"
app_alive || fail "the program ended"
echo "PASS"
