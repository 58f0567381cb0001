#!/usr/bin/env bash
# The program as a native Wayland client of weston, with no X11 connection of its own: it starts,
# keeps running, draws its panel at 320x240 points, shows its buttons when a kiosk shell makes
# it full-screen the moment it appears, and at output scale 2 fills 640x480 pixels with
# everything drawn twice as large. Ends with status 77 (skipped) when the compositor
# cannot give its output scale 2, after the scale 1 checks have passed.
# Usage: wayland_test.sh ZINTARA ARTIFACTS_DIR
#
# Weston runs on its X11 backend inside a private Xvfb, not on its headless backend: the headless
# backend offers no wl_seat, and SDL 2.26 crashes in SDL_Init on a compositor without one
# (Wayland_InitMouse writes through the missing seat). --no-input keeps an empty seat and no
# pointer sprite. The X server is weston's only; the program's environment has no DISPLAY.
set -euo pipefail

ZINTARA=$1
ARTIFACTS=$2
readonly SOCKET=zintara-wayland-test
readonly DESKTOP='#3060A0'                 # the shell's background, set in weston.ini below
readonly PANEL='#0F0F0F'                   # the program's window fill
readonly OUTPUT_W=800 OUTPUT_H=600         # the output in points, whatever its scale
readonly WINDOW_W=320 WINDOW_H=240         # the program's window in points

WORK=""
XVFB_PID=""
WESTON_PID=""
APP_PID=""

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
note() { echo "-- $*"; }

# stop PID: TERM, a short grace, then KILL; reaps it either way.
stop() {
    local pid=$1
    [[ -n "$pid" ]] || return 0
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 20); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -9 "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
}

cleanup() {
    local status=$?
    stop "$APP_PID"
    stop "$WESTON_PID"
    stop "$XVFB_PID"
    if [[ $status -ne 0 && $status -ne 77 && -n "$WORK" ]]; then
        echo "--- program's messages:" >&2
        app_messages >&2
        if [[ -s "$WORK/weston.log" ]]; then
            echo "--- weston.log:" >&2
            tail -n 25 "$WORK/weston.log" >&2
        fi
    fi
    [[ -n "$WORK" ]] && rm -rf "$WORK"
    exit "$status"
}

# shellcheck source=../support/wait_for.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/wait_for.sh"

# start_weston SCALE: a fresh compositor whose output is OUTPUT_W x OUTPUT_H points at SCALE.
start_weston() {
    rm -f "$XDG_RUNTIME_DIR/$SOCKET" "$XDG_RUNTIME_DIR/$SOCKET.lock"
    DISPLAY=$X_DISPLAY weston --backend=x11-backend.so --use-pixman --no-input \
        --width="$OUTPUT_W" --height="$OUTPUT_H" --scale="$1" \
        --socket="$SOCKET" --config="$WORK/weston.ini" --idle-time=0 \
        --log="$WORK/weston.log" >/dev/null 2>&1 &
    WESTON_PID=$!
    wait_for 10 test -S "$XDG_RUNTIME_DIR/$SOCKET" || fail "weston did not start"
}

# The protocol log tells the buffers the program hands the compositor.
start_app() {
    env -u DISPLAY WAYLAND_DISPLAY="$SOCKET" SDL_VIDEODRIVER=wayland WAYLAND_DEBUG=client \
        "$ZINTARA" >"$WORK/app.out" 2>"$WORK/app.err" &
    APP_PID=$!
}

# The program's own messages, without the protocol log.
app_messages() { grep -v '^\[' "$WORK/app.err" | tail -n "${1:-25}" || true; }

# last_buffer: WxH of the last buffer the program created (shared memory or dma-buf).
last_buffer() {
    sed -n -e 's/.*create_buffer(new id wl_buffer@[0-9]*, [0-9]*, \([0-9]*\), \([0-9]*\),.*/\1x\2/p' \
        -e 's/.*create_immed(new id wl_buffer@[0-9]*, \([0-9]*\), \([0-9]*\),.*/\1x\2/p' \
        "$WORK/app.err" | tail -n 1
}

# last_buffer_scale: the scale the program last declared for its surface's buffers.
last_buffer_scale() {
    sed -n 's/.*-> wl_surface@[0-9]*\.set_buffer_scale(\([0-9]*\)).*/\1/p' "$WORK/app.err" |
        tail -n 1
}

app_alive() { kill -0 "$APP_PID" 2>/dev/null; }
app_gone() { ! app_alive; }

# screenshot FILE: the whole output in pixels, from weston's output window. (weston-screenshooter
# would need --debug, and saves the output's unused fourth byte as premultiplied alpha, which
# corrupts light pixels.)
screenshot() {
    local output
    output=$(DISPLAY=$X_DISPLAY xdotool search --class '^Weston Compositor$' 2>/dev/null | head -n 1)
    [[ -n "$output" ]] || return 1
    import -display "$X_DISPLAY" -window "$output" "$1" 2>/dev/null
}

# bounding_box FILE COLOUR: WxH+X+Y of the pixels of that colour.
bounding_box() {
    convert "$1" -fuzz 1% -fill black -opaque "$2" -fill white +opaque black \
        -negate -format '%@' info: 2>/dev/null
}

# content_box FILE WINDOW_BOX: WxH+X+Y of what is drawn over the window's fill, within the window.
content_box() {
    convert "$1" -crop "$2" +repage -fuzz 1% -fill black -opaque "$PANEL" \
        -fill white +opaque black -format '%@' info: 2>/dev/null
}

size_of() { echo "${1%%+*}"; }
width_of() { local s=${1%%+*}; echo "${s%x*}"; }
height_of() { local s=${1%%+*}; echo "${s#*x}"; }

# shows_window FILE: the shot has the desktop and a drawn panel of the program.
shows_window() {
    screenshot "$1" || return 1
    [[ "$(convert "$1" -format '%[hex:p{0,0}]' info: | cut -c1-6)" == "${DESKTOP#\#}" ]] || return 1
    local window
    window=$(bounding_box "$1" "$PANEL")
    [[ "$(width_of "$window")" -gt 0 ]] || return 1
    local content
    content=$(content_box "$1" "$window")
    [[ "$(width_of "$content")" -gt 0 && "$(width_of "$content")" -lt "$(width_of "$window")" ]]
}

# run_app SCALE SHOT: starts the program on the running weston, checks it keeps running and
# draws, saves the shot and sets WINDOW_BOX and CONTENT_BOX. Leaves it running.
run_app() {
    local scale=$1 shot=$2
    start_app
    wait_for 15 shows_window "$shot" || {
        app_alive || fail "the program ended at scale $scale: $(app_messages 3)"
        fail "no drawn window appeared at scale $scale"
    }
    # Keeps running after its first frames; a second look shows the same window.
    sleep 1
    app_alive || fail "the program ended after drawing at scale $scale"
    screenshot "$shot" || fail "no screenshot at scale $scale"
    WINDOW_BOX=$(bounding_box "$shot" "$PANEL")
    CONTENT_BOX=$(content_box "$shot" "$WINDOW_BOX")
    local spread
    spread=$(convert "$shot" -crop "$WINDOW_BOX" +repage -format '%[fx:standard_deviation]' info:)
    awk "BEGIN { exit !($spread > 0.02) }" || fail "the window is a flat fill at scale $scale"
    # Drawn at the output's resolution, not enlarged by the compositor.
    local buffer
    buffer=$(last_buffer)
    [[ "$buffer" == "$((WINDOW_W * scale))x$((WINDOW_H * scale))" && "$(last_buffer_scale)" == "$scale" ]] ||
        fail "at scale $scale the program hands over ${buffer:-no} buffers at scale $(last_buffer_scale)"
    note "scale $scale: window $WINDOW_BOX, drawn content $CONTENT_BOX, buffers $buffer at scale $scale"
}

# close_app: SIGTERM is SDL's quit request; the program ends with status 0.
close_app() {
    kill -TERM "$APP_PID"
    wait_for 5 app_gone || fail "still running 5 s after SIGTERM"
    local status=0
    wait "$APP_PID" || status=$?
    APP_PID=""
    [[ $status -eq 0 ]] || fail "exit status $status after SIGTERM"
}

# within A B TOLERANCE: |A - B| <= TOLERANCE.
within() { awk "BEGIN { d = $1 - ($2); exit !(d <= $3 && -d <= $3) }"; }

# --- set-up
[[ -x "$ZINTARA" ]] || fail "no program at $ZINTARA"
for tool in weston Xvfb xdotool import convert identify; do
    command -v "$tool" >/dev/null || fail "missing tool: $tool"
done
mkdir -p "$ARTIFACTS"
WORK=$(mktemp -d "${TMPDIR:-/tmp}/zintara-wayland.XXXXXX")
trap cleanup EXIT
trap 'exit 130' INT TERM

export HOME="$WORK/home"
export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share"
export XDG_CACHE_HOME="$HOME/.cache" XDG_RUNTIME_DIR="$WORK/runtime"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
export GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1
unset WAYLAND_DISPLAY DISPLAY
# No session bus, whatever the machine has: an address that leads nowhere, as the end-to-end
# tests use, since with none at all libdbus and GLib start a bus of their own where dbus-x11 is
# installed, which writes under HOME.
export DBUS_SESSION_BUS_ADDRESS="unix:path=$WORK/no-session-bus"

# A flat desktop without panel or animations, so the window is the only thing drawn on it.
cat >"$WORK/weston.ini" <<EOF
[core]
xwayland=false
[shell]
background-color=0xff${DESKTOP#\#}
panel-position=none
locking=false
animation=none
startup-animation=none
EOF

# Room for the scale 2 output's window.
Xvfb -displayfd 3 -screen 0 $((OUTPUT_W * 2))x$((OUTPUT_H * 2))x24 -nolisten tcp \
    3>"$WORK/display" >"$WORK/xvfb.log" 2>&1 &
XVFB_PID=$!
wait_for 10 test -s "$WORK/display" || fail "Xvfb did not start: $(cat "$WORK/xvfb.log")"
X_DISPLAY=":$(head -n 1 "$WORK/display")"

# --- scale 1
note "scale 1: the program draws its window at 320x240 pixels"
start_weston 1
run_app 1 "$ARTIFACTS/wayland.png"
[[ "$(size_of "$WINDOW_BOX")" == "${WINDOW_W}x${WINDOW_H}" ]] ||
    fail "window is $(size_of "$WINDOW_BOX") pixels at scale 1, not ${WINDOW_W}x${WINDOW_H}"
content1=$CONTENT_BOX
close_app
stop "$WESTON_PID"
WESTON_PID=""

# --- a window made full-screen as it appears
note "kiosk shell: the window fills the output the moment it appears, and shows its buttons"
start_weston_kiosk() {
    rm -f "$XDG_RUNTIME_DIR/$SOCKET" "$XDG_RUNTIME_DIR/$SOCKET.lock"
    DISPLAY=$X_DISPLAY weston --backend=x11-backend.so --use-pixman --no-input \
        --shell=kiosk-shell.so --width="$OUTPUT_W" --height="$OUTPUT_H" \
        --socket="$SOCKET" --config="$WORK/weston.ini" --idle-time=0 \
        --log="$WORK/weston.log" >/dev/null 2>&1 &
    WESTON_PID=$!
    wait_for 10 test -S "$XDG_RUNTIME_DIR/$SOCKET" || fail "weston (kiosk) did not start"
}
# The output is the program's window alone: its fill in the corner, its buttons drawn over it.
fills_output() {
    screenshot "$1" || return 1
    [[ "$(convert "$1" -format '%[hex:p{2,2}]' info: | cut -c1-6)" == "${PANEL#\#}" ]] || return 1
    local content
    content=$(content_box "$1" "${OUTPUT_W}x${OUTPUT_H}+0+0")
    [[ "$(width_of "$content")" -gt 0 ]]
}
start_weston_kiosk
start_app
wait_for 15 fills_output "$ARTIFACTS/wayland-kiosk.png" || {
    app_alive || fail "the program ended in the kiosk shell: $(app_messages 3)"
    fail "the full-screen window shows no buttons"
}
[[ "$(last_buffer)" == "${OUTPUT_W}x${OUTPUT_H}" ]] ||
    fail "the full-screen window hands over ${OUTPUT_W}x${OUTPUT_H}-sized buffers, not $(last_buffer)"
close_app
stop "$WESTON_PID"
WESTON_PID=""

# --- scale 2
note "scale 2: the same window at 640x480 pixels, drawn twice as large"
start_weston 2
wait_for 10 screenshot "$WORK/desktop.png" || fail "no screenshot of the scale 2 desktop"
desktop=$(identify -format '%wx%h' "$WORK/desktop.png")
if [[ "$desktop" != "$((OUTPUT_W * 2))x$((OUTPUT_H * 2))" ]]; then
    echo "SKIP: weston did not give its output scale 2 (output is $desktop pixels)"
    exit 77
fi
run_app 2 "$ARTIFACTS/wayland-scale2.png"
[[ "$(size_of "$WINDOW_BOX")" == "$((WINDOW_W * 2))x$((WINDOW_H * 2))" ]] ||
    fail "window is $(size_of "$WINDOW_BOX") pixels at scale 2, not $((WINDOW_W * 2))x$((WINDOW_H * 2))"
# The buttons and their labels: twice the size, give or take the fonts' rounding.
for side in width height; do
    one=$("${side}_of" "$content1")
    two=$("${side}_of" "$CONTENT_BOX")
    within "$two" "$((one * 2))" 4 || fail "content $side is $two at scale 2 against $one at scale 1"
done
close_app

echo "PASS"
