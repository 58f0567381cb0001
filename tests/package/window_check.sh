#!/usr/bin/env bash
# Run by package_test.sh inside xvfb-run: starts the command, checks its window is "Zintara!" at
# 320x240 and draws, saves a screenshot, destroys the window and expects status 0.
# Usage: window_check.sh COMMAND_LINE SCREENSHOT WORK_DIR
set -euo pipefail

command_line=$1
screenshot=$2
work=$3
app_pid=""

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

cleanup() {
    local status=$?
    if [[ -n "$app_pid" ]] && kill -0 "$app_pid" 2>/dev/null; then
        kill "$app_pid" 2>/dev/null || true
        sleep 0.3
        kill -9 "$app_pid" 2>/dev/null || true
    fi
    if [[ $status -ne 0 && -s "$work/app.err" ]]; then
        echo "--- program's standard error:" >&2
        tail -n 20 "$work/app.err" >&2
    fi
    exit "$status"
}
trap cleanup EXIT

# shellcheck source=../support/wait_for.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/wait_for.sh"

window() { xdotool search --onlyvisible --name '^Zintara!$' 2>/dev/null | head -n 1; }
has_window() { [[ -n "$(window)" ]]; }
app_gone() { ! kill -0 "$app_pid" 2>/dev/null; }
# Drawn once the window is no longer one flat colour (it starts black before the first frame).
drawn() {
    import -window "$wid" "$screenshot" &&
        awk "BEGIN { exit !($(convert "$screenshot" -format '%[fx:standard_deviation]' info:) > 0.02) }"
}

# The command line comes from the desktop entry: split on spaces as the menu would.
read -r -a argv <<<"$command_line"
"${argv[@]}" >"$work/app.out" 2>"$work/app.err" &
app_pid=$!

wait_for 30 has_window || fail "no visible window titled 'Zintara!'"
wid=$(window)
size=$(xwininfo -id "$wid" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}')
[[ "$size" == 320x240 ]] || fail "the window is $size, not 320x240"
wait_for 10 drawn || fail "the window never showed anything but one colour"
echo "-- window $wid: 'Zintara!' at $size, screenshot $screenshot"

# How promptly it ends is the window tests' concern; here it must end, with status 0. A window
# destroyed while frames are still due can keep the software GL renderer busy for seconds.
closed_at=$SECONDS
xdotool windowclose "$wid"
wait_for 20 app_gone || fail "still running 20 s after its window was destroyed"
status=0
wait "$app_pid" || status=$?
app_pid=""
[[ $status -eq 0 ]] || fail "exit status $status after the window was destroyed"
echo "-- ended with status 0 within $((SECONDS - closed_at + 1)) s of its window being destroyed"
