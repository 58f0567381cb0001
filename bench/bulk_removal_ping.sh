#!/usr/bin/env bash
# How long the real program leaves the window manager's ping unanswered while it removes folder
# B's copy of many identical pairs, in a private X server: the window is pinged every 50 ms from
# before "Remove" is pressed until after the removal has ended. Prints the worst answer time, the
# removal's wall and CPU time, and `find B -type f -delete` on as many files for comparison. Not
# a test: nothing is checked against a limit.
# Usage: bulk_removal_ping.sh ZINTARA [PAIRS]   (10000 by default)
# shellcheck source=../tests/e2e/lib.sh
source "$(dirname "$0")/../tests/e2e/lib.sh"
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

cpu_ns() { cat /proc/"$E2E_APP_PID"/task/*/schedstat | awk '{ n += $1 } END { printf "%.0f\n", n }'; }
settle() {
    local last now
    last=$(cpu_ns)
    for ((i = 0; i < 600; i++)); do
        sleep 0.4
        now=$(cpu_ns)
        [[ "$now" == "$last" ]] && return 0
        last=$now
    done
    fail "the program never went idle"
}
line_y=$((WINDOW_H - 8 - 11))
remaining() { find "$folder_b" -type f | wc -l; }

start_app
choose_both_and_search "$folder_a" "$folder_b"
xdotool mousemove --window "$WID" 300 30
settle   # the search and every verdict
note "asking to remove folder B's copies"
click 250 "$line_y"   # "Remove identical from B", in view at its left end
xdotool mousemove --window "$WID" 300 30
sleep 0.5
settle
# The focus starts on "Cancel": Tab goes round the confirmation's two buttons to "Remove".
xdotool key --window "$WID" Tab
sleep 0.3
watch_seconds=${WATCH_SECONDS:-10}
python3 "$(dirname "$0")/../tests/e2e/wm_ping.py" --watch "$WID" "$watch_seconds" \
    >"$E2E_WORK/pings.txt" &
watcher=$!
sleep 0.5
before=$(cpu_ns)
started=$(date +%s.%N)
xdotool key --window "$WID" Return
sleep 0.2
shot "$ARTIFACTS/bulk-removal-ping-during.png" || true
settle
ended=$(date +%s.%N)
removal_cpu=$((($(cpu_ns) - before) / 1000000))
wait "$watcher" || true
shot "$ARTIFACTS/bulk-removal-ping-after.png"
app_alive || fail "the program died"
left=$(remaining)
[[ "$left" == 0 ]] || fail "$left copies are still in folder B"

note "find -delete on as many files"
make_pairs "$folder_b"
sync
find_started=$(date +%s.%N)
find "$folder_b" -type f -delete
find_ended=$(date +%s.%N)

elapsed() { awk -v a="$1" -v b="$2" -v less="$3" 'BEGIN { printf "%.2f", b - a - less }'; }
echo "removal of $pairs copies: $removal_cpu ms CPU, idle again after $(elapsed "$started" "$ended" 0.4) s"
echo "find -delete of $pairs files: $(elapsed "$find_started" "$find_ended" 0) s"
echo "window manager pings during the removal: $(cat "$E2E_WORK/pings.txt")"
