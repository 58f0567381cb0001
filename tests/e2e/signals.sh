#!/usr/bin/env bash
# SIGTERM and SIGINT end the program promptly, at idle and while the folder chooser is open;
# the window answers the window manager's ping (_NET_WM_PING) while the chooser is open.
# Usage: signals.sh ZINTARA ARTIFACTS_DIR CASE
#   idle-term           SIGTERM at idle: status 0
#   idle-int            SIGINT at idle: status 0
#   idle-after-chooser  SIGTERM at idle after the chooser has run once (GTK's threads run then)
#   chooser-term        SIGTERM while the chooser is open, after checking the window's ping
#   chooser-int         SIGINT while the chooser is open
#   chooser-window-lost the window destroyed by another client while the chooser is open
case=${3:?case}
E2E_NAME="signals-$case"
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
e2e_init "$1" "$2"

# A hang is the fault; any bound far above a normal exit will do.
readonly PROMPT_SECONDS=3

open_chooser() {
    click "$OPEN_A_X" "$OPEN_A_Y"
    wait_for 10 has_visible_window '^Select Folder$' || fail "the folder chooser did not open"
}

# send_and_expect SIGNAL: the program ends within the bound, with status 0.
send_and_expect() {
    kill "-$1" "$E2E_APP_PID"
    wait_app_exit "$PROMPT_SECONDS" || fail "still running $PROMPT_SECONDS s after SIG$1 ($case)"
    [[ $E2E_APP_STATUS -eq 0 ]] || fail "exit status $E2E_APP_STATUS after SIG$1 ($case)"
}

start_app_with_default_sigint() {
    local real=$ZINTARA
    ZINTARA=$E2E_WORK/zintara-sigint
    cat >"$ZINTARA" <<WRAPPER
#!/usr/bin/env python3
import os, signal, sys
signal.signal(signal.SIGINT, signal.SIG_DFL)
os.execv("$real", ["$real"] + sys.argv[1:])
WRAPPER
    chmod +x "$ZINTARA"
    start_app
    ZINTARA=$real
}

if [[ $case == *-int ]]; then
    # A background job starts with SIGINT ignored, and a program keeps an ignored SIGINT
    # ignored (as under nohup); a terminal's foreground program gets it by default.
    start_app_with_default_sigint
else
    start_app
fi
python3 "$(dirname "$0")/wm_ping.py" "$WID" 5 || fail "the window does not answer a ping at idle"
case $case in
    idle-term) send_and_expect TERM ;;
    idle-int) send_and_expect INT ;;
    idle-after-chooser)
        mkdir -p "$E2E_WORK/A"
        choose_folder "$OPEN_A_X" "$OPEN_A_Y" "$E2E_WORK/A"
        send_and_expect TERM
        ;;
    chooser-term)
        open_chooser
        note "the window answers a ping while the chooser is open"
        python3 "$(dirname "$0")/wm_ping.py" "$WID" 5 ||
            fail "no answer to a ping while the chooser is open"
        send_and_expect TERM
        ;;
    chooser-int)
        open_chooser
        send_and_expect INT
        ;;
    chooser-window-lost)
        open_chooser
        xdotool windowclose "$WID"
        wait_app_exit "$PROMPT_SECONDS" || fail "still running $PROMPT_SECONDS s after losing its window"
        [[ $E2E_APP_STATUS -eq 0 ]] || fail "exit status $E2E_APP_STATUS after losing its window"
        ;;
    *) fail "unknown case $case" ;;
esac
no_visible_window '^Select Folder$' || fail "the chooser outlived the program"

echo "PASS"
