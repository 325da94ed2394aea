#!/usr/bin/env bash
# Takes the documentation pictures of the scan self-test's verdicts (OK and
# NG over the main window) under a virtual X server with a window manager, so
# that the result window shows its frame and title. Each picture is taken
# inside a network namespace of its own (the window makes the protocol
# client, which never reaches beyond it).
#
# Usage: scripts/scantest-screenshots.sh [linux build dir] [windows build dir] [out dir]
# Defaults: build/linux, build/windows, build/window-pictures. These are single
# windows in prepared states, for checking the look while working on it; the
# documentation's pictures come from scripts/client-screenshots.sh. Build the target
# scanner_scantest_shots first. A flavour whose build is missing is skipped.
# Needs root for the namespace (unshare -n) and openbox.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
# shellcheck source=scripts/lib/usage.sh
. "$root/scripts/lib/usage.sh"
usage_args "$0" 3 "$@"
linux_build="${1:-$root/build/linux}"
windows_build="${2:-$root/build/windows}"
out="${3:-$root/build/window-pictures}"
mkdir -p "$out"

# verdict name
linux_shots=(
  "ok scantest-zh-ok"
  "ng scantest-zh-ng"
)
windows_shots=(
  "ng scantest-windows-zh-ng"
)

shoot() {
  local program="$1" verdict="$2" name="$3"
  unshare -n bash -c "ip link set lo up; '$root/scripts/with-xserver.sh' --screen 1920x1080 \
    --openbox '$program' '$verdict' '$out/$name.png' >/dev/null 2>&1"
  echo "$out/$name.png"
}

# shellcheck source=scripts/screenshot-sets.sh
. "$root/scripts/screenshot-sets.sh"

run_set "$linux_build/tests/scanner/scanner_scantest_shots" "${linux_shots[@]}"
run_set "$windows_build/tests/scanner/scanner_scantest_shots" "${windows_shots[@]}"
