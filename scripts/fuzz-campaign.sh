#!/usr/bin/env bash
# A longer fuzzing campaign: every fuzz target for SECONDS (default 600), PARALLEL at a time
# (default 2). Logs and anything found go to artifacts/fuzz/<target>/; the executions per target
# are printed at the end. A crash there belongs in fuzz/crashers/<target>/ once fixed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-600}
parallel=${2:-2}
bash "$root/scripts/install-deps.sh" build fuzz
build="$root/build-fuzz"
out="$root/artifacts/fuzz"

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DZINTARA_FUZZ=ON -DZINTARA_SANITIZE=ON -DZINTARA_TESTS=OFF -DZINTARA_BENCH=OFF >/dev/null
cmake --build "$build" --target $(cd "$root/fuzz/corpus" && ls) >/dev/null

run_target() {
    local name=$1 dir="$out/$1"
    rm -rf "$dir" && mkdir -p "$dir/corpus" "$dir/found"
    "$build/fuzz/$name" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
        -print_final_stats=1 -artifact_prefix="$dir/found/" \
        "$dir/corpus" "$root/fuzz/corpus/$name" >"$dir/log.txt" 2>&1 || true
    local runs
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$dir/log.txt" | grep -o '[0-9]*$' || echo "?")
    local found
    found=$(ls "$dir/found" | wc -l)
    echo "$name: $runs executions in ${seconds}s, $found crash/leak/timeout files" | tee "$dir/summary.txt"
}

for target in $(cd "$root/fuzz/corpus" && ls); do
    while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do wait -n; done
    run_target "$target" &
done
wait
echo "== Summary"
cat "$out"/*/summary.txt
