#!/usr/bin/env bash
# The typical use with the real screen reader: Orca runs with speech off and writes what it
# would say to its debug log; the test waits for each line a blind user must hear, on an
# accessibility bus of its own under a private X server.
# Usage: orca.sh ZINTARA ARTIFACTS_DIR
# shellcheck source=lib.sh
if [[ -z "${ZINTARA_ORCA_SESSION:-}" ]]; then
    # GSETTINGS_BACKEND=memory: the accessibility bus launcher it starts keeps the switches it
    # is given in memory, not in the user's dconf database, where they would outlive the test.
    exec env ZINTARA_ORCA_SESSION=1 GSETTINGS_BACKEND=memory dbus-run-session -- bash "$0" "$@"
fi
session_bus=$DBUS_SESSION_BUS_ADDRESS
source "$(dirname "$0")/lib.sh"
e2e_init "$1" "$2"
export DBUS_SESSION_BUS_ADDRESS=$session_bus
unset NO_AT_BRIDGE
command -v orca >/dev/null || fail "orca is not installed"

note "the accessibility bus, with a screen reader"
gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus \
    --method org.a11y.Bus.GetAddress >/dev/null || fail "no accessibility bus"
for setting in IsEnabled ScreenReaderEnabled; do
    gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus \
        --method org.freedesktop.DBus.Properties.Set org.a11y.Status "$setting" "<true>" \
        >/dev/null || fail "cannot set $setting"
done

# Orca's settings: no speech server (there is no audio, and speech-dispatcher would hang),
# every utterance still written to the debug log.
prefs="$E2E_WORK/orca"
mkdir -p "$prefs"
cat >"$prefs/user-settings.conf" <<'EOF'
{"general": {"speechServerFactory": "nospeechfactory", "enableSpeech": true},
 "profiles": {"default": {"profile": ["Default", "default"],
                          "speechServerFactory": "nospeechfactory"}},
 "pronunciations": {}, "keybindings": {}}
EOF
# A closing GTK location field can hand Orca garbage selection offsets, which it would turn
# into a set of billions of numbers: offsets no text can have count as no selection.
cat >"$prefs/orca-customizations.py" <<'EOF'
import orca.settings as s
import orca.script_utilities as u
s.speechFactoryModules = []
_update = u.Utilities.updateCachedTextSelection
def _sane_update(self, obj):
    _update(self, obj)
    kept = self._script.pointOfReference.get('textSelections', {})
    start, end, text = kept.get(hash(obj), (0, 0, ''))
    if start < 0 or end < start or end - start > 1000000:
        kept[hash(obj)] = 0, 0, ''
u.Utilities.updateCachedTextSelection = _sane_update
EOF
# Orca's launcher with its debug log written line by line, so the test reads it as it goes.
sed 's/debug.debugFile = open(args.debug_file, .w.)/debug.debugFile = open(args.debug_file, "w", buffering=1)/' \
    "$(command -v orca)" >"$E2E_WORK/orca-launcher"
grep -q 'buffering=1' "$E2E_WORK/orca-launcher" || fail "cannot make Orca's log line-buffered"
log="$E2E_WORK/orca.log"
orca_pid=""
# Orca ignores SIGTERM here. Its log goes with the artifacts when the test fails.
stop_orca() {
    [[ -n "$orca_pid" ]] && kill -9 "$orca_pid" 2>/dev/null
    [[ $1 -ne 0 && -f "$log" ]] && cp "$log" "$ARTIFACTS/orca-debug.log"
    true
}
trap 'status=$?; stop_orca $status; (exit $status); e2e_cleanup' EXIT
(
    ulimit -v 2000000
    exec /usr/bin/python3 "$E2E_WORK/orca-launcher" -u "$prefs" --debug-file="$log"
) >"$E2E_WORK/orca.out" 2>&1 &
orca_pid=$!
disown "$orca_pid"  # its end by SIGKILL is no news

# said SECONDS PATTERN: waits until Orca has spoken a line matching the extended regex since
# the last mark; the line is printed.
mark=0
spoken() { sed -n "$((mark + 1)),\$p" "$log" | grep -E "SPEECH OUTPUT: '.*($1)" | head -n 1; }
said() {
    wait_for "$1" spoken "$2" || {
        echo "--- Orca's speech since the last step:" >&2
        sed -n "$((mark + 1)),\$p" "$log" | grep "SPEECH OUTPUT" | tail -n 20 >&2 || true
        fail "Orca never said /$2/"
    }
    note "heard: $(spoken "$2" | sed "s/.*SPEECH OUTPUT: //")"
}
# The log's length now: later waits look only at what comes after.
step() { mark=$(wc -l <"$log"); }
wait_for 20 grep -q "SPEECH OUTPUT: 'Screen reader on.'" "$log" || fail "Orca did not start"

folder_a="$E2E_WORK/A"
folder_b="$E2E_WORK/B"
mkdir -p "$folder_a" "$folder_b"
echo "first draft" >"$folder_a/notes.txt"
echo "second draft" >"$folder_b/notes.txt"
echo "same" >"$folder_a/same.txt"
cp -p "$folder_a/same.txt" "$folder_b/same.txt"
head -c 6000 /dev/urandom >"$folder_a/video.bin"
head -c 2000 "$folder_a/video.bin" >"$folder_b/video.bin"

note "the window appears"
step
start_app
xdotool windowfocus "$WID"
said 15 "Zintara!"

# choose BUTTON_X BUTTON_Y PATH: the chooser's title is heard before anything is typed into
# it (Orca may lag behind a chooser that closes at once).
choose() {
    step
    click "$1" "$2"
    wait_for 15 has_visible_window '^Select Folder$' || fail "the folder chooser did not open"
    local chooser
    chooser=$(visible_window '^Select Folder$')
    # A window manager gives a new window the keyboard; here the test does.
    xdotool windowfocus --sync "$chooser"
    said 15 "Select Folder file chooser"
    for ((attempt = 0; attempt < 3; attempt++)); do
        enter_path "$chooser" "$3"
        no_visible_window '^Select Folder$' && break
    done
    no_visible_window '^Select Folder$' || fail "the chooser stayed open for $3"
    # The chosen folder is read out as the chooser closes ("Selected: PATH"), but Orca, still
    # busy with the closing chooser, drops it now and then on a loaded machine: not awaited.
    xdotool windowfocus "$WID"
}
note "folders chosen through GTK's chooser"
choose "$OPEN_A_X" "$OPEN_A_Y" "$folder_a"
choose "$OPEN_B_X" "$OPEN_B_Y" "$folder_b"
enlarge_window

note "the search"
step
wait_for 5 find_button_shown || fail "no 'Find matching files' button"
click "$FIND_X" "$FIND_Y"
said 15 "3 matches"

note "the check boxes, then a row's name"
step
xdotool key Tab
said 5 "Different 1 check box checked"
step
xdotool key Tab Tab Tab
said 5 "notes.txt"
said 5 "different"

note "Return on the name opens the pair's review, Escape goes back to the name"
step
xdotool key Return
said 5 "Review dialog"
said 5 "notes.txt, different"
said 5 "Close push button"
step
xdotool key Escape
said 5 "notes.txt"

note "the row's buttons"
step
xdotool key Tab
said 5 "Remove from A push button"
said 5 "notes.txt, different"
step
xdotool key Tab
said 5 "Remove from B push button"
said 5 "notes.txt, different"

note "a removal"
step
xdotool key Return
wait_for 5 test ! -e "$folder_b/notes.txt" || fail "notes.txt was not removed from B"
said 5 "2 matches"
said 5 "same.txt, identical"

note "Orca's own keys reach Orca, and only Orca: Where Am I, then the time"
step
xdotool key KP_Enter
said 5 "Remove from B"
wait_for 5 grep -q "KP_Enter" <(sed -n "$((mark + 1)),\$p" "$log") || fail "Orca saw no KP_Enter"
sleep 0.5
[[ -e "$folder_b/same.txt" ]] || fail "KP_Enter, Orca's Where Am I, pressed the focused button"

step
xdotool key Insert+t   # Orca's command for the time
said 5 "[0-9]{1,2}:[0-9]{2}:[0-9]{2}"

app_alive || fail "the program died"
echo "PASS"
