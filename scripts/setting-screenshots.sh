#!/usr/bin/env bash
# Takes the documentation pictures of the settings dialog under a virtual X
# server: every language and skin on the scan page, the other pages in a few
# combinations, and the Windows flavour's extra controls.
#
# Usage: scripts/setting-screenshots.sh [linux build dir] [windows build dir] [out dir]
# Defaults: build/linux, build/windows, build/window-pictures. These are single
# windows in prepared states, for checking the look while working on it; the
# documentation's pictures come from scripts/client-screenshots.sh. Build the target
# scanner_setting_shots in both first. A flavour whose build is missing is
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

# language skin page name
linux_shots=(
  "chinese 0 0 setting-zh-blue-scan"
  "chinese 1 0 setting-zh-red-logo-scan"
  "chinese 2 0 setting-zh-red-scan"
  "english 0 0 setting-en-blue-scan"
  "english 1 0 setting-en-red-logo-scan"
  "english 2 0 setting-en-red-scan"
  "russian 0 0 setting-ru-blue-scan"
  "russian 1 0 setting-ru-red-logo-scan"
  "russian 2 0 setting-ru-red-scan"
  "chinese 0 1 setting-zh-blue-system"
  "english 1 1 setting-en-red-logo-system"
  "russian 2 1 setting-ru-red-system"
  "chinese 1 2 setting-zh-red-logo-preview"
  "chinese 0 3 setting-zh-blue-test"
)
windows_shots=(
  "chinese 0 0 setting-windows-zh-blue-scan"
  "english 1 1 setting-windows-en-red-logo-system"
)

shoot() {
  local program="$1" language="$2" skin="$3" page="$4" name="$5"
  "$root/scripts/with-xserver.sh" --screen 1920x1080 \
    "$program" "$language" "$skin" "$page" "$out/$name.png" >/dev/null 2>&1
  echo "$out/$name.png"
}

# shellcheck source=scripts/screenshot-sets.sh
. "$root/scripts/screenshot-sets.sh"

run_set "$linux_build/tests/scanner/scanner_setting_shots" "${linux_shots[@]}"
run_set "$windows_build/tests/scanner/scanner_setting_shots" "${windows_shots[@]}"
