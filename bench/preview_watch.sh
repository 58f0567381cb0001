#!/usr/bin/env bash
# What an open tooltip costs while nothing changes, and how soon it shows a picture rewritten in
# place, in the real program in a private X server: the files' opens and status reads over 10 s
# with the pointer still (strace), the CPU used meanwhile, then the time from rewriting A's
# picture to a screenshot showing the new one, over several rewrites. Not a test: nothing is
# checked against a limit.
# Usage: preview_watch.sh ZINTARA [REWRITES]
# shellcheck source=../tests/e2e/lib.sh
source "$(dirname "$0")/../tests/e2e/lib.sh"
# shellcheck source=app_cpu.sh
source "$(dirname "$0")/app_cpu.sh"
e2e_init "$1" "${TMPDIR:-/tmp}/zintara-bench-artifacts"
rewrites=${2:-5}
command -v strace >/dev/null || fail "strace is needed"

folder_a="$E2E_WORK/A"
folder_b="$E2E_WORK/B"
mkdir -p "$folder_a" "$folder_b"
make_picture "$folder_a/picture.png" -size 600x400 xc:'#FF0000'
make_picture "$folder_b/picture.png" -size 600x400 xc:'#00FF00'

has_colour() {
    [[ "$(/usr/bin/convert "$1" -fuzz 6% -fill black +opaque "$2" -format '%@' info: 2>/dev/null)" != 0x0* ]]
}
shows() { shot "$E2E_WORK/probe.png" && has_colour "$E2E_WORK/probe.png" "$1"; }

start_app
choose_both_and_search "$folder_a" "$folder_b"
enlarge_window
wait_for_pairs "$E2E_WORK/list.png" 1
xdotool mousemove --window "$WID" "$FIRST_NAME_X" "$FIRST_NAME_Y"
wait_for 20 shows '#FF0000' || fail "no tooltip with the pictures appeared"
sleep 1

note "10 s with the tooltip open and the pointer still"
before=$(cpu_ns)
timeout -s INT 10 strace -f -qq -p "$E2E_APP_PID" -e trace=openat,newfstatat,fstat,statx \
    -o "$E2E_WORK/calls.txt" || true
cpu=$((($(cpu_ns) - before) / 1000000))
opens_a=$(grep -c "A/picture.png" "$E2E_WORK/calls.txt" || true)
opens_b=$(grep -c "B/picture.png" "$E2E_WORK/calls.txt" || true)
echo "tooltip open 10 s: A's file named in $opens_a calls, B's in $opens_b; $cpu ms CPU"
echo "  (each look opens the file and reads its state from the open file: fstat on its descriptor)"

note "$rewrites rewrites of A's picture in place, the pointer still"
colours=('#FFFF00' '#FF0000')
for ((i = 0; i < rewrites; i++)); do
    colour=${colours[$((i % 2))]}
    sleep 0.$((RANDOM % 10)) # at a random point of the once-a-second look
    /usr/bin/convert -size 600x400 "xc:$colour" png:- >"$folder_a/picture.png"
    start=$(date +%s%N)
    wait_for 20 shows "$colour" || fail "the rewrite to $colour never showed"
    echo "  rewrite $((i + 1)): shown after $((($(date +%s%N) - start) / 1000000)) ms"
done
start=$(date +%s%N)
shows '#000000' || true
echo "one look at the screen (screenshot and its check) takes $((($(date +%s%N) - start) / 1000000)) ms of that"
echo "PASS"
