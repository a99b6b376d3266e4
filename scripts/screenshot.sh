#!/usr/bin/env bash
# Writes docs/screenshot.png: the main window after "打开串口" and "初始化"
# against the simulator, rendered headless.
#   scripts/screenshot.sh [build-dir]     (default: build/release)
# The app's QUILLET_SCREENSHOT hook clicks open and init, waits for the
# identification and saves a grab of the window.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/release}"
if [ ! -x "$build/src/quillet" ] || [ ! -x "$build/sim/quillet-sim" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$build" -j2 --target quillet quillet-sim
fi
mkdir -p docs
out="$(pwd)/docs/screenshot.png"

simlog="$(mktemp)"
"$build/sim/quillet-sim" --no-stdin >"$simlog" 2>&1 &
simpid=$!
trap 'kill "$simpid" 2>/dev/null || true; rm -f "$simlog"' EXIT
# The simulator prints its pseudo-terminal's path as its first line.
for _ in $(seq 1 100); do
  port="$(head -n 1 "$simlog" 2>/dev/null || true)"
  [ -n "$port" ] && break
  sleep 0.1
done
if [ -z "${port:-}" ]; then
  echo "screenshot.sh: the simulator did not report its device" >&2
  exit 1
fi

app=("$build/src/quillet" "$port")
if command -v xvfb-run >/dev/null; then
  env -u QT_QPA_PLATFORM QUILLET_SCREENSHOT="$out" \
    xvfb-run -a -s "-screen 0 1280x800x24" "${app[@]}"
else
  QT_QPA_PLATFORM=offscreen QUILLET_SCREENSHOT="$out" "${app[@]}"
fi
echo "wrote $out"
