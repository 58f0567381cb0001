#!/usr/bin/env bash
# How two copies differ, in the real window: a copy cut short says so ("B cut short", with how
# much it holds on hover), two PNGs of the same pixels at other compression levels are the
# "same picture", and each side's line says "larger" and "newer" where that side has more bytes
# or a time more than 2 s later. The toggles above the list count the verdicts. Words and places
# are read from the widget log the program writes for every frame it paints (ZINTARA_WIDGET_LOG).
# Usage: verdict_hints.sh ZINTARA ARTIFACTS_DIR
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
e2e_init "$1" "$2"

folder_a="$E2E_WORK/A"
folder_b="$E2E_WORK/B"
mkdir -p "$folder_a" "$folder_b"
head -c 3400000 /dev/urandom >"$folder_a/1-cut.bin"
head -c 1200000 "$folder_a/1-cut.bin" >"$folder_b/1-cut.bin"
touch -r "$folder_a/1-cut.bin" "$folder_b/1-cut.bin"
make_picture "$folder_a/2-picture.png" -size 120x80 gradient:red-blue -depth 8 -type TrueColor -define png:compression-level=0
make_picture "$folder_b/2-picture.png" -size 120x80 gradient:red-blue -depth 8 -type TrueColor -define png:compression-level=9
touch -r "$folder_a/2-picture.png" "$folder_b/2-picture.png"
cmp -s "$folder_a/2-picture.png" "$folder_b/2-picture.png" && fail "the two PNGs are byte for byte the same"
echo "the same bytes" >"$folder_a/3-newer.bin"
cp "$folder_a/3-newer.bin" "$folder_b/3-newer.bin"
touch -d '2024-05-01 10:00:00' "$folder_a/3-newer.bin"
touch -d '2024-05-01 11:00:00' "$folder_b/3-newer.bin"
echo "the same bytes" >"$folder_a/4-two-seconds.bin"
cp "$folder_a/4-two-seconds.bin" "$folder_b/4-two-seconds.bin"
touch -d '2024-05-01 10:00:00' "$folder_a/4-two-seconds.bin"
touch -d '2024-05-01 10:00:02' "$folder_b/4-two-seconds.bin"

expected_rows=$(printf '%s\t%s\n' 1-cut.bin 'B cut short' 2-picture.png 'same picture' \
    3-newer.bin identical 4-two-seconds.bin identical)
# Each hint as "name<TAB>side<TAB>word".
expected_hints=$(printf '%s\t%s\t%s\n' 1-cut.bin A: larger 2-picture.png A: larger 3-newer.bin B: newer)

export ZINTARA_WIDGET_LOG="$E2E_WORK/widgets.log"
log_rows() { [[ -s "$ZINTARA_WIDGET_LOG" ]] && logged_rows "$ZINTARA_WIDGET_LOG" | cut -f 1,2; }
# The hints of the last painted frame, each with its row's name and its side's label.
log_hints() {
    awk -F '\t' '$6 == "0" && $1 == "label" {
        if ($7 == "A:" && n >= 2) name = text[(n - 2) % 2]
        if ($7 == "A:" || $7 == "B:") side = $7
        if ($7 == "larger" || $7 == "newer") print name "\t" side "\t" $7
        text[n % 2] = $7; n++
    }' "$ZINTARA_WIDGET_LOG"
}
all_verdicts_logged() { [[ "$(log_rows)" == "$expected_rows" ]]; }

start_app
choose_both_and_search "$folder_a" "$folder_b"
enlarge_window
xdotool mousemove --window "$WID" 600 650   # away from the names: no tooltip
note "each row says how its copies differ"
wait_for 15 all_verdicts_logged || {
    printf 'expected:\n%s\nshown:\n' "$expected_rows" >&2
    log_rows >&2 || true
    fail "the rows do not say 'B cut short' and 'same picture'"
}
shot "$ARTIFACTS/verdict-hints.png"

note "'larger' and 'newer' stand on the line of the side they describe, and only there"
[[ "$(log_hints)" == "$expected_hints" ]] || {
    printf 'expected:\n%s\nshown:\n' "$expected_hints" >&2
    log_hints >&2
    fail "the hints are not where they belong"
}

note "the toggles above the list count the verdicts"
for toggle in 'Cut short 1' 'Same picture 1' 'Identical 2'; do
    grep -q $'^checkbox\t.*\t0\t'"$toggle"'$' "$ZINTARA_WIDGET_LOG" || fail "no toggle '$toggle'"
done

note "the cut-short verdict says on hover how much the shorter copy holds"
read -r left top right bottom < <(logged_rows "$ZINTARA_WIDGET_LOG" | head -n 1 | cut -f 3-6 | tr '\t' ' ')
xdotool mousemove --window "$WID" "$(((left + right) / 2))" "$(((top + bottom) / 2))"
reason_shown() { grep -q $'\t1\tB holds only the first 1.2 MB of A\'s 3.4 MB$' "$ZINTARA_WIDGET_LOG"; }
wait_for 5 reason_shown || fail "no reason on hover over 'B cut short'"
shot "$ARTIFACTS/verdict-hints-reason.png"

app_alive || fail "the program ended"
echo "PASS"
