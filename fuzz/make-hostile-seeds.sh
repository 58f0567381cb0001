#!/usr/bin/env bash
# Writes the seed corpus of fuzz_hostile: the small valid seeds of fuzz_load, and the hostile
# files of tests/fixtures/hostile with their format byte appended (the index in
# image_decoders/file_type.h's Format). The outputs are committed.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
out="$here/corpus/fuzz_hostile"
# Valid pictures of 23170 x 23170 pixels decode in about a second in a release build, beyond the
# fuzz timeout under the sanitizers; the fixture table and bench_hostile keep covering them.
skip="tiff-bilevel-g4-23170.tif png-grey1-flat-23170.png png-grey8-flat-23170.png"
mkdir -p "$out"
cp "$here"/corpus/fuzz_load/* "$out"/

declare -A index=([png]=0 [jpg]=1 [gif]=2 [webp]=3 [pgm]=4 [tif]=5 [tga]=6 [dds]=7 [bmp]=8
                  [ico]=9 [hdr]=10 [exr]=11 [ff]=12)
for file in "$here"/../tests/fixtures/hostile/*; do
    name=$(basename "$file")
    ext=${name##*.}
    [[ " $skip " == *" $name "* ]] && continue
    cat "$file" > "$out/hostile-$name"
    printf "\\x$(printf %02x "${index[$ext]}")" >> "$out/hostile-$name"
done
ls "$out" | wc -l
