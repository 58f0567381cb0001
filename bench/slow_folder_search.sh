#!/usr/bin/env bash
# A search over two folders on a slow file system, as over a distant network share: each
# folder is shown through bench/slow_status_fs.c (FUSE), whose every status read takes DELAY_MS.
# Times one search (bench_matching given the two folders), with the kernel keeping no status,
# so every read of the search reaches the file system; like a share far away it answers several
# requests at once (up to 10, libfuse's default). Not a test: nothing is checked against a
# limit. Needs fuse3 and libfuse3-dev, and the right to mount with FUSE.
# Usage: slow_folder_search.sh BENCH_MATCHING [PAIRS] [DELAY_MS]   (10000 pairs, 5 ms by default)
set -euo pipefail
bench_matching=$1
pairs=${2:-10000}
delay_ms=${3:-5}
here=$(dirname "$0")
work=$(mktemp -d "${TMPDIR:-/tmp}/zintara-slow-folders.XXXXXX")
mounted=()
cleanup() {
    for mount_point in "${mounted[@]}"; do fusermount3 -u "$mount_point" 2>/dev/null || true; done
    wait
    rm -rf "$work"
}
trap cleanup EXIT

read -ra fuse_flags <<<"$(pkg-config --cflags --libs fuse3)"
cc -O2 -o "$work/slow_status_fs" "$here/slow_status_fs.c" "${fuse_flags[@]}"
for side in a b; do
    mkdir -p "$work/source-$side" "$work/slow-$side"
    (cd "$work/source-$side" && seq -f "IMG_%06g.jpg" 1 "$pairs" | xargs touch)
    "$work/slow_status_fs" "$work/source-$side" "$delay_ms" "$work/slow-$side" -f -o ro \
        2>"$work/fs-$side.log" &
    mounted+=("$work/slow-$side")
done
for side in a b; do
    for ((i = 0; i < 50; i++)); do
        mountpoint -q "$work/slow-$side" && break
        sleep 0.1
    done
    mountpoint -q "$work/slow-$side" || { echo "could not mount $work/slow-$side" >&2; exit 1; }
done

echo "$pairs pairs, every status read taking $delay_ms ms; load average $(cut -d ' ' -f 1-3 /proc/loadavg)"
"$bench_matching" "$work/slow-a" "$work/slow-b"
