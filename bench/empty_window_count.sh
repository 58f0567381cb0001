#!/usr/bin/env bash
# How many of N starts leave an empty window when the window is resized (or changed otherwise)
# right after it appears, as window managers do: starts the real program N times in a private
# X server, changes the window DELAY seconds after it is visible, moves the pointer into it,
# waits 2.5 s and counts the screenshots that hold no more than two colours. Not a test.
# Usage: empty_window_count.sh ZINTARA [STARTS] [DELAY|random] [resize|move-resize|hide-show]
#   random: a delay from 0.1 to 1 s for each start
# shellcheck source=../tests/e2e/lib.sh
source "$(dirname "$0")/../tests/e2e/lib.sh"
e2e_init "$1" "${TMPDIR:-/tmp}/zintara-bench-artifacts"
starts=${2:-20}
delay=${3:-0}
change=${4:-resize}

empty=0
for ((start = 1; start <= starts; start++)); do
    "$ZINTARA" >"$E2E_WORK/app.out" 2>"$E2E_WORK/app.err" &
    E2E_APP_PID=$!
    WID=""
    for _ in $(seq 1000); do
        WID=$(visible_window '^Zintara!$' || true)
        [[ -n "$WID" ]] && break
        app_alive || break
        sleep 0.01
    done
    if [[ -z "$WID" ]]; then
        echo "start $start: no window; the program $(app_alive && echo runs || echo ended): $(tail -n 1 "$E2E_WORK/app.err")"
        empty=$((empty + 1))
        kill "$E2E_APP_PID" 2>/dev/null || true
        wait "$E2E_APP_PID" 2>/dev/null || true
        continue
    fi
    wait_s=$delay
    [[ $delay == random ]] && wait_s=$(awk -v r="$RANDOM" 'BEGIN { printf "%.1f", 0.1 + (r % 10) / 10 }')
    sleep "$wait_s"
    case $change in
        resize) xdotool windowsize "$WID" 1000 700 ;;
        move-resize) xdotool windowmove "$WID" 0 0 windowsize "$WID" 1000 700 ;;
        hide-show) xdotool windowunmap --sync "$WID" && xdotool windowmap --sync "$WID" ;;
        *) fail "unknown change: $change" ;;
    esac
    xdotool mousemove --window "$WID" 200 200
    sleep 2.5
    shot "$E2E_WORK/start.png"
    colours=$(/usr/bin/convert "$E2E_WORK/start.png" -format '%k' info:)
    if ((colours <= 2)); then
        empty=$((empty + 1))
        echo "start $start ($change after $wait_s s): EMPTY"
    fi
    kill "$E2E_APP_PID"
    wait "$E2E_APP_PID" 2>/dev/null || true
    E2E_APP_PID=""
done
echo "$change after ${delay} s: $empty empty windows in $starts starts"
