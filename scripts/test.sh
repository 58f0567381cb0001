#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test, with warnings as errors:
#   1. unit and UI tests under AddressSanitizer and UndefinedBehaviorSanitizer, and the work
#      room's, the panel's (its search runs on the room) and the preview's tests once more under
#      ThreadSanitizer;
#   2. every target built in Release (the optimiser finds warnings the sanitizer build does not),
#      then end-to-end tests of the real program under Xvfb, as a Wayland client of weston, and
#      as an installed Debian package (lintian, hardening; installs and removes it: needs root or
#      sudo; artifacts in artifacts/);
#   3. every fuzz target briefly over its seeds and known crashers (clang, libFuzzer).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh" all
jobs=$(nproc)

echo "== Unit and UI tests (ASan + UBSan)"
cmake -S "$root" -B "$root/build-sanitize" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DZINTARA_SANITIZE=ON -DZINTARA_BENCH=ON -DZINTARA_WERROR=ON >/dev/null
cmake --build "$root/build-sanitize" -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir "$root/build-sanitize" -LE e2e --output-on-failure -j "$jobs"

echo "== Background work and preview tests under ThreadSanitizer (jobs on the work room's workers)"
cmake -S "$root" -B "$root/build-tsan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZINTARA_BENCH=OFF \
      -DCMAKE_C_FLAGS=-fsanitize=thread -DCMAKE_CXX_FLAGS=-fsanitize=thread \
      -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread >/dev/null
cmake --build "$root/build-tsan" -j "$jobs" --target background_test app_ui_test preview_test compare_test accessibility_test review_test
TSAN_OPTIONS=halt_on_error=1 "$root/build-tsan/tests/background/background_test"
TSAN_OPTIONS=halt_on_error=1 "$root/build-tsan/tests/app/app_ui_test"
TSAN_OPTIONS=halt_on_error=1 "$root/build-tsan/tests/preview/preview_test"
TSAN_OPTIONS=halt_on_error=1 "$root/build-tsan/tests/compare/compare_test"
TSAN_OPTIONS=halt_on_error=1 "$root/build-tsan/tests/accessibility/accessibility_test"
TSAN_OPTIONS=halt_on_error=1 "$root/build-tsan/tests/review/review_test"

echo "== Release build of every target, then end-to-end tests of the real program"
cmake -S "$root" -B "$root/build-release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZINTARA_BENCH=ON \
      -DZINTARA_WERROR=ON >/dev/null
cmake --build "$root/build-release" -j "$jobs"
ctest --test-dir "$root/build-release" -L e2e --output-on-failure

echo "== Fuzz targets, briefly"
CC=clang CXX=clang++ cmake -S "$root" -B "$root/build-fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DZINTARA_FUZZ=ON -DZINTARA_SANITIZE=ON -DZINTARA_TESTS=OFF -DZINTARA_BENCH=OFF \
      -DZINTARA_WERROR=ON >/dev/null
cmake --build "$root/build-fuzz" -j "$jobs"
ctest --test-dir "$root/build-fuzz" --output-on-failure
