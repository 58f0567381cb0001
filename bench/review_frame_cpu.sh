#!/usr/bin/env bash
# CPU time the real program spends on one frame of the pair review in a 1000 x 700 window, under
# the software renderer of a private X server, for a pair of 6000 x 4000 JPEGs: a wheel notch
# (zoom), a drag step (pan) and the X key (flick). Prints each step's cost, the window thread's
# and the whole program's, and their medians; while the view opens, the window is pinged as a
# window manager does (every 50 ms, tests/e2e/wm_ping.py --watch) and the longest answer is
# printed. Not a test: nothing is checked against a limit.
# Usage: [PING_SECONDS=20] review_frame_cpu.sh ZINTARA [STEPS]
# shellcheck source=../tests/e2e/lib.sh
source "$(dirname "$0")/../tests/e2e/lib.sh"
# shellcheck source=app_cpu.sh
source "$(dirname "$0")/app_cpu.sh"
e2e_init "$1" "${TMPDIR:-/tmp}/zintara-bench-artifacts"
steps=${2:-9}

folder_a="$E2E_WORK/A"
folder_b="$E2E_WORK/B"
mkdir -p "$folder_a" "$folder_b"
note "making a pair of 6000x4000 photo-like JPEGs"
make_picture "$folder_a/photo.jpg" -size 6000x4000 gradient:red-blue -attenuate 0.4 +noise Gaussian -quality 90
make_picture "$folder_b/photo.jpg" -size 6000x4000 gradient:red-blue -attenuate 0.4 +noise Gaussian \
    -fill white -draw 'rectangle 2500,1800 2899,2099' -quality 90

export ZINTARA_WIDGET_LOG="$E2E_WORK/widgets.log"
both_shown() {
    grep -q $'\tA\'s copy$' "$ZINTARA_WIDGET_LOG" 2>/dev/null &&
        grep -q $'\tB\'s copy$' "$ZINTARA_WIDGET_LOG" 2>/dev/null
}
window_ns() { awk '{ print $1 }' /proc/"$E2E_APP_PID"/task/"$E2E_APP_PID"/schedstat; }
ran_since() { (($(runs) > $1)); }

start_app
choose_both_and_search "$folder_a" "$folder_b"
enlarge_window
wait_for_pairs "$E2E_WORK/list.png" 1
xdotool windowsize "$WID" 1000 700
settle
# Pinged for a fixed time from the click, long enough for the pictures to go up: a ping is an
# event, which draws a frame, so the program only rests once the pings end.
ping_seconds=${PING_SECONDS:-20}
python3 "$(dirname "$0")/../tests/e2e/wm_ping.py" --watch "$WID" "$ping_seconds" >"$E2E_WORK/pings.txt" &
watcher=$!
sleep 0.5
before=$(cpu_ns)
window_before=$(window_ns)
opened_at=$(date +%s%N)
echo "clicked at $(date +%s.%N)"; click "$FIRST_NAME_X" "$FIRST_NAME_Y"
wait_for 60 both_shown || fail "the view never showed both pictures"
echo "click to both pictures shown: $((($(date +%s%N) - opened_at) / 1000000)) ms wall, $((($(cpu_ns) - before) / 1000000)) ms CPU, of which $((($(window_ns) - window_before) / 1000000)) ms on the window's thread"
wait "$watcher" || true
settle
echo "click to the program at rest ($ping_seconds s of pings included): $((($(cpu_ns) - before) / 1000000)) ms CPU, of which $((($(window_ns) - window_before) / 1000000)) ms on the window's thread"
echo "window manager pings over $ping_seconds s from the click: $(cat "$E2E_WORK/pings.txt")"

# costs NAME COMMAND...: runs the command STEPS times, each time waiting for the frame it
# brings; prints each step's CPU, then the medians.
costs() {
    local name=$1 step before window woke all=() mine=()
    shift
    for ((step = 1; step <= steps; step++)); do
        before=$(cpu_ns)
        window=$(window_ns)
        woke=$(runs)
        "$@" "$step"
        wait_for 10 ran_since "$woke" || fail "the program did not run after $name $step"
        settle
        all+=("$(awk -v n="$(($(cpu_ns) - before))" 'BEGIN { printf "%.1f", n / 1e6 }')")
        mine+=("$(awk -v n="$(($(window_ns) - window))" 'BEGIN { printf "%.1f", n / 1e6 }')")
    done
    median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
    echo "$name: median $(median "${mine[@]}") ms window thread, $(median "${all[@]}") ms whole program (steps: ${all[*]})"
}
zoom() { xdotool mousemove --window "$WID" 250 350 click "$((($1 % 2) ? 4 : 5))"; }
pan() {
    xdotool mousemove --window "$WID" 250 350 mousedown 1 mousemove --window "$WID" 262 356
    xdotool mouseup 1
}
flick() { xdotool key --window "$WID" x; }
costs zoom zoom
costs pan pan
costs flick flick
