#!/usr/bin/env bash
# A window changed by someone else as soon as it appears, as window managers place, tile and
# maximise new windows: resized at once or after a short while, moved and resized, hidden and
# shown again. Each time the window must show its buttons soon after, with no input at all: an
# empty window stays empty, so the generous wait only spares a busy machine a false alarm.
# Usage: resize_at_start.sh ZINTARA ARTIFACTS_DIR [1|2]   (the display scale)
scale=${3:-1}
E2E_NAME="resize-at-start-$scale"
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
e2e_init "$1" "$2"

# A client that stays connected: the server resets when its last client leaves, which would
# happen between two starts here, refusing the next start's connection while it resets and
# dropping the scale setting. It ends with the server.
xprop -root -spy >/dev/null 2>&1 &
if [[ $scale == 2 ]]; then
    xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "Xft.dpi:	192"
fi
readonly STARTS=3 # per change: the fault this guards against showed in most starts, not all

# launch: starts the program and sets WID as soon as its window is visible, without waiting
# for anything to be drawn.
launch() {
    "$ZINTARA" >"$E2E_WORK/app.out" 2>"$E2E_WORK/app.err" &
    E2E_APP_PID=$!
    WID=""
    for _ in $(seq 1000); do
        WID=$(visible_window '^Zintara!$' || true)
        [[ -n "$WID" ]] && return 0
        app_alive || fail "the program ended before its window appeared: $(tail -n 3 "$E2E_WORK/app.err")"
        sleep 0.01
    done
    fail "no window within 10 s"
}

# Both folder buttons, as the top-left of the window shows them at this scale.
shows_buttons() {
    local probe="$E2E_WORK/probe.png"
    shot "$probe" || return 1
    [[ "$(pixel "$probe" $((10 * scale)) $((OPEN_A_Y * scale)))" == "$BUTTON" &&
        "$(pixel "$probe" $((10 * scale)) $((OPEN_B_Y * scale)))" == "$BUTTON" ]]
}

stop_app() {
    kill "$E2E_APP_PID"
    wait "$E2E_APP_PID" 2>/dev/null || true
    E2E_APP_PID=""
}

# try NAME DELAY ACTION...: STARTS starts, each changed by ACTION (WID filled in) DELAY seconds
# after the window appears.
try() {
    local name=$1 delay=$2
    shift 2
    for start in $(seq "$STARTS"); do
        launch
        sleep "$delay"
        "${@//@WID@/$WID}"
        wait_for 5 shows_buttons || {
            shot "$ARTIFACTS/resize-at-start-$scale-${name// /-}.png" || true
            fail "$name (start $start): the window shows no buttons 5 s later"
        }
        app_alive || fail "$name (start $start): the program ended"
        stop_app
    done
    note "$name: the buttons showed in all $STARTS starts"
}

big=$((900 * scale))x$((700 * scale))
try "resized at once" 0 xdotool windowsize @WID@ $((900 * scale)) $((700 * scale))
for delay in 0.1 0.4 1; do
    try "resized after $delay s" "$delay" xdotool windowsize @WID@ $((900 * scale)) $((700 * scale))
done
try "moved and resized at once" 0 xdotool windowmove @WID@ 0 0 windowsize @WID@ \
    $((900 * scale)) $((700 * scale))
try "hidden and shown at once" 0 bash -c "xdotool windowunmap --sync @WID@ && xdotool windowmap --sync @WID@"
note "the window was $big each time it was resized"

echo "PASS"
