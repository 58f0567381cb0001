# shellcheck shell=bash disable=SC2034  # the layout constants are used by the tests that source this
# Shared by the end-to-end tests: a private X server, a fresh home, the real program, waits,
# screenshots, pixel statistics and the folder chooser. Sourced, never run.
#
# Every test calls e2e_init "$zintara" "$artifacts" first; the EXIT trap it installs stops every
# process the test started and removes the temporary folder, whether the test passes or not.

set -euo pipefail

# The program's layout at scale 1, measured on screenshots (ImGui's dark style, 15 px body font,
# 8 px window padding). Window-relative centres of the widgets the tests press or hover.
readonly WINDOW_W=320 WINDOW_H=240
readonly OPEN_A_X=56 OPEN_A_Y=18     # "Open folder A": x 8..104, y 8..28
readonly OPEN_B_X=56 OPEN_B_Y=43     # "Open folder B": x 8..104, y 33..53
readonly FIND_X=70 FIND_Y=78         # "Find matching files": x 8..138, y 68..88
readonly BACKGROUND='#0F0F0F'        # the panel's fill
# The size the tests give the window to see the list and the tooltip whole.
readonly BIG_W=900 BIG_H=700
# The list in the enlarged window: its frame starts at y 112, under the status line's room;
# every pair ends with a full-width separator (58 px apart), which column x 11 crosses and the
# side lines do not. The first pair's name is centred on y 144 from x 14; its "Remove from B"
# button is centred on y 157, at an x that follows the size and date texts (found by scanning).
readonly LIST_COLUMN_X=11 LIST_TOP=112
readonly SEPARATOR='#3E3E47' BUTTON='#23456D'
readonly FIRST_NAME_X=30 FIRST_NAME_Y=144 FIRST_REMOVE_B_Y=157
# The GTK chooser opens at the screen's top-left corner; its sidebar's "Home" entry.
readonly CHOOSER_HOME_X=57 CHOOSER_HOME_Y=59

E2E_NAME=${E2E_NAME:-$(basename "$0" .sh)}  # names the screenshot taken on failure
E2E_WORK=""
E2E_XVFB_PID=""
E2E_APP_PID=""
E2E_APP_STATUS=""
E2E_BUS_PID=""
WID=""

fail() {
    echo "FAIL: $*" >&2
    # The whole screen at the moment of failure, to see what went wrong.
    if [[ -n "${DISPLAY:-}" && -n "${ARTIFACTS:-}" ]]; then
        /usr/bin/import -window root "$ARTIFACTS/failed-$E2E_NAME.png" 2>/dev/null || true
    fi
    exit 1
}

note() { echo "-- $*"; }

e2e_cleanup() {
    local status=$?
    if [[ -n "$E2E_APP_PID" ]] && kill -0 "$E2E_APP_PID" 2>/dev/null; then
        kill "$E2E_APP_PID" 2>/dev/null || true
        sleep 0.3
        kill -9 "$E2E_APP_PID" 2>/dev/null || true
    fi
    if [[ -n "$E2E_BUS_PID" ]]; then
        kill "$E2E_BUS_PID" 2>/dev/null || true
        wait "$E2E_BUS_PID" 2>/dev/null || true
    fi
    if [[ -n "$E2E_XVFB_PID" ]]; then
        kill "$E2E_XVFB_PID" 2>/dev/null || true
        wait "$E2E_XVFB_PID" 2>/dev/null || true
    fi
    if [[ $status -ne 0 && -n "$E2E_WORK" && -s "$E2E_WORK/app.err" ]]; then
        echo "--- program's standard error:" >&2
        tail -n 30 "$E2E_WORK/app.err" >&2
    fi
    [[ -n "$E2E_WORK" ]] && rm -rf "$E2E_WORK"
    exit "$status"
}

# e2e_init ZINTARA ARTIFACTS: a temporary folder with a fresh home, and an X server of our own.
e2e_init() {
    ZINTARA=$1
    ARTIFACTS=$2
    [[ -x "$ZINTARA" ]] || fail "no program at $ZINTARA"
    for tool in Xvfb xdotool xwininfo /usr/bin/import /usr/bin/convert; do
        command -v "$tool" >/dev/null || fail "missing tool: $tool"
    done
    mkdir -p "$ARTIFACTS"
    rm -f "$ARTIFACTS/failed-$E2E_NAME.png"
    E2E_WORK=$(mktemp -d "${TMPDIR:-/tmp}/zintara-e2e.XXXXXX")
    trap e2e_cleanup EXIT
    trap 'exit 130' INT
    trap 'exit 143' TERM
    trap 'exit 129' HUP PIPE

    export HOME="$E2E_WORK/home"
    export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share"
    export XDG_CACHE_HOME="$HOME/.cache" XDG_RUNTIME_DIR="$E2E_WORK/runtime"
    mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
    chmod 700 "$XDG_RUNTIME_DIR"
    # Without a session bus the chooser would try to save its settings through dconf.
    export GSETTINGS_BACKEND=memory
    export NO_AT_BRIDGE=1
    # No session bus, whatever the machine has: a bus address that leads nowhere, since with
    # none at all libdbus and GLib start a bus of their own where dbus-x11 is installed (and it
    # writes under HOME). A test that wants one starts it with start_session_bus.
    export DBUS_SESSION_BUS_ADDRESS="unix:path=$E2E_WORK/no-session-bus"
    unset WAYLAND_DISPLAY
    export SDL_VIDEODRIVER=x11

    # The server picks a free display itself and writes its number to the pipe's file, unless
    # E2E_DISPLAY names the one to take. 96 dpi pins the program's scale to 1, which the
    # coordinates above assume. -noreset: a script that ends the program and starts it again
    # must not find the server resetting (it does when its last client leaves).
    if [[ -n "${E2E_DISPLAY:-}" ]]; then
        Xvfb ":${E2E_DISPLAY#:}" -screen 0 1280x1024x24 -dpi 96 -nolisten tcp -noreset \
            >"$E2E_WORK/xvfb.log" 2>&1 &
        E2E_XVFB_PID=$!
        wait_for 10 env DISPLAY=":${E2E_DISPLAY#:}" xdotool getdisplaygeometry >/dev/null 2>&1 &&
            echo "${E2E_DISPLAY#:}" >"$E2E_WORK/display"
    else
        Xvfb -displayfd 3 -screen 0 1280x1024x24 -dpi 96 -nolisten tcp -noreset \
            3>"$E2E_WORK/display" >"$E2E_WORK/xvfb.log" 2>&1 &
        E2E_XVFB_PID=$!
    fi
    wait_for 10 test -s "$E2E_WORK/display" || fail "Xvfb did not start: $(cat "$E2E_WORK/xvfb.log")"
    DISPLAY=":$(head -n 1 "$E2E_WORK/display")"
    export DISPLAY
    note "X server on $DISPLAY"
}

# start_session_bus: a session bus of the test's own, as a desktop session has, with the
# environment the test has set up so far (services it starts inherit HOME from it); ended with
# the test.
start_session_bus() {
    dbus-daemon --session --nofork --address="unix:path=$XDG_RUNTIME_DIR/bus" \
        --print-address=3 3>"$E2E_WORK/bus-address" 2>"$E2E_WORK/bus.log" &
    E2E_BUS_PID=$!
    wait_for 10 test -s "$E2E_WORK/bus-address" ||
        fail "the session bus did not start: $(cat "$E2E_WORK/bus.log")"
    DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$E2E_WORK/bus-address")
    export DBUS_SESSION_BUS_ADDRESS
}

# shellcheck source=../support/wait_for.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/wait_for.sh"

visible_window() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1; }
has_visible_window() { [[ -n "$(visible_window "$1")" ]]; }
no_visible_window() { [[ -z "$(visible_window "$1")" ]]; }
app_alive() { kill -0 "$E2E_APP_PID" 2>/dev/null; }
app_gone() { ! kill -0 "$E2E_APP_PID" 2>/dev/null; }

# start_app [ARGS...]: runs the program and waits for its window; sets WID.
start_app() {
    "$ZINTARA" "$@" >"$E2E_WORK/app.out" 2>"$E2E_WORK/app.err" &
    E2E_APP_PID=$!
    wait_for 15 has_visible_window '^Zintara!$' || fail "no window titled 'Zintara!' appeared"
    WID=$(visible_window '^Zintara!$')
    # The first frames are drawn right after mapping; let them land before anyone looks.
    wait_for 10 window_shows_panel || fail "the window never showed the panel"
}

# wait_app_exit SECONDS: waits for the program to end and stores its status in E2E_APP_STATUS.
wait_app_exit() {
    wait_for "$1" app_gone || return 1
    E2E_APP_STATUS=0
    wait "$E2E_APP_PID" || E2E_APP_STATUS=$?
    E2E_APP_PID=""
}

window_size() { xwininfo -id "$WID" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}'; }
window_is() { [[ "$(window_size)" == "$1" ]]; }

# Enlarges the window and moves it to the screen's corner so all of it can be captured.
enlarge_window() {
    xdotool windowmove --sync "$WID" 0 0
    xdotool windowsize --sync "$WID" "$BIG_W" "$BIG_H"
    wait_for 5 window_is "${BIG_W}x${BIG_H}" || fail "window not resized"
}

# shot FILE: the program's window as a picture.
shot() { /usr/bin/import -window "$WID" "$1"; }

# Mean of a region in 0..1 per channel: "r g b". Region as WxH+X+Y.
region_rgb() {
    /usr/bin/convert "$1" -crop "$2" +repage -format '%[fx:mean.r] %[fx:mean.g] %[fx:mean.b]' info:
}

# Standard deviation over all channels of a region, 0..1: near 0 for a flat fill.
region_spread() { /usr/bin/convert "$1" -crop "$2" +repage -format '%[fx:standard_deviation]' info:; }

# The colour of one pixel as #RRGGBB.
pixel() {
    /usr/bin/convert "$1" -format "%[hex:p{$2,$3}]" info: | sed 's/^/#/' | cut -c1-7
}

# float_test EXPRESSION: an awk comparison on numbers, e.g. float_test "0.3 > 0.1".
float_test() { awk "BEGIN { exit !($1) }"; }

# True once the panel's button has been drawn (the window starts black before the first frame).
window_shows_panel() {
    local probe="$E2E_WORK/probe.png"
    shot "$probe" && [[ "$(pixel "$probe" 2 2)" == "$BACKGROUND" ]] &&
        [[ "$(pixel "$probe" 10 10)" != "$BACKGROUND" ]]
}

# click X Y: a left click at window-relative coordinates.
click() { xdotool mousemove --window "$WID" "$1" "$2" click 1; }

# choose_folder BUTTON_X BUTTON_Y PATH: opens the chooser with the button, types the folder into
# its location bar and accepts. The chooser starts in its Recent view, where a typed path is not
# taken: the sidebar's Home entry leaves it first.
choose_folder() {
    local path=${3%/}
    click "$1" "$2"
    # Seen at scale 2 on a busy machine: the button drawn pressed, yet no chooser after 10 s.
    # One more click then (a chooser already on its way would take it, not the window).
    if ! wait_for 10 has_visible_window '^Select Folder$'; then
        note "no chooser after 10 s: clicking again"
        click "$1" "$2"
        wait_for 15 has_visible_window '^Select Folder$' || fail "the folder chooser did not open"
    fi
    local chooser
    chooser=$(visible_window '^Select Folder$')
    # On a busy machine a step can land before the chooser is ready for it: start over then.
    for ((attempt = 0; attempt < 3; attempt++)); do
        enter_path "$chooser" "$path"
        no_visible_window '^Select Folder$' && break
        note "the chooser is still open: typing $path again"
    done
    no_visible_window '^Select Folder$' || fail "the chooser stayed open for $path"
    app_alive || fail "the program died while choosing $path"
}

# enter_path CHOOSER PATH: Home in the sidebar, the location bar, the path, Return.
enter_path() {
    xdotool windowfocus --sync "$1"
    xdotool mousemove --window "$1" "$CHOOSER_HOME_X" "$CHOOSER_HOME_Y" click 1
    sleep 0.3
    xdotool key ctrl+l
    sleep 0.3
    xdotool key ctrl+a   # a retry replaces what an earlier attempt typed
    xdotool type --delay 15 "$2"
    sleep 0.3
    # Return may first only close the completion list that pops up under the path: press again.
    for ((tries = 0; tries < 2; tries++)); do
        xdotool key Return
        wait_for 2 no_visible_window '^Select Folder$' && return 0
    done
    return 0
}

# Small pictures for the folders: a name, then ImageMagick arguments that draw it.
make_picture() { /usr/bin/convert "${@:2}" "$1"; }

# Colours of one pixel row (y) or column (x) of a picture, one "#RRGGBB" a line.
pixel_row() {
    /usr/bin/convert "$1" -crop "x1+0+$2" +repage -depth 8 txt:- | awk 'NR > 1 { print $3 }'
}
pixel_column() {
    /usr/bin/convert "$1" -crop "1x+$2+0" +repage -depth 8 txt:- | awk 'NR > 1 { print $3 }'
}

# Pairs in the list of an enlarged-window shot: the separators closing each pair, below the
# frame's top edge and above its bottom edge (the line for removing identical copies lies under
# the frame).
count_pairs() {
    pixel_column "$1" "$LIST_COLUMN_X" |
        awk -v top="$LIST_TOP" -v bottom="$((BIG_H - 36))" -v c="$2" \
            'NR - 1 > top && NR - 1 < bottom && $1 == c { n++ } END { print n + 0 }'
}
pairs_in_list() { count_pairs "$1" "$SEPARATOR"; }

# first_x_of FILE Y COLOUR FROM_X: the first x at or after FROM_X where row Y has the colour.
first_x_of() {
    pixel_row "$1" "$2" | awk -v c="$3" -v from="$4" 'NR - 1 >= from && $1 == c && !found { print NR - 1; found = 1 }'
}

# longest_run FILE Y COLOUR: the longest stretch of row Y in exactly that colour, in pixels.
longest_run() {
    pixel_row "$1" "$2" |
        awk -v c="$3" '$1 == c { n++; if (n > best) best = n; next } { n = 0 } END { print best + 0 }'
}

# Both folders chosen through the chooser, then the search. The window stays 320x240.
choose_both_and_search() {
    choose_folder "$OPEN_A_X" "$OPEN_A_Y" "$1"
    choose_folder "$OPEN_B_X" "$OPEN_B_Y" "$2"
    wait_for 5 find_button_shown || fail "no 'Find matching files' button after choosing both folders"
    click "$FIND_X" "$FIND_Y"
}

find_button_shown() {
    shot "$E2E_WORK/probe.png" && [[ "$(pixel "$E2E_WORK/probe.png" 10 "$FIND_Y")" != "$BACKGROUND" ]]
}

# The widgets the program last painted, when it was started with ZINTARA_WIDGET_LOG naming
# LOG: one per line, "kind<TAB>left<TAB>top<TAB>right<TAB>bottom<TAB>in-tooltip<TAB>text", in
# window pixels (see src/shell/widget_log.h).
# logged_rows LOG: each row of the list as the window shows it while it shows verdicts:
# "name<TAB>verdict<TAB>left<TAB>top<TAB>right<TAB>bottom", the rectangle the verdict's.
logged_rows() {
    awk -F '\t' '$6 == "0" && $1 == "label" {
        if ($7 == "A:" && n >= 2) print text[(n - 2) % 2] "\t" text[(n - 1) % 2] "\t" rect[(n - 1) % 2]
        text[n % 2] = $7; rect[n % 2] = $2 "\t" $3 "\t" $4 "\t" $5; n++
    }' "$1"
}

# Waits until an enlarged-window shot shows the given number of pairs; the shot stays in FILE.
wait_for_pairs() {
    local file=$1 wanted=$2
    for ((i = 0; i < 50; i++)); do
        shot "$file"
        [[ "$(pairs_in_list "$file")" == "$wanted" ]] && return 0
        sleep 0.1
    done
    fail "the list shows $(pairs_in_list "$file") pairs, not $wanted"
}
