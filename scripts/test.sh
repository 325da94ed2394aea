#!/usr/bin/env bash
# Checks the sources (formatting, shell scripts), builds both flavours,
# the sanitizer builds and the fuzzer with every warning an error, then runs
# every test inside a network namespace of its own (only loopback, nothing
# leaves the machine). Fails on the first step that fails.
# Usage: scripts/test.sh (no arguments)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=scripts/lib/usage.sh
. "$here/scripts/lib/usage.sh"
usage_args "$0" 0 "$@"
cd "$here"

bash scripts/install-deps.sh
# The free disk space at the start, so that a build that runs out of room says so.
df -h "$here" | tail -n 1
bash scripts/check-sources.sh
export KOZU_WERROR=ON
for build in linux windows asan; do
  echo "== building $build"
  bash scripts/configure.sh "$build"
done

if [ "$(id -u)" -eq 0 ]; then
  ns=(unshare -n)
else
  ns=(unshare -r -n)
fi
# ThreadSanitizer: only the tests made for it (label tsan).
echo "== building tsan"
KOZU_TARGETS="scanner_store_hammer_test" bash scripts/configure.sh tsan

echo "== fuzzing the reply reader"
bash scripts/fuzz.sh "${KOZU_FUZZ_SECONDS:-60}"

"${ns[@]}" bash "$here/scripts/run-tests.sh" linux windows asan tsan
