#!/usr/bin/env bash
# The window: its title and size, command-line arguments ignored, and closing it ends the
# program promptly with status 0.
# Usage: window.sh ZINTARA ARTIFACTS_DIR [fresh|after-chooser]
#   fresh          close a window that has only been looked at
#   after-chooser  close it after the folder chooser has been used once (GTK is running then)
case=${3:-fresh}
E2E_NAME="window-$case"
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
e2e_init "$1" "$2"

note "an unknown argument is ignored and the window opens"
start_app --bogus foo
# It started itself again once, with its arguments, so that GLib's slices come from malloc.
tr '\0' '\n' </proc/"$E2E_APP_PID"/environ | grep -qx 'G_SLICE=always-malloc' ||
    fail "G_SLICE is not set in the running program"
tr '\0' ' ' </proc/"$E2E_APP_PID"/cmdline | grep -q -- '--bogus foo' ||
    fail "the arguments were lost: $(tr '\0' ' ' </proc/"$E2E_APP_PID"/cmdline)"
# ... and kept its name, which ps, top and pkill show.
name=$(cat /proc/"$E2E_APP_PID"/comm)
[[ "$name" == "$(basename "$ZINTARA" | cut -c1-15)" ]] || fail "the process is called '$name'"
title=$(xdotool getwindowname "$WID")
[[ "$title" == "Zintara!" ]] || fail "title is '$title'"
[[ "$(window_size)" == "${WINDOW_W}x${WINDOW_H}" ]] ||
    fail "window is $(window_size), not ${WINDOW_W}x${WINDOW_H}"
shot "$ARTIFACTS/window-start.png"
# Both folder buttons are drawn, with background between them.
for y in "$OPEN_A_Y" "$OPEN_B_Y"; do
    [[ "$(pixel "$ARTIFACTS/window-start.png" 10 "$y")" == "$BUTTON" ]] || fail "no button at y=$y"
done
[[ "$(pixel "$ARTIFACTS/window-start.png" 10 30)" == "$BACKGROUND" ]] || fail "the buttons run together"

if [[ $case == after-chooser ]]; then
    note "the folder chooser is used once"
    mkdir -p "$E2E_WORK/A"
    choose_folder "$OPEN_A_X" "$OPEN_A_Y" "$E2E_WORK/A"
fi

# Without a window manager nothing can send WM_DELETE_WINDOW; destroying the window from another
# client, as a window manager's forced close does, is what is left to try.
note "destroying the window ends the program with status 0 ($case)"
xdotool windowclose "$WID"
wait_app_exit 5 || fail "still running 5 s after its window was destroyed ($case)"
[[ $E2E_APP_STATUS -eq 0 ]] || fail "exit status $E2E_APP_STATUS after the window was destroyed"

echo "PASS"
