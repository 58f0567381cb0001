#!/usr/bin/env bash
# Installs what building and running need, builds the program and starts it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh" build
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZINTARA_TESTS=OFF \
      -DZINTARA_BENCH=OFF >/dev/null
cmake --build "$root/build" --target zintara
exec "$root/build/src/main/zintara"
