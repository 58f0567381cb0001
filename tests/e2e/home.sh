#!/usr/bin/env bash
# A whole run leaves HOME as it found it: the folder chooser used twice, a search, the window
# closed. Nothing of the program, its chooser or its libraries is left behind under HOME. The
# program runs on a session bus of the test's own, as on a desktop, so that what it finds does
# not depend on which packages the machine has (with dbus-x11 and no bus at all, libdbus starts
# one and writes its address under HOME).
# Usage: home.sh ZINTARA ARTIFACTS_DIR
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
e2e_init "$1" "$2"

# A fresh, empty home with the desktop's default places under it.
export HOME="$E2E_WORK/empty-home"
mkdir "$HOME"
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME XDG_STATE_HOME
start_session_bus

folder_a="$E2E_WORK/A"
folder_b="$E2E_WORK/B"
mkdir -p "$folder_a" "$folder_b"
echo a >"$folder_a/same.txt"
echo b >"$folder_b/same.txt"

start_app
choose_both_and_search "$folder_a" "$folder_b"
xdotool windowclose "$WID"
wait_app_exit 5 || fail "still running 5 s after its window was closed"

left=$(find "$HOME" -mindepth 1 -printf '%P\n' | sort)
[[ -z "$left" ]] || fail "the run left in HOME: $(tr '\n' ' ' <<<"$left")"

echo "PASS"
