#!/usr/bin/env bash
# Takes the documentation pictures of the device search's windows under a
# virtual X server: the searching window and the device list (filled with
# sample devices) in every language and skin. The windows are built
# directly; nothing is searched and no network is used.
#
# Usage: scripts/discovery-screenshots.sh [linux build dir] [windows build dir] [out dir]
# Defaults: build/linux, build/windows, build/window-pictures. These are single
# windows in prepared states, for checking the look while working on it; the
# documentation's pictures come from scripts/client-screenshots.sh. Build the target
# scanner_discovery_shots in both first. A flavour whose build is missing is
# skipped.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
# shellcheck source=scripts/lib/usage.sh
. "$root/scripts/lib/usage.sh"
usage_args "$0" 3 "$@"
linux_build="${1:-$root/build/linux}"
windows_build="${2:-$root/build/windows}"
out="${3:-$root/build/window-pictures}"
mkdir -p "$out"

# window language skin name [style-sheet switch]
linux_shots=(
  "search chinese 0 search-zh-blue"
  "search chinese 1 search-zh-red-logo"
  "search english 2 search-en-red"
  "search russian 0 search-ru-blue"
  "list chinese 0 devicelist-zh-blue"
  "list chinese 1 devicelist-zh-red-logo"
  "list chinese 2 devicelist-zh-red"
  "list english 0 devicelist-en-blue"
  "list english 1 devicelist-en-red-logo"
  "list russian 0 devicelist-ru-blue"
  "list russian 2 devicelist-ru-red"
  "list chinese 0 devicelist-zh-plain no"
)
windows_shots=(
  "search english 1 search-windows-en-red-logo"
  "list chinese 1 devicelist-windows-zh-red-logo"
)

shoot() {
  local program="$1" window="$2" language="$3" skin="$4" name="$5" qss="${6:-yes}"
  "$root/scripts/with-xserver.sh" --screen 1920x1080 \
    "$program" "$window" "$language" "$skin" "$out/$name.png" "$qss" >/dev/null 2>&1
  echo "$out/$name.png"
}

# shellcheck source=scripts/screenshot-sets.sh
. "$root/scripts/screenshot-sets.sh"

run_set "$linux_build/tests/scanner/scanner_discovery_shots" "${linux_shots[@]}"
run_set "$windows_build/tests/scanner/scanner_discovery_shots" "${windows_shots[@]}"
