#!/usr/bin/env bash
# "Remove copies from B…" in the real window over a pair of each kind: with "Older in B" checked
# besides the rules checked at first, confirming takes exactly B's identical copy, B's cut-short
# copy and B's older copy. A's copy rewritten after its verdict keeps B's; B's copy rewritten
# after its verdict is kept at the removal. Every other file keeps its inode and its bytes.
# Usage: copy_rules.sh ZINTARA ARTIFACTS_DIR
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
e2e_init "$1" "$2"

folder_a="$E2E_WORK/A"
folder_b="$E2E_WORK/B"
mkdir -p "$folder_a" "$folder_b"
both() { printf '%s' "$2" >"$folder_a/$1" && printf '%s' "$3" >"$folder_b/$1"; }
at() { touch -m -d "@$((1700000000 + $2))" "$1"; }
# The same 2 by 1 picture (uncompressed TGA), with and without a note in its header.
tga() {
    printf '%b' "\\x$1\\x00\\x02\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x02\\x00\\x01\\x00\\x18\\x20$2\\x10\\x20\\x30\\x40\\x50\\x60"
}
both 01-identical "identical bytes" "identical bytes"
tga 00 "" >"$folder_a/02-same-picture.tga"
tga 03 "abc" >"$folder_b/02-same-picture.tga"
both 03-a-cut-short abc abcdefgh
both 04-b-cut-short abcdefghij abcd
both 05-a-newer "new text in A" "old text in B"
both 06-b-newer "old text in A!" "new text in B!"
both 07-tie "one text" "two text"
both 08-tie-2s "first words" "other words"
printf 'one file' >"$folder_a/09-same-file"
ln "$folder_a/09-same-file" "$folder_b/09-same-file"
both 10-a-later "later in A" "later in A"
both 11-b-later "later in B" "later in B"
both 12-fake.jpg "not a picture" "not a pictur!"
printf 'data' >"$folder_a/13-fifo"
mkfifo "$folder_b/13-fifo"
at "$folder_a/05-a-newer" 10; at "$folder_b/05-a-newer" 0
at "$folder_a/06-b-newer" 0; at "$folder_b/06-b-newer" 10
at "$folder_a/07-tie" 1; at "$folder_b/07-tie" 0
at "$folder_a/08-tie-2s" 2; at "$folder_b/08-tie-2s" 0
at "$folder_a/12-fake.jpg" 0; at "$folder_b/12-fake.jpg" 0

# state FOLDER: each entry's name, inode and checksum (a fifo's none), sorted.
state() {
    (cd "$1" && for name in *; do
        sum=-
        [[ -f "$name" ]] && sum=$(sha1sum <"$name" | cut -c1-40)
        echo "$name $(stat -c %i "$name") $sum"
    done)
}

export ZINTARA_WIDGET_LOG="$E2E_WORK/widgets.log"
# widget KIND TEXT: "x y" at the centre of the last painted widget of that kind and text.
widget() {
    awk -F '\t' -v kind="$1" -v text="$2" '$1 == kind && $7 == text {
        x = int(($2 + $4) / 2); y = int(($3 + $5) / 2) } END { if (x) print x, y }' \
        "$ZINTARA_WIDGET_LOG" 2>/dev/null
}
shows() { [[ -n "$(widget "$1" "$2")" ]]; }
shows_label_with() { grep -qF -- "$1" "$ZINTARA_WIDGET_LOG" 2>/dev/null; }
press() {
    local at
    at=$(widget "$1" "$2")
    [[ -n "$at" ]] || fail "no $1 '$2' in the window"
    # shellcheck disable=SC2086
    click $at
}

start_app
choose_both_and_search "$folder_a" "$folder_b"
enlarge_window
xdotool mousemove --window "$WID" 850 300

note "every pair judged"
wait_for 20 shows_label_with "3 identical, 5 different, 2 cut short, 1 same picture, 1 same file, 1 not compared" ||
    fail "the verdicts did not come: $(grep identical "$ZINTARA_WIDGET_LOG")"

note "each side's 'later' copy is rewritten after its verdict, its size and time kept"
for side in A B; do
    file="$E2E_WORK/$side/1$([[ $side == A ]] && echo 0-a || echo 1-b)-later"
    mtime=$(stat -c %y "$file")
    printf 'LATER' | dd of="$file" bs=1 conv=notrunc status=none
    touch -d "$mtime" "$file"
done
before_a=$(state "$folder_a")
before_b=$(state "$folder_b")

note "the question for B, with the rules at first, then 'Older in B' checked"
press button "Remove copies from B…"
xdotool mousemove --window "$WID" 850 30
wait_for 5 shows button "Cancel" || fail "no question after 'Remove copies from B…'"
wait_for 5 shows button "Remove 3 copies from B (29 bytes)" ||
    fail "the question offers: $(grep -F 'Remove ' "$ZINTARA_WIDGET_LOG")"
for line in "1 pair whose copy in A is gone or changed since its verdict" \
    "3 pairs whose copies differ with times within 2 s: left for you" \
    "1 pair where A is cut short: B holds more" "1 pair is the same file"; do
    shows label "$line" || fail "the question does not say '$line'"
done
press checkbox "Older in B: 1 copy, 13 bytes"
xdotool mousemove --window "$WID" 850 30
wait_for 5 shows button "Remove 4 copies from B (42 bytes)" || fail "checking 'Older in B' added nothing"
for name in 01-identical 04-b-cut-short 05-a-newer 11-b-later; do
    shows label "$name" || fail "the list of copies lacks $name"
done
shot "$ARTIFACTS/copy-rules-question.png"

note "confirming"
press button "Remove 4 copies from B (42 bytes)"
xdotool mousemove --window "$WID" 850 300
wait_for 10 shows_label_with "Removed 3 copies from folder B (32 bytes freed); 1 skipped: changed since the comparison" ||
    fail "the summary says: $(grep -F 'Removed' "$ZINTARA_WIDGET_LOG")"
shot "$ARTIFACTS/copy-rules-after.png"

note "both folders, entry by entry"
[[ "$(state "$folder_a")" == "$before_a" ]] || fail "folder A changed: $(diff <(echo "$before_a") <(state "$folder_a"))"
expected_b=$(echo "$before_b" | grep -v -e '^01-identical ' -e '^04-b-cut-short ' -e '^05-a-newer ')
[[ "$(state "$folder_b")" == "$expected_b" ]] ||
    fail "folder B is not as the rules promised: $(diff <(echo "$expected_b") <(state "$folder_b"))"
grep -q "Failed to delete file: 11-b-later from folder B" "$E2E_WORK/app.err" ||
    fail "the kept copy was not reported on standard error"
app_alive || fail "the program ended"
echo "PASS"
