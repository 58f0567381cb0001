#!/usr/bin/env bash
# One identical pair of 4 GiB files (sparse, with a real byte written at a few places in both)
# judged by the real program in a private X server: how often the row's progress ("comparing…
# 37 %") moves, and how long the window leaves the window manager's ping unanswered meanwhile
# (pinged every 50 ms, as a desktop does to tell whether a window is frozen). The row's text is
# read from the widget log the program writes for every frame it paints (ZINTARA_WIDGET_LOG).
# With BUSY, that many busy processes of another program run beside it from the click on.
# Not a test: nothing is checked against a limit.
# Usage: big_pair_ping.sh ZINTARA [SIZE] [WATCH_SECONDS] [BUSY]   (4G, 30 s and 0 by default)
# shellcheck source=../tests/e2e/lib.sh
source "$(dirname "$0")/../tests/e2e/lib.sh"
# shellcheck source=app_cpu.sh
source "$(dirname "$0")/app_cpu.sh"
e2e_init "$1" "${TMPDIR:-/tmp}/zintara-bench-artifacts"
size=${2:-4G}
watch_seconds=${3:-30}
busy=${4:-0}
trap busy_cleanup EXIT

folder_a="$E2E_WORK/A"
folder_b="$E2E_WORK/B"
mkdir -p "$folder_a" "$folder_b"
for folder in "$folder_a" "$folder_b"; do
    truncate -s "$size" "$folder/big.bin"
    bytes=$(stat -c %s "$folder/big.bin")
    for at in 0 $((bytes / 3)) $((bytes / 2 + 12345)) $((bytes - 1)); do
        printf 'Z' | dd of="$folder/big.bin" bs=1 seek="$at" conv=notrunc status=none
    done
done
cmp -s "$folder_a/big.bin" "$folder_b/big.bin" || fail "the planted pair is not identical"

export ZINTARA_WIDGET_LOG="$E2E_WORK/widgets.log"
row_verdict() { logged_rows "$ZINTARA_WIDGET_LOG" 2>/dev/null | awk -F '\t' '$1 == "big.bin" { print $2 }'; }

start_app
choose_folder "$OPEN_A_X" "$OPEN_A_Y" "$folder_a"
choose_folder "$OPEN_B_X" "$OPEN_B_Y" "$folder_b"
enlarge_window
wait_for 5 find_button_shown || fail "no 'Find matching files' button after choosing both folders"
xdotool mousemove --window "$WID" "$FIND_X" "$FIND_Y"
sleep 1

python3 "$(dirname "$0")/../tests/e2e/wm_ping.py" --watch "$WID" "$watch_seconds" \
    >"$E2E_WORK/pings.txt" &
watcher=$!
sleep 0.5
start_busy "$busy"
before=$(cpu_ns)
started=$(date +%s.%N)
xdotool click 1
xdotool mousemove --window "$WID" 600 650   # away from the name: no tooltip
# Every change of the row's text, with the time it was first seen (polled every 50 ms).
last=""
: >"$E2E_WORK/progress.txt"
for ((i = 0; i < watch_seconds * 20; i++)); do
    now=$(row_verdict || true)
    if [[ -n "$now" && "$now" != "$last" ]]; then
        echo "$(awk -v a="$started" -v b="$(date +%s.%N)" 'BEGIN { printf "%.2f", b - a }') $now" \
            >>"$E2E_WORK/progress.txt"
        last=$now
    fi
    [[ "$now" == identical || "$now" == different || "$now" == "not compared" ]] && break
    sleep 0.05
done
ended=$(date +%s.%N)
cpu_ms=$((($(cpu_ns) - before) / 1000000))
wait "$watcher" || true
stop_busy
app_alive || fail "the program died"

echo "pair of 2 x $size, $busy busy processes beside it: verdict '$last' after $(awk -v a="$started" -v b="$ended" 'BEGIN { printf "%.1f", b - a }') s, $cpu_ms ms CPU"
echo "the row's text as it changed (seconds after the click):"
sed 's/^/  /' "$E2E_WORK/progress.txt"
awk '/comparing/ { if (seen) { gap = $1 - t; if (gap > worst) worst = gap } t = $1; seen = 1 }
     END { printf "longest wait for the progress to move: %.2f s\n", worst }' "$E2E_WORK/progress.txt"
echo "window manager pings over $watch_seconds s from the click: $(cat "$E2E_WORK/pings.txt")"
