#!/usr/bin/env bash
# Builds the reply fuzzer (frame reader, the receive roads and the result
# records) with clang,
# libFuzzer, AddressSanitizer and UBSan, writes its seed corpus and runs it for
# a bounded time. Exits non-zero when it finds anything.
# Usage: scripts/fuzz.sh [seconds]          (default 60)
# KOZU_FUZZ_BUILD names the build folder (default build/fuzz); KOZU_WERROR=ON
# turns compiler warnings into errors.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=scripts/lib/usage.sh
. "$here/scripts/lib/usage.sh"
usage_args "$0" 1 "$@"
seconds=${1:-60}
[[ $seconds =~ ^[1-9][0-9]*$ ]] || usage_refuse "$0" "the seconds must be a whole number above 0"
build="$here/${KOZU_FUZZ_BUILD:-build/fuzz}"
# Longest input tried: a reply frame with a JSON text of a few kilobytes.
max_len=16384

cmake -S "$here/tests/mfpcomm/fuzz" -B "$build" -G Ninja \
  -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_COMPILE_WARNING_AS_ERROR="${KOZU_WERROR:-OFF}" >/dev/null
cmake --build "$build"

seeds="$build/seeds"
corpus="$build/corpus"
artifacts="$build/artifacts"
rm -rf "$seeds" "$artifacts"
mkdir -p "$seeds" "$corpus" "$artifacts"
"$build/kozu_fuzz_seeds" "$seeds"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1:suppressions=$here/tests/mfpcomm/fuzz/ubsan.supp}
# New inputs go to the corpus folder (kept between runs); findings to artifacts.
"$build/kozu_fuzz_reply" -max_total_time="$seconds" -max_len="$max_len" -timeout=10 \
  -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$artifacts/" \
  "$corpus" "$seeds"
