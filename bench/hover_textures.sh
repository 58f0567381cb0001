#!/usr/bin/env bash
# How many GL textures the real program makes while the pointer rests on one name after
# another, in a private X server: five pairs of 2000 x 1500 PNG pictures, the pointer resting on
# the first three names in turn (the rows around each are prepared ahead meanwhile). The count
# comes from a small library preloaded into the program that counts glGenTextures calls (the
# font atlas's texture, made through the renderer's own loader, is not among them), with the
# CPU time all the program's threads used for each rest (the neighbours' pictures prepared
# ahead included). Not a test: nothing is checked against a limit.
# Usage: hover_textures.sh ZINTARA
# shellcheck source=../tests/e2e/lib.sh
source "$(dirname "$0")/../tests/e2e/lib.sh"
# shellcheck source=app_cpu.sh
source "$(dirname "$0")/app_cpu.sh"
e2e_init "$1" "${TMPDIR:-/tmp}/zintara-bench-artifacts"
command -v cc >/dev/null || fail "missing tool: cc"

cat >"$E2E_WORK/count.c" <<'SHIM'
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
static int made;
void glGenTextures(int n, unsigned* names) {
    static void (*real)(int, unsigned*);
    if (!real) real = (void (*)(int, unsigned*))dlsym(RTLD_NEXT, "glGenTextures");
    real(n, names);
    made += n;
    fprintf(stderr, "textures made: %d\n", made);
}
SHIM
cc -shared -fPIC -O1 -o "$E2E_WORK/count.so" "$E2E_WORK/count.c" -ldl || fail "cannot build the counter"

folder_a="$E2E_WORK/A"
folder_b="$E2E_WORK/B"
mkdir -p "$folder_a" "$folder_b"
for i in 1 2 3 4 5; do
    make_picture "$folder_a/p$i.png" -size 2000x1500 gradient:red-blue
    make_picture "$folder_b/p$i.png" -size 2000x1500 gradient:lime-black
done

LD_PRELOAD="$E2E_WORK/count.so" start_app
choose_both_and_search "$folder_a" "$folder_b"
enlarge_window
wait_for_pairs "$E2E_WORK/list.png" 5
settle
row_pitch=58  # two lines of a row at scale 1
made() { grep -c '^textures made' "$E2E_WORK/app.err" || true; }
echo "before any hover: $(made) textures"
for row in 0 1 2; do
    before=$(made)
    cpu_before=$(cpu_ns)
    xdotool mousemove --window "$WID" "$FIRST_NAME_X" "$((FIRST_NAME_Y + row * row_pitch))"
    sleep 3
    settle
    shot "$ARTIFACTS/hover-textures-row$row.png"
    echo "resting on row $((row + 1)): $(($(made) - before)) textures made, $((($(cpu_ns) - cpu_before) / 1000000)) ms CPU"
done
