#!/usr/bin/env bash
# Runs the ctest suites of the given build folders (build/<name>) and prints one
# closing line over all of them. Meant to run inside a fresh network namespace
# (scripts/test.sh starts it): brings loopback up first.
# Usage: scripts/run-tests.sh <build name>...   (linux, windows, asan, tsan)
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=scripts/lib/usage.sh
. "$here/scripts/lib/usage.sh"
usage_args "$0" 4 "$@"
[ $# -ge 1 ] || usage_refuse "$0" "which builds?"
for build in "$@"; do
  case "$build" in
    linux | windows | asan | tsan) ;;
    *) usage_refuse "$0" "unknown build $(usage_quote "$build")" ;;
  esac
done
jobs=${KOZU_TEST_JOBS:-$(( $(nproc) * 2 ))}

ip link set lo up

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

passed=0
failed=0
for build in "$@"; do
  echo "== testing $build"
  out=$(mktemp)
  filter=()
  [ "$build" = tsan ] && filter=(-L tsan)
  ctest --test-dir "$here/build/$build" "${filter[@]}" -j "$jobs" --output-on-failure --timeout 600 2>&1 | tee "$out"
  # Why each skipped test was skipped: Google Test's reason follows its
  # "Skipped" line in the log of the run.
  log="$here/build/$build/Testing/Temporary/LastTest.log"
  if [ -f "$log" ]; then
    awk '/: Skipped$/ { why = 1; reason = ""; next }
         /^\[  SKIPPED \]/ { if (why) print "skipped " $4 ": " reason; why = 0; next }
         why { reason = reason (reason == "" ? "" : " ") $0 }' "$log"
  fi
  summary=$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$out" | tail -n 1)
  rm -f "$out"
  if [ -z "$summary" ]; then
    echo "no ctest summary for $build" >&2
    failed=$((failed + 1))
    continue
  fi
  total=$(sed -E 's/.*out of ([0-9]+).*/\1/' <<<"$summary")
  bad=$(sed -E 's/.*, ([0-9]+) tests? failed.*/\1/' <<<"$summary")
  passed=$((passed + total - bad))
  failed=$((failed + bad))
done

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
