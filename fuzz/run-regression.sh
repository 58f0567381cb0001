#!/usr/bin/env bash
# Runs one fuzz target briefly: first over its seed corpus and every known crasher, then fuzzing
# for a few seconds. New inputs go to a temporary folder, never into the repository.
# FUZZ_EXTRA_FLAGS holds further libFuzzer flags for the target (e.g. a malloc limit).
set -euo pipefail
target=$1 corpus=$2 seconds=${3:-10}
crashers="$(dirname "$0")/crashers/$(basename "$target")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [ -d "$crashers" ] && [ -n "$(ls -A "$crashers")" ]; then
    "$target" -runs=0 ${FUZZ_EXTRA_FLAGS:-} "$crashers"/*
fi
# Keep the whole log: on a crash the stack trace is what matters, not the last lines.
log="$work/fuzz.log"
if ! "$target" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 ${FUZZ_EXTRA_FLAGS:-} "$work" "$corpus" >"$log" 2>&1; then
    cat "$log"
    exit 1
fi
tail -3 "$log"
