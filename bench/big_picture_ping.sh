#!/usr/bin/env bash
# The preview of a pair of 8192 x 8192 16-bit RGBA PNG pictures (the decoders' memory cap) in
# the real program, in a private X server, optionally with BUSY processes of another program
# keeping the cores busy: the pointer rests on the pair's name, and the window is pinged as a
# window manager does (every 50 ms, tests/e2e/wm_ping.py --watch) until both pictures show.
# Prints when they showed (read from the widget log), the CPU the program used meanwhile and the
# longest any ping waited.
# The pictures stay in $TMPDIR/zintara-bench-big-picture for the next run.
# Not a test: nothing is checked against a limit.
# Usage: big_picture_ping.sh ZINTARA [BUSY] [WATCH_SECONDS]   (0 and 30 s by default)
# shellcheck source=../tests/e2e/lib.sh
source "$(dirname "$0")/../tests/e2e/lib.sh"
# shellcheck source=app_cpu.sh
source "$(dirname "$0")/app_cpu.sh"
kept="${TMPDIR:-/tmp}/zintara-bench-big-picture"
e2e_init "$1" "${TMPDIR:-/tmp}/zintara-bench-artifacts"
busy=${2:-0}
watch_seconds=${3:-30}
trap busy_cleanup EXIT

mkdir -p "$kept"
if [[ ! -s "$kept/a.png" || ! -s "$kept/b.png" ]]; then
    note "making a pair of 8192x8192 16-bit RGBA PNG pictures (kept for the next run)"
    make_picture "PNG64:$kept/a.png" -size 8192x8192 gradient:red-blue -alpha set -depth 16
    make_picture "PNG64:$kept/b.png" -size 8192x8192 gradient:lime-black -alpha set -depth 16
fi
folder_a="$E2E_WORK/A"
folder_b="$E2E_WORK/B"
mkdir -p "$folder_a" "$folder_b"
ln -s "$kept/a.png" "$folder_a/big.png"
ln -s "$kept/b.png" "$folder_b/big.png"

# Whether both pictures show is read from the widget log while the pings run: screenshots
# taken meanwhile would hold up the X server and compete for the cores. One screenshot at the
# end checks that they are the pair's pictures.
export ZINTARA_WIDGET_LOG="$E2E_WORK/widgets.log"
both_logged() { [[ "$(grep -c $'^image\t.*\t1\timage$' "$ZINTARA_WIDGET_LOG")" == 2 ]]; }
both_shown() {
    shot "$E2E_WORK/tooltip.png" && has_colour "$E2E_WORK/tooltip.png" '#FF0000' &&
        has_colour "$E2E_WORK/tooltip.png" '#00FF00'
}
has_colour() {
    [[ "$(/usr/bin/convert "$1" -fuzz 25% -fill black +opaque "$2" -format '%@' info: 2>/dev/null)" != 0x0* ]]
}

start_app
choose_both_and_search "$folder_a" "$folder_b"
enlarge_window
wait_for_pairs "$E2E_WORK/list.png" 1
settle

start_busy "$busy"
note "$busy busy processes; load $(cut -d ' ' -f 1 /proc/loadavg)"
python3 "$(dirname "$0")/../tests/e2e/wm_ping.py" --watch "$WID" "$watch_seconds" \
    >"$E2E_WORK/pings.txt" &
watcher=$!
sleep 0.5
before=$(cpu_ns)
started=$(date +%s.%N)
xdotool mousemove --window "$WID" "$FIRST_NAME_X" "$FIRST_NAME_Y"
shown=""
if wait_for "$watch_seconds" both_logged; then
    shown=$(awk -v a="$started" -v b="$(date +%s.%N)" 'BEGIN { printf "%.1f", b - a }')
fi
cpu_ms=$((($(cpu_ns) - before) / 1000000))
wait "$watcher" || true
[[ -z "$shown" ]] || both_shown || fail "the log has both pictures, the screen does not"
stop_busy
app_alive || fail "the program died"

echo "pair of 8192x8192 16-bit PNG, $busy busy processes beside it:"
if [[ -n "$shown" ]]; then
    echo "  both pictures shown after $shown s, $cpu_ms ms CPU"
else
    echo "  the pictures did not show within $watch_seconds s ($cpu_ms ms CPU)"
fi
echo "  window manager pings over $watch_seconds s from the pointer's rest: $(cat "$E2E_WORK/pings.txt")"
[[ -n "$shown" ]] || exit 1
