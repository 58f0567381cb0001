#!/usr/bin/env bash
# What a long list of empty pairs costs the real program, in a private X server, the window
# enlarged: from the click on "Find matching files", the time until the list shows and until
# every pair is judged (the program idle again), the CPU of all its threads meanwhile, and the
# window's thread during it (bench/thread_watch.py: its most CPU within any 32 ms, and its
# longest stretch of running without a break, which bounds its longest frame). Then the window's
# thread on ten Page Downs, a removal and the question of "Remove copies from A…" (opened, then
# cancelled), the anonymous resident memory (RssAnon) above the empty window's after the search
# and after a second search of the same folders, and the peak (VmHWM). Several programs take
# turns on the same folders. Not a test: nothing is checked against a limit.
# Usage: long_list.sh ZINTARA [PAIRS] [ZINTARA...]   (1,000,000 pairs by default)
# LONG_LIST_FOLDERS=DIR keeps the folders in DIR/A and DIR/B and reuses them when they are there.
# shellcheck source=../tests/e2e/lib.sh
source "$(dirname "$0")/../tests/e2e/lib.sh"
# shellcheck source=app_cpu.sh
source "$(dirname "$0")/app_cpu.sh"
programs=("$1")
pairs=${2:-1000000}
programs+=("${@:3}")
e2e_init "$1" "${TMPDIR:-/tmp}/zintara-bench-artifacts"

kept=${LONG_LIST_FOLDERS:-$E2E_WORK}
folder_a="$kept/A"
folder_b="$kept/B"
if [[ ! -d "$folder_a" || "$(find "$folder_a" -mindepth 1 -printf . | wc -c)" != "$pairs" ]]; then
    rm -rf "$folder_a" "$folder_b"
    mkdir -p "$folder_a" "$folder_b"
    note "making two folders of $pairs empty files"
    (cd "$folder_a" && seq -f 'IMG_%07g.jpg' 1 "$pairs" | xargs touch)
    (cd "$folder_b" && seq -f 'IMG_%07g.jpg' 1 "$pairs" | xargs touch)
fi

export ZINTARA_WIDGET_LOG="$E2E_WORK/widgets.log"
# widget KIND TEXT [NTH]: the centre of the NTH (first by default) widget of that kind and text.
widget() {
    awk -F '\t' -v kind="$1" -v text="$2" -v nth="${3:-1}" '$1 == kind && $7 == text && ++n == nth {
        x = int(($2 + $4) / 2); y = int(($3 + $5) / 2) } END { if (x) print x, y }' \
        "$ZINTARA_WIDGET_LOG" 2>/dev/null
}
shows() { [[ -n "$(widget "$1" "$2")" ]]; }
shows_label_with() { grep -qF -- "$1" "$ZINTARA_WIDGET_LOG" 2>/dev/null; }
press() {
    local at
    at=$(widget "$1" "$2" "${3:-1}")
    [[ -n "$at" ]] || fail "no $1 '$2' in the window"
    # shellcheck disable=SC2086
    click $at
}
rss_anon_mb() { awk '/^RssAnon:/ { printf "%.1f", $2 / 1024 }' /proc/"$E2E_APP_PID"/status; }
peak_mb() { awk '/^VmHWM:/ { printf "%.1f", $2 / 1024 }' /proc/"$E2E_APP_PID"/status; }
plus() { awk -v a="$1" -v e="$2" 'BEGIN { printf "%+.1f", a - e }'; }
now() { date +%s.%N; }
since() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.1f", b - a }'; }
watcher=""
watch_start() {
    rm -f "$E2E_WORK/watching"
    /usr/bin/python3 "$(dirname "$0")/thread_watch.py" "$E2E_APP_PID" "$E2E_APP_PID" \
        "$E2E_WORK/watching" >"$E2E_WORK/watch.txt" &
    watcher=$!
    wait_for 10 test -e "$E2E_WORK/watching" || fail "the thread's watch did not start"
}
# "most in 32 ms / longest stretch / all" in ms of the window's thread since watch_start.
watch_end() {
    kill "$watcher" 2>/dev/null || true
    wait "$watcher" || true
    awk '{ printf "%s/%s/%s", $1, $2, $3 }' "$E2E_WORK/watch.txt"
}
away() { xdotool mousemove --window "$WID" "$((BIG_W - 40))" "$((BIG_H - 20))"; }
# Searches and waits for the list and for every verdict; sets list_s, judged_s and search_cpu.
search_and_judge() {
    local before started
    away
    settle
    watch_start
    before=$(cpu_ns)
    started=$(now)
    click "$FIND_X" "$FIND_Y"
    away
    for ((look = 0; look < 1200; look++)); do
        shows_label_with "$pairs matches" && break
        sleep 0.05
    done
    shows_label_with "$pairs matches" || fail "no list of $pairs matches"
    list_s=$(since "$started")
    wait_for 300 shows_label_with " $pairs identical" ||
        fail "not every pair judged identical: $(grep -F identical "$ZINTARA_WIDGET_LOG")"
    judged_s=$(since "$started")
    settle
    search_cpu=$(awk -v n="$(($(cpu_ns) - before))" 'BEGIN { printf "%.1f", n / 1e9 }')
    arrival=$(watch_end)
}

echo "pairs: $pairs; load $(cut -d' ' -f1-3 /proc/loadavg)"
echo "list, judged: s from the click; CPU: s, all threads, click to idle; window thread:"
echo "ms, most CPU within 32 ms / longest run without a break / all; RssAnon: MB above the empty window"
printf '%-40s %5s %6s %6s %16s %14s %14s %14s %8s %8s %7s\n' program list judged CPU \
    arrival "Page Down" removal "rules step" after again peak
for program in "${programs[@]}"; do
    ZINTARA=$program
    start_app
    enlarge_window
    sleep 2
    empty=$(rss_anon_mb)
    choose_folder "$OPEN_A_X" "$OPEN_A_Y" "$folder_a"
    choose_folder "$OPEN_B_X" "$OPEN_B_Y" "$folder_b"
    wait_for 5 find_button_shown || fail "no 'Find matching files' button"
    search_and_judge
    first="$list_s $judged_s $search_cpu $arrival"
    sleep 1
    after=$(rss_anon_mb)

    xdotool mousemove --window "$WID" 450 400
    settle
    watch_start
    for ((page = 0; page < 10; page++)); do
        xdotool key Next
        settle
    done
    pages=$(watch_end)

    settle
    watch_start
    # The third row's: the first may be cut by the list's top edge.
    press button "Remove from A" 3
    settle
    removal=$(watch_end)
    app_alive || fail "the program died"

    away
    settle
    watch_start
    press button "Remove copies from A…"
    away
    wait_for 30 shows button "Cancel" || fail "no question after 'Remove copies from A…'"
    settle
    rules=$(watch_end)
    press button "Cancel"
    away
    settle

    # The removal above took one pair away: the second search finds one fewer.
    pairs=$((pairs - 1))
    search_and_judge
    sleep 1
    again=$(rss_anon_mb)
    app_alive || fail "the program died on the second search"
    # shellcheck disable=SC2086  # the first search's four figures
    printf '%-40s %5s %6s %6s %16s %14s %14s %14s %8s %8s %7s\n' "$program" $first \
        "$pages" "$removal" "$rules" \
        "$(plus "$after" "$empty")" "$(plus "$again" "$empty")" "$(peak_mb)"
    echo "second search: list $list_s s, judged $judged_s s, $search_cpu s CPU, window thread $arrival"
    kill "$E2E_APP_PID"
    wait "$E2E_APP_PID" 2>/dev/null || true
    E2E_APP_PID=""
    pairs=$((pairs + 1))
    # The removed copy comes back for the next program.
    touch "$folder_a/$(cd "$folder_b" && comm -13 <(ls "$folder_a") <(ls) | head -n 1)"
done
