#!/usr/bin/env bash
# The window as an assistive program sees it, on an accessibility bus of the test's own.
#   on:  accessibility switched on (IsEnabled): a client finds the program, reads its tree, and
#        does the typical use through AT-SPI alone (a11y_client.py use).
#   off: accessibility off: the program does not register, and starts no helper thread.
# Usage: accessibility.sh ZINTARA ARTIFACTS_DIR on|off
# shellcheck source=lib.sh
if [[ -z "${ZINTARA_A11Y_SESSION:-}" ]]; then
    # A session bus of our own, ended with the test: the accessibility bus starts on it.
    # GSETTINGS_BACKEND=memory: the accessibility bus launcher it starts keeps the switches it
    # is given in memory, not in the user's dconf database, where they would outlive the test.
    exec env ZINTARA_A11Y_SESSION=1 GSETTINGS_BACKEND=memory dbus-run-session -- bash "$0" "$@"
fi
session_bus=$DBUS_SESSION_BUS_ADDRESS
E2E_NAME="accessibility-$3"
source "$(dirname "$0")/lib.sh"
e2e_init "$1" "$2"
mode=$3
export DBUS_SESSION_BUS_ADDRESS=$session_bus
unset NO_AT_BRIDGE
client="$(dirname "$0")/a11y_client.py"

note "the accessibility bus, accessibility $mode"
gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus \
    --method org.a11y.Bus.GetAddress >/dev/null || fail "no accessibility bus"
enabled=false
[[ $mode == on ]] && enabled=true
gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus \
    --method org.freedesktop.DBus.Properties.Set org.a11y.Status IsEnabled "<$enabled>" \
    >/dev/null || fail "cannot set IsEnabled"

folder_a="$E2E_WORK/A"
folder_b="$E2E_WORK/B"
mkdir -p "$folder_a" "$folder_b"
# Three pairs with identical copies (so the removal of identical copies can be asked), sizes of
# a few KiB, and one file on each side alone.
for name in cherry apple banana; do
    head -c $((${#name} * 1500)) /dev/urandom >"$folder_a/$name.bin"
    cp -p "$folder_a/$name.bin" "$folder_b/$name.bin"
done
echo a >"$folder_a/only-a.txt"
echo b >"$folder_b/only-b.txt"

helper_threads() { grep -l '^zintara-a11y$' /proc/"$E2E_APP_PID"/task/*/comm 2>/dev/null | wc -l; }

export ZINTARA_WIDGET_LOG="$E2E_WORK/widgets.log"
start_app
if [[ $mode == off ]]; then
    /usr/bin/python3 "$client" absent 3 || fail "the program registered while accessibility is off"
    [[ "$(helper_threads)" == 0 ]] || fail "a helper thread runs while accessibility is off"
    app_alive || fail "the program died"
    echo "PASS"
    exit 0
fi
[[ "$(helper_threads)" == 1 ]] || fail "no GLib helper thread while accessibility is on"
choose_folder "$OPEN_A_X" "$OPEN_A_Y" "$folder_a"
choose_folder "$OPEN_B_X" "$OPEN_B_Y" "$folder_b"
enlarge_window
xdotool mousemove --window "$WID" 880 690   # hovering nothing
/usr/bin/python3 "$client" use "$ZINTARA_WIDGET_LOG" "$folder_a" "$folder_b" "$WID" ||
    fail "the assistive program's use failed"
shot "$ARTIFACTS/accessibility.png"
app_alive || fail "the program died"
echo "PASS"
