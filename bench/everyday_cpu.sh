#!/usr/bin/env bash
# What everyday actions cost the real program in CPU, in a private X server: a list of PAIRS
# pairs (by default 50,000), of which 2,000 have hostile names (right-to-left and mixed
# scripts, direction overrides, stacked marks, emoji sequences, controls, bytes that are not
# UTF-8, names of 200 bytes), the first four pairs pictures of 1600 x 1200 whose copies differ.
# Once the list is judged and the program idle, it measures the CPU (all threads, until the
# program is idle again) of:
#   - resting the pointer on each picture pair's name until both pictures are shown and the
#     program idles,
#   - a removal: Return on the focused "Remove from A", 10 times from the top (each moves the
#     focus on to the next pair),
#   - Page Down, pressed 30 times from there (the hostile names come first).
# Prints the median and the worst of each. Not a test: nothing is checked against a limit.
# Usage: everyday_cpu.sh ZINTARA [PAIRS] [ZINTARA...]   (several programs take turns)
# shellcheck source=../tests/e2e/lib.sh
source "$(dirname "$0")/../tests/e2e/lib.sh"
# shellcheck source=app_cpu.sh
source "$(dirname "$0")/app_cpu.sh"
programs=("$1")
pairs=${2:-50000}
programs+=("${@:3}")
e2e_init "$1" "${TMPDIR:-/tmp}/zintara-bench-artifacts"

# Made once; each program gets a fresh copy, since the removals take files away.
kept_a="$E2E_WORK/kept/A"
kept_b="$E2E_WORK/kept/B"
folder_a="$E2E_WORK/A"
folder_b="$E2E_WORK/B"
mkdir -p "$kept_a" "$kept_b"
note "making $pairs pairs, 2,000 of them with hostile names, 4 of them pictures"
python3 - "$kept_a" "$kept_b" "$pairs" <<'EOF'
import os, random, sys
a, b, pairs = sys.argv[1], sys.argv[2], int(sys.argv[3])
rng = random.Random(20261217)
pieces = ["\u0627\u0644\u0639\u0631\u0628\u064a\u0629", "\u05e2\u05d1\u05e8\u05d9\u05ea",
          "\u202e", "\u202d", "\u2066", "\u200f", "\u200d", "e\u0301\u0302\u0303\u0304",
          "\U0001F468\u200d\U0001F469\u200d\U0001F467", "\U0001F3F3\ufe0f\u200d\U0001F308",
          "\u4e2d\u6587", "\u0939\u093f\u0928\u094d\u0926\u0940", "\u0e44\u0e17\u0e22",
          "\ue000", "\U000F0000", "\u00ad", "\ufeff", "\x01", "\x1b[31m", "\t", "\n", "plain",
          "\U00020000\U00020001", "\u1100\u1161\u11a8", "\ufffd"]
names = set()
while len(names) < 2000:
    name = "h" + "".join(rng.choice(pieces) for _ in range(rng.randint(2, 9)))
    raw = name.encode("utf-8")
    if rng.random() < 0.2:
        raw += bytes([0xff, 0xfe, 0xc0, 0x80][: rng.randint(1, 4)])  # not UTF-8
    if rng.random() < 0.05:
        raw = (raw * 40)[:200]
    raw = raw.replace(b"/", b"_")
    names.add(raw)
for i in range(pairs - 2000 - 4):
    names.add(b"row_%06d.txt" % i)
for folder in (a, b):
    fd = os.open(folder, os.O_RDONLY)
    for raw in names:
        os.close(os.open(raw, os.O_WRONLY | os.O_CREAT, 0o644, dir_fd=fd))
    os.close(fd)
EOF
for i in 1 2 3 4; do
    make_picture "$kept_a/0pic_$i.jpg" -size 1600x1200 "gradient:rgb($((i * 40)),40,90)-rgb(10,200,200)"
    make_picture "$kept_b/0pic_$i.jpg" -size 1600x1200 "gradient:rgb(200,$((i * 40)),10)-rgb(90,90,40)"
done

# CPU in ms from now until the program is idle again.
cpu_until_idle() {
    local before
    before=$(cpu_ns)
    "$@"
    settle
    echo $((($(cpu_ns) - before) / 1000000))
}
# "median worst" of the numbers on standard input.
median_worst() { sort -n | awk '{ v[NR] = $1 } END { printf "%d %d", v[int((NR + 1) / 2)], v[NR] }'; }
away() { xdotool mousemove --window "$WID" "$((BIG_W - 40))" "$((BIG_H - 20))"; }
rest_on_row() { xdotool mousemove --window "$WID" "$FIRST_NAME_X" "$((FIRST_NAME_Y + 58 * $1))"; sleep 1; }

echo "pairs: $pairs; CPU in ms, median and worst"
printf '%-44s %14s %14s %14s\n' program "hover" "Page Down" "removal"
for program in "${programs[@]}"; do
    ZINTARA=$program
    rm -rf "$folder_a" "$folder_b"
    cp -a "$kept_a" "$folder_a"
    cp -a "$kept_b" "$folder_b"
    start_app
    choose_both_and_search "$folder_a" "$folder_b"
    enlarge_window
    away
    sleep 2
    settle

    hovers=()
    for row in 0 1 2 3; do
        hovers+=("$(cpu_until_idle rest_on_row "$row")")
        away
        settle
    done

    # The two verdict groups' check boxes ("identical", "different"), then the first pair's
    # "Remove from A" takes the focus; each removal moves it on to the next pair.
    for ((i = 0; i < 3; i++)); do xdotool key --window "$WID" Tab; done
    settle
    removals=()
    for ((i = 0; i < 10; i++)); do
        removals+=("$(cpu_until_idle xdotool key --window "$WID" Return)")
    done
    # Builds without the verdicts' check boxes focus a "Remove from B" with the third Tab.
    left=$(find "$folder_a" "$folder_b" -mindepth 1 -printf . | wc -c)  # names may hold line feeds
    [[ $left == $((2 * pairs - 10)) ]] || fail "$left files left, not $((2 * pairs - 10))"
    pages=()
    for ((i = 0; i < 30; i++)); do
        pages+=("$(cpu_until_idle xdotool key --window "$WID" Next)")
    done
    app_alive || fail "the program died"
    printf '%-44s %14s %14s %14s\n' "$program" \
        "$(printf '%s\n' "${hovers[@]}" | median_worst)" \
        "$(printf '%s\n' "${pages[@]}" | median_worst)" \
        "$(printf '%s\n' "${removals[@]}" | median_worst)"
    kill "$E2E_APP_PID"
    wait "$E2E_APP_PID" 2>/dev/null || true
    E2E_APP_PID=""
done
