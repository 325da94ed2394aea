#!/usr/bin/env bash
# Configures and builds one flavour of the suite.
# Usage: scripts/configure.sh linux|windows|asan|tsan [build-type]
# Build folders: build/linux, build/windows, build/asan (the library and the
# other widget-free targets with AddressSanitizer and UBSan, Linux flavour),
# build/tsan (the same targets with ThreadSanitizer).
# The default build type is Release at -O2 without debug information: with
# full debug information every statically linked test program weighs about
# 100 MB and one flavour's tree more than 5 GB, which a small CI disk does not
# hold. Pass RelWithDebInfo as the second argument for a debugging build. The
# sanitizer builds keep line tables (-g1) so their reports name files and lines.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=scripts/lib/usage.sh
. "$here/scripts/lib/usage.sh"
usage_args "$0" 2 "$@"
[ $# -ge 1 ] || usage_refuse "$0" "which build: linux, windows, asan or tsan?"
which=$1
type=${2:-Release}
case "$type" in
  Release | RelWithDebInfo | Debug | MinSizeRel) ;;
  *) usage_refuse "$0" "unknown build type $(usage_quote "$type")" ;;
esac
jobs=${KOZU_JOBS:-$(nproc)}
# Let ccache hit across clones in other folders (CI builds a fresh clone).
export CCACHE_BASEDIR="$here"
export CCACHE_NOHASHDIR=1

case "$which" in
  linux)   args=(-DKOZU_FLAVOUR=LINUX) ;;
  windows) args=(-DKOZU_FLAVOUR=WINDOWS) ;;
  asan)    args=(-DKOZU_FLAVOUR=LINUX -DKOZU_SANITIZE=ON -DKOZU_BUILD_GUI=OFF -DKOZU_BUILD_BENCH=OFF)
           type=Debug ;;
  tsan)    args=(-DKOZU_FLAVOUR=LINUX -DKOZU_TSAN=ON -DKOZU_BUILD_GUI=OFF -DKOZU_BUILD_BENCH=OFF)
           type=Debug ;;
  *) usage_refuse "$0" "unknown build $(usage_quote "$which")" ;;
esac

case "$type" in
  Release) args+=(-DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG") ;;
  Debug)   args+=(-DCMAKE_C_FLAGS_DEBUG="-g1" -DCMAKE_CXX_FLAGS_DEBUG="-g1") ;;
esac

# KOZU_WERROR=ON turns every compiler warning into an error (scripts/test.sh).
args+=(-DCMAKE_COMPILE_WARNING_AS_ERROR="${KOZU_WERROR:-OFF}")

cmake -S "$here" -B "$here/build/$which" -G Ninja -DCMAKE_BUILD_TYPE="$type" "${args[@]}" >/dev/null
# KOZU_TARGETS limits the build to some targets (space-separated).
targets=()
for t in ${KOZU_TARGETS:-}; do targets+=(--target "$t"); done
cmake --build "$here/build/$which" -j "$jobs" "${targets[@]}"
