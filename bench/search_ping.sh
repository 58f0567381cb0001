#!/usr/bin/env bash
# How long the real program leaves the window manager's ping unanswered while it searches two
# large folders, in a private X server: the window is pinged every 50 ms (as a desktop does to
# tell whether a window is frozen) from before the click on "Find matching files" until after
# the search has ended. Prints the worst answer time and the CPU the search took. Not a test:
# nothing is checked against a limit.
# Usage: search_ping.sh ZINTARA [ENTRIES_PER_FOLDER]   (300000 by default; half of them shared)
# shellcheck source=../tests/e2e/lib.sh
source "$(dirname "$0")/../tests/e2e/lib.sh"
# shellcheck source=app_cpu.sh
source "$(dirname "$0")/app_cpu.sh"
e2e_init "$1" "${TMPDIR:-/tmp}/zintara-bench-artifacts"
entries=${2:-300000}

folder_a="$E2E_WORK/A"
folder_b="$E2E_WORK/B"
mkdir -p "$folder_a" "$folder_b"
note "making two folders of $entries entries each"
shared=$((entries / 2))
(cd "$folder_a" && seq -f 'IMG_%07g_shared.jpg' 1 "$shared" | xargs touch &&
    seq -f 'IMG_%07g_a.jpg' 1 "$((entries - shared))" | xargs touch)
(cd "$folder_b" && seq -f 'IMG_%07g_shared.jpg' 1 "$shared" | xargs touch &&
    seq -f 'IMG_%07g_b.jpg' 1 "$((entries - shared))" | xargs touch)

start_app
choose_folder "$OPEN_A_X" "$OPEN_A_Y" "$folder_a"
choose_folder "$OPEN_B_X" "$OPEN_B_Y" "$folder_b"
wait_for 5 find_button_shown || fail "no 'Find matching files' button after choosing both folders"
xdotool mousemove --window "$WID" "$FIND_X" "$FIND_Y"
settle

# Drops the folders' entries from no cache: both runs read them warm, as a second search would.
ls -f "$folder_a" "$folder_b" >/dev/null
watch_seconds=${WATCH_SECONDS:-10}
python3 "$(dirname "$0")/../tests/e2e/wm_ping.py" --watch "$WID" "$watch_seconds" \
    >"$E2E_WORK/pings.txt" &
watcher=$!
sleep 0.5
before=$(cpu_ns)
started=$(date +%s.%N)
xdotool click 1
sleep 0.3
shot "$ARTIFACTS/search-ping-during.png" || true
settle
ended=$(date +%s.%N)
search_cpu=$((($(cpu_ns) - before) / 1000000))
wait "$watcher" || true
shot "$ARTIFACTS/search-ping-after.png"
app_alive || fail "the program died"
echo "search of 2 x $entries entries: $search_cpu ms CPU, idle again after $(awk -v a="$started" -v b="$ended" 'BEGIN { printf "%.1f", b - a - 0.4 }') s"
echo "window manager pings during the search: $(cat "$E2E_WORK/pings.txt")"
