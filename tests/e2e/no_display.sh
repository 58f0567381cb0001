#!/usr/bin/env bash
# Without a display (no X server, no Wayland compositor) the program ends at once with a
# message on stderr and a non-zero status, instead of running on unseen.
# Usage: no_display.sh ZINTARA ARTIFACTS_DIR
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
E2E_NAME=no-display
ZINTARA=$1
ARTIFACTS=$2
[[ -x "$ZINTARA" ]] || fail "no program at $ZINTARA"
work=$(mktemp -d "${TMPDIR:-/tmp}/zintara-e2e.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/runtime" "$work/home"

# The desktop's usual variables, each pointing at nothing; SDL left to choose its own driver.
for variant in unset dead; do
    if [[ $variant == unset ]]; then
        environment=(-u DISPLAY -u WAYLAND_DISPLAY)
    else
        environment=(DISPLAY=:97 WAYLAND_DISPLAY=wayland-nothing)
    fi
    status=0
    env -u SDL_VIDEODRIVER "${environment[@]}" HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" \
        timeout -s KILL 1 "$ZINTARA" >"$work/out" 2>"$work/err" || status=$?
    note "$variant: status $status, stderr: $(tr '\n' ' ' <"$work/err")"
    [[ $status -ne 137 ]] || fail "still running after 1 s without a display ($variant)"
    [[ $status -ne 0 ]] || fail "status 0 without a display ($variant)"
    grep -q "no display" "$work/err" || fail "no message about the missing display ($variant)"
done

echo "PASS"
