#!/usr/bin/env bash
# The real program on an accessibility bus of its own, with PAIRS pairs listed: how long it takes
# to answer an assistive program for the table's row count and its last row's cells, and the CPU
# it uses while idle, with accessibility on (a client attached) and off. Not a test: nothing is
# checked against a limit.
# Usage: a11y_bus.sh ZINTARA [PAIRS]   (100000 by default)
if [[ -z "${ZINTARA_A11Y_SESSION:-}" ]]; then
    exec env ZINTARA_A11Y_SESSION=1 dbus-run-session -- bash "$0" "$@" 2> >(grep -v 'fd limit\|ctivat' >&2)
fi
session_bus=$DBUS_SESSION_BUS_ADDRESS
# shellcheck source=../tests/e2e/lib.sh
source "$(dirname "$0")/../tests/e2e/lib.sh"
# shellcheck source=app_cpu.sh
source "$(dirname "$0")/app_cpu.sh"
e2e_init "$1" "${TMPDIR:-/tmp}/zintara-bench-artifacts"
pairs=${2:-100000}
export DBUS_SESSION_BUS_ADDRESS=$session_bus
unset NO_AT_BRIDGE
client="$(dirname "$0")/../tests/e2e/a11y_client.py"
set_accessibility() {
    gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus \
        --method org.freedesktop.DBus.Properties.Set org.a11y.Status IsEnabled "<$1>" >/dev/null
}
gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus \
    --method org.a11y.Bus.GetAddress >/dev/null || fail "no accessibility bus"

folder_a="$E2E_WORK/A"
folder_b="$E2E_WORK/B"
mkdir -p "$folder_a" "$folder_b"
note "making two folders of $pairs shared empty files"
(cd "$folder_a" && seq -f 'IMG_%07g.jpg' 1 "$pairs" | xargs touch)
(cd "$folder_b" && seq -f 'IMG_%07g.jpg' 1 "$pairs" | xargs touch)

# CPU clock ticks of the whole process, threads that have ended included.
cpu_ticks() { awk '{ print $14 + $15 }' /proc/"$E2E_APP_PID"/stat; }
# idle_cpu LABEL: CPU over 5 s of the settled program.
idle_cpu() {
    settle
    local ticks
    ticks=$(cpu_ticks)
    sleep 5
    echo "$1: idle 5 s: $(($(cpu_ticks) - ticks)) ticks of CPU"
}

for mode in false true; do
    set_accessibility "$mode"
    start_app
    idle_cpu "accessibility $mode, nothing listed"
    [[ $mode == true ]] || { kill "$E2E_APP_PID"; wait_for 5 app_gone; continue; }
    choose_folder "$OPEN_A_X" "$OPEN_A_Y" "$folder_a"
    choose_folder "$OPEN_B_X" "$OPEN_B_Y" "$folder_b"
    xdotool mousemove --window "$WID" 300 230
    /usr/bin/python3 "$client" bench "$pairs" || fail "the client failed"
    idle_cpu "accessibility on, $pairs pairs listed, client attached"
done
