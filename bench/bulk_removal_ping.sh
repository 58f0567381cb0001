#!/usr/bin/env bash
# How long the real program leaves the window manager's ping unanswered while it removes folder
# B's copy of many identical pairs, in a private X server: the window is pinged every 50 ms from
# before "Remove" is pressed until after the removal has ended. Prints the worst answer time and
# the removal's wall and CPU time (bench_bulk_remove compares the removal itself with find).
# Not a test: nothing is checked against a limit.
# Usage: bulk_removal_ping.sh ZINTARA [PAIRS]   (10000 by default)
# shellcheck source=../tests/e2e/lib.sh
source "$(dirname "$0")/../tests/e2e/lib.sh"
# shellcheck source=app_cpu.sh
source "$(dirname "$0")/app_cpu.sh"
e2e_init "$1" "${TMPDIR:-/tmp}/zintara-bench-artifacts"
pairs=${2:-10000}

folder_a="$E2E_WORK/A"
folder_b="$E2E_WORK/B"
mkdir -p "$folder_a" "$folder_b"
note "making $pairs identical pairs of small files"
make_pairs() {
    (cd "$1" && seq -f 'IMG_%07g.jpg' 1 "$pairs" | while read -r name; do
        printf 'same bytes\n' >"$name"
    done)
}
make_pairs "$folder_a"
make_pairs "$folder_b"

line_y=$((WINDOW_H - 8 - 11))
remaining() { find "$folder_b" -type f | wc -l; }

start_app
choose_both_and_search "$folder_a" "$folder_b"
xdotool mousemove --window "$WID" 300 30
settle   # the search and every verdict
note "asking to remove folder B's copies"
click 250 "$line_y"   # "Remove copies from B…", in view at its left end
xdotool mousemove --window "$WID" 300 30
sleep 0.5
settle
# The focus starts on "Cancel": Shift+Tab goes back to the button that confirms.
xdotool key --window "$WID" shift+Tab
sleep 0.3
watch_seconds=${WATCH_SECONDS:-10}
python3 "$(dirname "$0")/../tests/e2e/wm_ping.py" --watch "$WID" "$watch_seconds" \
    >"$E2E_WORK/pings.txt" &
watcher=$!
sleep 0.5
before=$(cpu_ns)
started=$(date +%s.%N)
xdotool key --window "$WID" Return
# Ended when folder B is empty (the pings keep the program from going idle meanwhile).
for ((i = 0; i < 1200; i++)); do
    [[ -z "$(find "$folder_b" -type f -print -quit)" ]] && break
    sleep 0.05
done
ended=$(date +%s.%N)
removal_cpu=$((($(cpu_ns) - before) / 1000000))
wait "$watcher" || true
settle
shot "$ARTIFACTS/bulk-removal-ping-after.png"
app_alive || fail "the program died"
left=$(remaining)
[[ "$left" == 0 ]] || fail "$left copies are still in folder B"

elapsed() { awk -v a="$1" -v b="$2" -v less="$3" 'BEGIN { printf "%.2f", b - a - less }'; }
echo "removal of $pairs copies: $removal_cpu ms CPU (answering the pings included), folder B empty after $(elapsed "$started" "$ended" 0) s"
echo "window manager pings during the removal: $(cat "$E2E_WORK/pings.txt")"
