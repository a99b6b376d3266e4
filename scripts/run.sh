#!/usr/bin/env bash
# Builds Quillet and starts it. Installs what it needs first.
#   scripts/run.sh               a USB serial adapter present: the window lists it;
#                                none: the built-in simulator is started and its
#                                port is selected in the window
#   scripts/run.sh /dev/ttyUSB0  this port, preselected (a real module)
#   scripts/run.sh --sim         the simulator, even with adapters present
#   scripts/run.sh --model a7670 the simulator playing that model (sim900, sim800l,
#                                a7670, sim7600); with --sim or alone
set -euo pipefail
cd "$(dirname "$0")/.."

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "quillet: no display found; run it in a desktop session, or headless as: xvfb-run -a scripts/run.sh" >&2
  exit 2
fi

scripts/install-deps.sh

dir=build/release
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$dir" -j"$(nproc)" --target quillet quillet-sim

model=sim900
args=()
while [ $# -gt 0 ]; do
  case "$1" in
    --model) model="${2:?--model needs sim900, sim800l, a7670 or sim7600}"; shift 2 ;;
    --model=*) model="${1#--model=}"; shift ;;
    *) args+=("$1"); shift ;;
  esac
done
port="${args[0]:-}"
use_sim=0
if [ "$model" != sim900 ] && [ -z "$port" ]; then
  use_sim=1
fi
if [ "$port" = "--sim" ]; then
  port=""; use_sim=1
elif [ -z "$port" ] && ! compgen -G "/dev/ttyUSB*" >/dev/null && ! compgen -G "/dev/ttyACM*" >/dev/null; then
  use_sim=1
fi

if [ "$use_sim" = 1 ]; then
  fifo=$(mktemp -u)
  mkfifo "$fifo"
  "$dir/sim/quillet-sim" --no-stdin --echo-port 7007 --inbox-demo --model "$model" >"$fifo" &
  sim_pid=$!
  trap 'kill $sim_pid 2>/dev/null; rm -f "$fifo"' EXIT
  exec 3<"$fifo"
  read -r port <&3
  echo "Simulator serving on $port (what it receives is printed below)."
  cat <&3 &
fi

"$dir/src/quillet" ${port:+"$port"}
