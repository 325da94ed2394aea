#!/usr/bin/env bash
# Takes the documentation pictures of the about box under a virtual X server:
# every language in every skin in the Linux flavour, and a few in the Windows
# flavour.
#
# Usage: scripts/about-screenshots.sh [linux build dir] [windows build dir] [out dir]
# Defaults: build/linux, build/windows, build/window-pictures. These are single
# windows in prepared states, for checking the look while working on it; the
# documentation's pictures come from scripts/client-screenshots.sh. Build the target
# scanner_about_shots in both first. A flavour whose build is missing is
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

# language skin name
linux_shots=(
  "chinese 0 about-zh-blue"
  "chinese 1 about-zh-red-logo"
  "chinese 2 about-zh-red"
  "english 0 about-en-blue"
  "english 1 about-en-red-logo"
  "english 2 about-en-red"
  "russian 0 about-ru-blue"
  "russian 1 about-ru-red-logo"
  "russian 2 about-ru-red"
)
windows_shots=(
  "chinese 1 about-windows-zh-red-logo"
  "english 0 about-windows-en-blue"
  "russian 2 about-windows-ru-red"
)

shoot() {
  local program="$1" language="$2" skin="$3" name="$4"
  "$root/scripts/with-xserver.sh" --screen 1920x1080 \
    "$program" "$language" "$skin" "$out/$name.png" >/dev/null 2>&1
  echo "$out/$name.png"
}

# shellcheck source=scripts/screenshot-sets.sh
. "$root/scripts/screenshot-sets.sh"

run_set "$linux_build/tests/scanner/scanner_about_shots" "${linux_shots[@]}"
run_set "$windows_build/tests/scanner/scanner_about_shots" "${windows_shots[@]}"
