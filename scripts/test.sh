#!/usr/bin/env bash
# Builds Quillet and runs every test headless. Installs what it needs first.
#   scripts/test.sh            release build + tests, then ASan+UBSan (every test)
#                              and TSan (the tests that start threads) runs
#   QUILLET_QUICK=1 scripts/test.sh   release build + tests only
# The full run ends with every fuzz target for a few seconds on its seed
# corpus (clang, ASan+UBSan), so a parser that crashes on a seed fails here.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)
# The tests mostly wait (the module's settle times, line rates): a release run
# uses a tenth of its wall time on the CPU, so more of them run at once than
# there are cores. ctest starts the longest first where it knows their times.
test_jobs=$((jobs * 3))
seed_costs() { # build dir: the release pass's test times, if it has none
  local costs=Testing/Temporary/CTestCostData.txt
  if [ ! -f "$1/$costs" ] && [ -f "build/release/$costs" ]; then
    mkdir -p "$1/Testing/Temporary"
    cp "build/release/$costs" "$1/$costs"
  fi
}

# Each pass's wall time and the CPU time of its processes, for the log.
mark_at=$SECONDS
mark_cpu=0
mark() { # name of the pass that ended
  local cpu times_file
  # times in this shell (in $(...) it would count a subshell's children).
  times_file=$(mktemp)
  times >"$times_file"
  cpu=$(awk 'NR == 2 { for (i = 1; i <= 2; i++) { split($i, t, "m"); s += t[1] * 60 + t[2] } } END { printf "%d", s }' "$times_file")
  rm -f "$times_file"
  echo "== $1: $((SECONDS - mark_at)) s wall, $((cpu - mark_cpu)) s CPU"
  mark_at=$SECONDS
  mark_cpu=$cpu
}

# A fresh build directory gets Ninja when it is there (it schedules the many
# small targets better than make); an existing one keeps its generator.
configure() { # dir, cmake options...
  local dir=$1; shift
  local gen=()
  if [ ! -f "$dir/CMakeCache.txt" ] && command -v ninja >/dev/null; then
    gen=(-G Ninja)
  fi
  cmake -S . -B "$dir" "${gen[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
}

# A sanitizer pass's tests. LeakSanitizer's check at exit can crash on its own
# ("Tracer caught signal", "LeakSanitizer has encountered a fatal error") when
# a thread vanishes while it stops them all, after a test whose every check
# passed. A test that failed only so is run once more, and the log says so.
# Any other failure stands as it is: a failed check, a sanitizer's report, a
# crash or a timeout is never run again.
sanitizer_ctest() { # build dir, ctest options...
  local dir=$1; shift
  local temp=$dir/Testing/Temporary
  mkdir -p "$temp"
  if ctest --test-dir "$dir" --output-on-failure "$@" 2>&1 | tee "$temp/SanitizerPass.log"; then
    return 0
  fi
  [ -s "$temp/LastTestsFailed.log" ] || return 1
  local name again=() others=()
  while IFS=: read -r _ name; do
    if tracer_crash_only "$dir" "$name"; then
      again+=("$name")
    else
      others+=("$name")
    fi
  done <"$temp/LastTestsFailed.log"
  local failed=${#others[@]}
  if [ "$failed" -gt 0 ]; then
    echo "== not run again, failed otherwise: ${others[*]}"
  fi
  for name in "${again[@]}"; do
    echo "== $name: every check passed, then LeakSanitizer's check at exit crashed"
    echo "== (its tracer, not a finding of the test): running $name once more"
    if ctest --test-dir "$dir" --output-on-failure -R "^$name\$"; then
      echo "== $name passed when run again"
    else
      failed=$((failed + 1))
    fi
  done
  [ "$failed" -eq 0 ]
}

# Whether a test of the last run failed only by LeakSanitizer's tracer crash:
# it ended with an exit code (no timeout, no signal), its own summary says
# every check passed, the tracer crash is there, and nothing else went wrong.
tracer_crash_only() { # build dir, test name
  local dir=$1 name=$2 output
  grep -Eq "Test +#[0-9]+: $name \.* *\*\*\*Failed " "$dir/Testing/Temporary/SanitizerPass.log" ||
    return 1
  # The test's own output, as ctest logged it.
  output=$(awk -v t="$name" '
    on && /^<end of output>$/ { exit }
    on { print; next }
    /^[0-9]+\/[0-9]+ Test: / { s = $0; sub(/^[0-9]+\/[0-9]+ Test: /, "", s); on = (s == t) }
  ' "$dir/Testing/Temporary/LastTest.log")
  grep -Eq 'Tracer caught signal|LeakSanitizer has encountered a fatal error' <<<"$output" ||
    return 1
  grep -Eq '^Totals: [0-9]+ passed, 0 failed|^\[  PASSED  \]' <<<"$output" || return 1
  ! grep -Eq 'FAIL!|\[  FAILED  \]|: Failure|QFATAL|ERROR: (Address|Leak|Thread)Sanitizer|WARNING: ThreadSanitizer|runtime error|terminate called|Assertion' <<<"$output"
}

configure build/release
echo "== build/release"
cmake --build build/release -j"$jobs"
ctest --test-dir build/release --output-on-failure -j"$test_jobs"
mark release
# What installing gives a user: desktop entry, metadata, install rules, .deb.
if command -v cpack >/dev/null && command -v dpkg-deb >/dev/null; then
  echo "== package"
  scripts/check-package.sh build/release
  mark package
fi
if [ -z "${QUILLET_QUICK:-}" ]; then
  # The sanitizer passes: -O1 (the usual for ASan, and quicker to build than
  # -O2) and line tables only (-g1), enough for the reports' stack traces.
  sanitizer_flags=(-DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DQUILLET_BUILD_BENCH=OFF)

  echo "== build/asan: every test under AddressSanitizer and UndefinedBehaviorSanitizer"
  configure build/asan -DQUILLET_ASAN=ON "${sanitizer_flags[@]}"
  cmake --build build/asan -j"$jobs"
  seed_costs build/asan
  sanitizer_ctest build/asan -j"$test_jobs"
  mark asan

  # ThreadSanitizer finds nothing where only one thread runs: the tests that
  # start threads (label "threads": open ports, the simulator host, playing
  # pictures, quillet-sim processes), and what they need.
  echo "== build/tsan: the tests that start threads, under ThreadSanitizer"
  configure build/tsan -DQUILLET_TSAN=ON "${sanitizer_flags[@]}"
  cmake --build build/tsan -j"$jobs" --target quillet_threaded_tests
  seed_costs build/tsan
  sanitizer_ctest build/tsan -j"$test_jobs" -L threads
  mark tsan

  echo "== fuzz targets, 10 s each"
  scripts/fuzz.sh 10 all
  mark fuzz
fi
