#!/usr/bin/env bash
# What a long list costs the real program in memory: two folders of PAIRS empty files of the
# same names, searched in a private X server, every pair judged identical, then idle. Prints
# the program's anonymous resident memory (RssAnon of /proc/PID/status) in the empty window and
# after, how much the list added, the same after a second search of the same folders, and the
# peak resident memory (VmHWM) at the end. Each program given is run RUNS times, the programs taking
# turns, all over the same folders. Not a test: nothing is checked against a limit.
# Usage: pairs_memory.sh ZINTARA [PAIRS] [RUNS] [ZINTARA...]   (100000 pairs, 3 runs by default)
# shellcheck source=../tests/e2e/lib.sh
source "$(dirname "$0")/../tests/e2e/lib.sh"
# shellcheck source=app_cpu.sh
source "$(dirname "$0")/app_cpu.sh"
programs=("$1")
pairs=${2:-100000}
runs=${3:-3}
programs+=("${@:4}")
e2e_init "$1" "${TMPDIR:-/tmp}/zintara-bench-artifacts"

folder_a="$E2E_WORK/A"
folder_b="$E2E_WORK/B"
mkdir -p "$folder_a" "$folder_b"
note "making two folders of $pairs empty files"
(cd "$folder_a" && seq -f 'IMG_%07g.jpg' 1 "$pairs" | xargs touch)
(cd "$folder_b" && seq -f 'IMG_%07g.jpg' 1 "$pairs" | xargs touch)

rss_anon_mb() { awk '/^RssAnon:/ { printf "%.1f", $2 / 1024 }' /proc/"$E2E_APP_PID"/status; }
peak_mb() { awk '/^VmHWM:/ { printf "%.1f", $2 / 1024 }' /proc/"$E2E_APP_PID"/status; }
plus() { awk -v a="$1" -v e="$2" 'BEGIN { printf "%+.1f", a - e }'; }

echo "pairs: $pairs; RssAnon in MB"
printf '%-50s %8s %8s %8s %8s %8s %8s\n' program empty after added again added peak
for ((run = 1; run <= runs; run++)); do
    for program in "${programs[@]}"; do
        ZINTARA=$program
        start_app
        sleep 4
        empty=$(rss_anon_mb)
        choose_folder "$OPEN_A_X" "$OPEN_A_Y" "$folder_a"
        choose_folder "$OPEN_B_X" "$OPEN_B_Y" "$folder_b"
        wait_for 5 find_button_shown || fail "no 'Find matching files' button"
        click "$FIND_X" "$FIND_Y"
        sleep 1
        # Searched and judged: the program used no CPU for a while.
        settle
        sleep 2
        after=$(rss_anon_mb)
        app_alive || fail "the program died"
        grep -q "Not compared" "$E2E_WORK/app.err" && fail "pairs were not compared"
        # The same folders searched again: the new list replaces the old one.
        click "$FIND_X" "$FIND_Y"
        sleep 1
        settle
        sleep 2
        again=$(rss_anon_mb)
        app_alive || fail "the program died on the second search"
        printf '%-50s %8s %8s %8s %8s %8s %8s\n' "$program" "$empty" "$after" \
            "$(plus "$after" "$empty")" "$again" "$(plus "$again" "$empty")" "$(peak_mb)"
        kill "$E2E_APP_PID"
        wait "$E2E_APP_PID" 2>/dev/null || true
        E2E_APP_PID=""
    done
done
