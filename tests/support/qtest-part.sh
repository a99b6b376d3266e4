#!/usr/bin/env bash
# Runs part K of N of a Qt Test program, so that ctest can run a long suite's
# parts at once (quillet_add_test's PARTS):
#   qtest-part.sh PROGRAM K N
# The program lists its cases (-datatags: every test function, each data row
# on its own); they are dealt out in turn, so each case runs in exactly one
# part, a case added later included, and each part runs its own share in the
# program's order, initTestCase and cleanupTestCase around it.
set -euo pipefail
program=$1 part=$2 parts=$3

# Listing runs no test: LeakSanitizer's check at its exit is left out.
listing=$(ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" "$program" -datatags)
cases=()
while IFS= read -r row; do
  [ -n "$row" ] || continue
  rest=${row#* }           # "function" or "function tag with spaces"
  function=${rest%% *}
  if [ "$rest" = "$function" ]; then
    cases+=("$function")
  else
    tag=${rest#* }
    case "$tag" in
      *" __global__ "*)
        echo "qtest-part.sh: $program has global data rows, which this does not deal out" >&2
        exit 2 ;;
    esac
    cases+=("$function:$tag")
  fi
done <<<"$listing"
if [ "${#cases[@]}" -eq 0 ]; then
  echo "qtest-part.sh: $program listed no test function" >&2
  exit 2
fi

mine=()
for i in "${!cases[@]}"; do
  if [ $((i % parts + 1)) -eq "$part" ]; then
    mine+=("${cases[i]}")
  fi
done
if [ "${#mine[@]}" -eq 0 ]; then
  echo "qtest-part.sh: part $part of $parts has no case (${#cases[@]} in all)"
  exit 0
fi
echo "qtest-part.sh: part $part of $parts, ${#mine[@]} of ${#cases[@]} cases"
exec "$program" "${mine[@]}"
