#!/usr/bin/env bash
# Builds Quillet and runs every test headless. Installs what it needs first.
#   scripts/test.sh            release build + tests, then ASan+UBSan (every test)
#                              and TSan (the tests that start threads) runs
#   QUILLET_QUICK=1 scripts/test.sh   release build + tests only
# The full run ends with every fuzz target for a few seconds on its seed
# corpus (clang, ASan+UBSan), so a parser that crashes on a seed fails here.
# Each sanitizer build runs while the pass before it runs its tests (they
# mostly wait): ASan's beside the release tests, TSan's and the fuzz targets'
# beside the ASan tests. The fuzz targets run as many at once as there are
# cores, each for its full time on a core of its own.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)
# The tests mostly wait (the module's settle times, line rates): a release run
# uses a tenth of its wall time on the CPU, so more of them run at once than
# there are cores; the longest suites run in parts (quillet_add_test's PARTS).
# ctest starts the longest first where it knows their times (the sanitizer
# passes get the release pass's; a COST property would override them).
test_jobs=$((jobs * 4))
# The ThreadSanitizer pass runs alone (no build beside it) and its tests, though
# slower, still use about a fifth of their time on the CPU: more at once.
tsan_jobs=$((jobs * 6))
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

# A build that runs while the previous pass's tests run: those mostly wait,
# so the compiler gets the cores they leave idle. It runs at a lower
# priority, so that a test's turn on the CPU comes when it needs one, and
# its output goes to a log that is shown when it fails.
bg_pid=""
bg_log=""
bg_name=""
bg_start() { # name, log, command...
  bg_name=$1 bg_log=$2; shift 2
  mkdir -p "$(dirname "$bg_log")"
  # Its own process group, so that a failure here can stop all of it.
  setsid nice -n 10 "$@" >"$bg_log" 2>&1 &
  bg_pid=$!
}
bg_wait() {
  [ -n "$bg_pid" ] || return 0
  local pid=$bg_pid
  bg_pid=""
  if wait "$pid"; then
    echo "== $bg_name: built (beside the tests before; log $bg_log)"
  else
    cat "$bg_log"
    echo "== $bg_name: the build failed" >&2
    return 1
  fi
}
# A failure anywhere stops the build behind it too.
trap '[ -z "$bg_pid" ] || kill -- "-$bg_pid" 2>/dev/null || true' EXIT

# The fuzz targets, each for its time on its seed corpus, as many at once as
# there are cores (one core each, as a run alone has it). Each run's output
# is shown in order once its group is done.
fuzz_all() { # seconds
  local seconds=$1 t logs=build-fuzz/runs failed=0
  local targets
  mapfile -t targets < <(QUILLET_FUZZ_BUILT=1 scripts/fuzz.sh list)
  mkdir -p "$logs"
  local i=0
  while [ "$i" -lt "${#targets[@]}" ]; do
    local group=("${targets[@]:i:jobs}") pids=()
    for t in "${group[@]}"; do
      QUILLET_FUZZ_BUILT=1 scripts/fuzz.sh "$seconds" "$t" >"$logs/$t.log" 2>&1 &
      pids+=($!)
    done
    local k
    for k in "${!group[@]}"; do
      echo "== fuzz_${group[k]} ($seconds s)"
      if ! wait "${pids[k]}"; then
        failed=1
        cat "$logs/${group[k]}.log"
        echo "== fuzz_${group[k]}: failed"
      else
        tail -n 3 "$logs/${group[k]}.log"
      fi
    done
    i=$((i + jobs))
  done
  [ "$failed" -eq 0 ]
}

# The sanitizer passes: line tables only (-g1), enough for the reports'
# stack traces. ThreadSanitizer at -O1, its usual level. ASan+UBSan at -Og:
# it still optimises (so UBSan's object-size check keeps working), yet its
# build takes about two thirds of -O1's, where the instrumented sources cost
# twice a release build's; the tests mostly wait, so they hardly run slower.
sanitizer_flags=(-DQUILLET_BUILD_BENCH=OFF)
asan_flags=(-DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-Og -g1 -DNDEBUG")
tsan_flags=(-DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG")

configure build/release
echo "== build/release"
cmake --build build/release -j"$jobs"
mark "release build"
if [ -z "${QUILLET_QUICK:-}" ]; then
  configure build/asan -DQUILLET_ASAN=ON "${asan_flags[@]}" "${sanitizer_flags[@]}"
  bg_start "build/asan" build/asan/build.log cmake --build build/asan -j"$jobs"
fi
ctest --test-dir build/release --output-on-failure -j"$test_jobs"
mark "release tests"
# What installing gives a user: desktop entry, metadata, install rules, .deb.
if command -v cpack >/dev/null && command -v dpkg-deb >/dev/null; then
  echo "== package"
  scripts/check-package.sh build/release
  mark package
fi
if [ -z "${QUILLET_QUICK:-}" ]; then
  bg_wait
  mark "asan build (rest)"

  # ThreadSanitizer finds nothing where only one thread runs: the tests that
  # start threads (label "threads": open ports, the simulator host, playing
  # pictures, quillet-sim processes), and what they need. Its build, and then
  # the fuzz targets', run beside the ASan pass's tests.
  configure build/tsan -DQUILLET_TSAN=ON "${tsan_flags[@]}" "${sanitizer_flags[@]}"
  scripts/install-deps.sh --fuzz
  bg_start "build/tsan and the fuzz targets" build/tsan/build.log \
    bash -c 'cmake --build build/tsan -j"$1" --target quillet_threaded_tests && scripts/fuzz.sh build' _ "$jobs"

  echo "== build/asan: every test under AddressSanitizer and UndefinedBehaviorSanitizer"
  seed_costs build/asan
  sanitizer_ctest build/asan -j"$test_jobs"
  mark "asan tests"

  bg_wait
  mark "tsan and fuzz build (rest)"
  echo "== build/tsan: the tests that start threads, under ThreadSanitizer"
  seed_costs build/tsan
  sanitizer_ctest build/tsan -j"$tsan_jobs" -L threads
  mark "tsan tests"

  echo "== fuzz targets, 10 s each, $jobs at once"
  fuzz_all 10
  mark fuzz
fi
