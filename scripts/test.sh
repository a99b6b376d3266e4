#!/usr/bin/env bash
# Builds Quillet and runs every test headless. Installs what it needs first.
#   scripts/test.sh            release build + tests, then ASan+UBSan and TSan runs
#   QUILLET_QUICK=1 scripts/test.sh   release build + tests only
# The full run ends with every fuzz target for a few seconds on its seed
# corpus (clang, ASan+UBSan), so a parser that crashes on a seed fails here.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)

run_suite() { # name, cmake options...
  local dir="build/$1"; shift
  echo "== $dir"
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  cmake --build "$dir" -j"$jobs"
  ctest --test-dir "$dir" --output-on-failure -j"$jobs"
}

run_suite release
# What installing gives a user: desktop entry, metadata, install rules, .deb.
if command -v cpack >/dev/null && command -v dpkg-deb >/dev/null; then
  echo "== package"
  scripts/check-package.sh build/release
fi
if [ -z "${QUILLET_QUICK:-}" ]; then
  run_suite asan -DQUILLET_ASAN=ON -DQUILLET_BUILD_BENCH=OFF
  run_suite tsan -DQUILLET_TSAN=ON -DQUILLET_BUILD_BENCH=OFF
  echo "== fuzz targets, 10 s each"
  scripts/fuzz.sh 10 all
fi
