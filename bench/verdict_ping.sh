#!/usr/bin/env bash
# How long the real program leaves the window manager's ping unanswered while it judges pairs
# that need more than a byte-for-byte read, in a private X server: the pairs of 1-1.8 MB where
# some copies are cut short, and pairs of large photos whose bytes differ (half only in a
# comment, half in one block of pixels), so that both copies are decoded and compared. The
# window is pinged every 50 ms (as a desktop does to tell whether a window is frozen) from the
# click on "Find matching files" until every verdict is in. Prints the worst answer time, the
# time and CPU the verdicts took, and the verdicts' counts from the check boxes above the list.
# With BUSY, that many busy processes of another program run beside it from the click on; a
# plain C compare of the same pairs (bench/plain_pair_compare.c, nice 0) then runs under the
# same load, with the files in the page cache as they were for the program, as the yardstick.
# Not a test: nothing is checked against a limit.
# Usage: verdict_ping.sh ZINTARA [PAIRS] [PHOTO_PAIRS] [PHOTO_SIZE] [BUSY]
#        (1000 pairs of 1-1.8 MB, 20 photo pairs of 6000x4000 and no busy process by default)
# shellcheck source=../tests/e2e/lib.sh
source "$(dirname "$0")/../tests/e2e/lib.sh"
# shellcheck source=app_cpu.sh
source "$(dirname "$0")/app_cpu.sh"
e2e_init "$1" "${TMPDIR:-/tmp}/zintara-bench-artifacts"
pairs=${2:-1000}
photos=${3:-20}
photo_size=${4:-6000x4000}
busy=${5:-0}
trap busy_cleanup EXIT
cc -O2 -o "$E2E_WORK/plain_pair_compare" "$(dirname "$0")/plain_pair_compare.c" ||
    fail "could not build the plain C compare"

folder_a="$E2E_WORK/A"
folder_b="$E2E_WORK/B"
mkdir -p "$folder_a" "$folder_b"
note "making $pairs pairs of 1-1.8 MB: 30 % of other sizes, a third of those cut short"
for ((i = 0; i < pairs; i++)); do
    name=$(printf 'data_%05d.bin' "$i")
    kib=$((1024 + (i * 7919) % 820))
    head -c "${kib}K" /dev/urandom >"$folder_a/$name"
    case $((i % 10)) in
        0) head -c "$(((kib - 100) * 1024))" "$folder_a/$name" >"$folder_b/$name" ;;  # cut short
        1 | 2)  # other sizes, a byte off in the shared part
            { head -c "$(((kib - 50) * 1024))" "$folder_a/$name"; } >"$folder_b/$name"
            printf 'Z' | dd of="$folder_b/$name" bs=1 seek=$((i * 13 % 1000)) conv=notrunc status=none ;;
        *) cp "$folder_a/$name" "$folder_b/$name" ;;
    esac
done
note "making $photos photo pairs of $photo_size"
for ((i = 0; i < photos; i++)); do
    name=$(printf 'photo_%03d.jpg' "$i")
    /usr/bin/convert -size "$photo_size" "plasma:fractal" -seed "$i" -quality 90 "$folder_a/$name"
    if ((i % 2 == 0)); then
        # The same coded pixels with a comment put in after the start marker: only the
        # metadata differs (a re-encoding would change the pixels).
        { head -c 2 "$folder_a/$name"; printf '\xff\xfe\x00\x08edited'; tail -c +3 "$folder_a/$name"; } \
            >"$folder_b/$name"
    else
        # One 8 x 8 block changed, near the top for every other one of these.
        y=$((i % 4 == 1 ? 16 : 3600))
        /usr/bin/convert -size "$photo_size" "plasma:fractal" -seed "$i" -fill red \
            -draw "rectangle 64,$y 71,$((y + 7))" -quality 90 "$folder_b/$name"
    fi
done
sync

export ZINTARA_WIDGET_LOG="$E2E_WORK/widgets.log"
toggles() { grep -a $'^checkbox\t' "$ZINTARA_WIDGET_LOG" 2>/dev/null | cut -f 7 | paste -sd ',' -; }

start_app
choose_folder "$OPEN_A_X" "$OPEN_A_Y" "$folder_a"
choose_folder "$OPEN_B_X" "$OPEN_B_Y" "$folder_b"
enlarge_window
wait_for 5 find_button_shown || fail "no 'Find matching files' button after choosing both folders"
xdotool mousemove --window "$WID" "$FIND_X" "$FIND_Y"
sleep 1

watch_seconds=${WATCH_SECONDS:-600}
python3 "$(dirname "$0")/../tests/e2e/wm_ping.py" --watch "$WID" "$watch_seconds" \
    >"$E2E_WORK/pings.txt" &
watcher=$!
sleep 0.5
start_busy "$busy"
before=$(cpu_ns)
started=$(date +%s.%N)
xdotool click 1
xdotool mousemove --window "$WID" 600 650   # away from the names: no tooltip
# Done once the check boxes count no pair still being compared.
for ((i = 0; i < watch_seconds * 5; i++)); do
    sleep 0.2
    now=$(toggles)
    [[ -n "$now" && "$now" != *Comparing* ]] && break
done
ended=$(date +%s.%N)
verdict_cpu=$((($(cpu_ns) - before) / 1000000))
kill -USR1 "$watcher" 2>/dev/null || true
wait "$watcher" || true
app_alive || fail "the program died"
# The yardstick, under the same load: wall and CPU seconds of the plain compare.
plain_started=$(date +%s.%N)
plain_result=$(bash -c 'TIMEFORMAT="%U %S"; time "$0" "$1" "$2"' \
    "$E2E_WORK/plain_pair_compare" "$folder_a" "$folder_b" 2>&1)
plain_ended=$(date +%s.%N)
stop_busy
echo "$busy busy processes beside it; load average before the end: $(cut -d ' ' -f 1-3 /proc/loadavg)"
echo "verdicts of $pairs pairs and $photos photo pairs: $(awk -v a="$started" -v b="$ended" \
    'BEGIN { printf "%.1f", b - a }') s, $verdict_cpu ms CPU"
echo "plain C compare of the same pairs at nice 0: $(awk -v a="$plain_started" -v b="$plain_ended" \
    'BEGIN { printf "%.2f", b - a }') s, $(tail -n 1 <<<"$plain_result" |
    awk '{ printf "%.0f", ($1 + $2) * 1000 }') ms CPU ($(head -n 1 <<<"$plain_result"))"
echo "check boxes: $(toggles)"
echo "window manager pings while judging: $(cat "$E2E_WORK/pings.txt")"
