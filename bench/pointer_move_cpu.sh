#!/usr/bin/env bash
# CPU time the real program spends on a 1-pixel pointer move inside the name of a pair of
# 6000 x 4000 PNG pictures whose tooltip is already shown, in a private X server. Prints each
# move's cost and the median. Not a test: nothing is checked against a limit.
# Usage: pointer_move_cpu.sh ZINTARA [MOVES]
# shellcheck source=../tests/e2e/lib.sh
source "$(dirname "$0")/../tests/e2e/lib.sh"
# shellcheck source=app_cpu.sh
source "$(dirname "$0")/app_cpu.sh"
e2e_init "$1" "${TMPDIR:-/tmp}/zintara-bench-artifacts"
moves=${2:-9}

folder_a="$E2E_WORK/A"
folder_b="$E2E_WORK/B"
mkdir -p "$folder_a" "$folder_b"
note "making a pair of 6000x4000 photo-like PNG pictures"
make_picture "$folder_a/photo.png" -size 6000x4000 gradient:red-blue -attenuate 0.4 +noise Gaussian -depth 8
make_picture "$folder_b/photo.png" -size 6000x4000 gradient:lime-black -attenuate 0.4 +noise Gaussian -depth 8
note "$(du -m "$folder_a/photo.png" | cut -f1) MB and $(du -m "$folder_b/photo.png" | cut -f1) MB"

ran_since() { (($(runs) > $1)); }
tooltip_shown() { shot "$E2E_WORK/tooltip.png" && has_red "$E2E_WORK/tooltip.png"; }
has_red() {
    [[ "$(/usr/bin/convert "$1" -fuzz 25% -fill black +opaque '#FF0000' -format '%@' info: 2>/dev/null)" != 0x0* ]]
}

start_app
choose_both_and_search "$folder_a" "$folder_b"
enlarge_window
wait_for_pairs "$E2E_WORK/list.png" 1
settle

note "resting the pointer on the name"
before=$(cpu_ns)
xdotool mousemove --window "$WID" "$FIRST_NAME_X" "$FIRST_NAME_Y"
wait_for 60 tooltip_shown || fail "no tooltip with the pictures appeared"
settle
echo "pointer onto the name: $((($(cpu_ns) - before) / 1000000)) ms CPU"

# move_costs X Y: moves the pointer by one pixel around (X, Y), MOVES times; prints the median
# CPU time in ms after the cost of each move.
move_costs() {
    local move before woke cost costs=()
    for ((move = 1; move <= moves; move++)); do
        before=$(cpu_ns)
        woke=$(runs)
        xdotool mousemove --window "$WID" "$(($1 + move % 2))" "$2"
        wait_for 10 ran_since "$woke" || fail "the program did not run after move $move"
        settle
        cost=$(awk -v n="$(($(cpu_ns) - before))" 'BEGIN { printf "%.1f", n / 1e6 }')
        costs+=("$cost")
        echo "  move $move: $cost ms CPU" >&2
    done
    printf '%s\n' "${costs[@]}" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}

with_tooltip=$(move_costs "$FIRST_NAME_X" "$FIRST_NAME_Y")
tooltip_shown || fail "the tooltip was gone after the moves"
note "the same over an empty part of the window, for comparison"
xdotool mousemove --window "$WID" 600 650
wait_for 10 eval '! tooltip_shown' || fail "the tooltip stayed after the pointer left"
settle
without=$(move_costs 600 650)
echo "1-pixel move inside the name, tooltip shown: median $with_tooltip ms CPU over $moves moves"
echo "1-pixel move over empty window space:        median $without ms CPU over $moves moves"
