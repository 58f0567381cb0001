#!/usr/bin/env bash
# The real program's anonymous memory over a long session of previews, in a private X server:
# PAIRS pairs of pictures of about 2 megapixels (every pair's two copies differ), the pointer
# resting on every name in turn until both pictures show, the list scrolled page by page, three
# passes from the top. Prints RssAnon (from /proc/PID/status) when the window is empty, after
# the search and the verdicts, and after each pass, with the CPU each pass took. The preview
# keeps at most its cache's worth of pictures; what grows beyond it from pass to pass is kept by
# something else. Not a test: nothing is checked against a limit.
# Usage: hover_soak.sh ZINTARA [PAIRS] [SIZE]   (300 pairs of 1600x1200 by default)
# shellcheck source=../tests/e2e/lib.sh
source "$(dirname "$0")/../tests/e2e/lib.sh"
# shellcheck source=app_cpu.sh
source "$(dirname "$0")/app_cpu.sh"
e2e_init "$1" "${TMPDIR:-/tmp}/zintara-bench-artifacts"
pairs=${2:-300}
size=${3:-1600x1200}

folder_a="$E2E_WORK/A"
folder_b="$E2E_WORK/B"
mkdir -p "$folder_a" "$folder_b"
note "making $pairs pairs of $size pictures"
for ((i = 0; i < pairs; i++)); do
    # Half PNG, half JPEG, each picture its own colours.
    ext=$([[ $((i % 2)) == 0 ]] && echo png || echo jpg)
    name=$(printf 'pic_%04d.%s' "$i" "$ext")
    make_picture "$folder_a/$name" -size "$size" "gradient:rgb($((i % 256)),40,90)-rgb(10,$((255 - i % 256)),200)"
    make_picture "$folder_b/$name" -size "$size" "gradient:rgb(200,$((i % 256)),10)-rgb($((255 - i % 256)),90,40)"
done

export ZINTARA_WIDGET_LOG="$E2E_WORK/widgets.log"
rss_anon() { awk '/^RssAnon:/ { printf "%.1f MB", $2 / 1024 }' /proc/"$E2E_APP_PID"/status; }
# The names of the rows laid out, with the centre of each name, as "name x y".
rows_in_view() {
    logged_rows "$ZINTARA_WIDGET_LOG" 2>/dev/null | cut -f 1 | while read -r name; do
        awk -F '\t' -v name="$name" -v bottom="$((BIG_H - 40))" \
            '$1 == "label" && $6 == "0" && $7 == name && $5 < bottom {
                 print name, int(($2 + $4) / 2), int(($3 + $5) / 2); exit }' "$ZINTARA_WIDGET_LOG"
    done
}
both_pictures_shown() { [[ "$(grep -c $'^image\t.*\t1\timage$' "$ZINTARA_WIDGET_LOG")" == 2 ]]; }
away() { xdotool mousemove --window "$WID" "$((BIG_W - 40))" "$((BIG_H / 2))"; }

start_app
sleep 2
echo "empty window: RssAnon $(rss_anon)"
choose_both_and_search "$folder_a" "$folder_b"
enlarge_window
away
sleep 2
settle
echo "after the search and the verdicts: RssAnon $(rss_anon)"

for pass in 1 2 3; do
    declare -A visited=()
    before=$(cpu_ns)
    shown=0
    slow=0
    for ((page = 0; page < pairs; page++)); do
        new=0
        while read -r name x y; do
            [[ -z "$name" || -n "${visited[$name]:-}" ]] && continue
            visited[$name]=1
            new=1
            xdotool mousemove --window "$WID" "$x" "$y"
            if wait_for 10 both_pictures_shown; then shown=$((shown + 1)); else slow=$((slow + 1)); fi
        done < <(rows_in_view)
        ((new == 0)) && break
        away
        xdotool click --repeat 3 5   # the wheel, three lines down
        sleep 0.3
    done
    away
    xdotool click --repeat 400 --delay 1 4   # back to the top
    settle
    echo "pass $pass: ${#visited[@]} names rested on, both pictures shown for $shown" \
         "(not within 10 s: $slow), $((($(cpu_ns) - before) / 1000000)) ms CPU, RssAnon $(rss_anon)"
    unset visited
done
app_alive || fail "the program died"
