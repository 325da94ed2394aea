#!/usr/bin/env bash
# Takes the documentation pictures of the main window under a virtual X
# server: every language in every skin, and the Windows flavour's status line
# and chooser button. Each picture is taken inside a network namespace of its
# own (the window makes the protocol client, which never reaches beyond it).
#
# Usage: scripts/mainwindow-screenshots.sh [linux build dir] [windows build dir] [out dir]
# Defaults: build/linux, build/windows, build/window-pictures. These are single
# windows in prepared states, for checking the look while working on it; the
# documentation's pictures come from scripts/client-screenshots.sh. Build the targets
# scanner_mainwindow_shots (both flavours) and scanner_mainwindow_pictures_shots
# (Linux) first. A flavour whose build is missing is
# skipped. Needs root for the namespace (unshare -n).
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
  "chinese 0 mainwindow-zh-blue"
  "chinese 1 mainwindow-zh-red-logo"
  "chinese 2 mainwindow-zh-red"
  "english 0 mainwindow-en-blue"
  "english 1 mainwindow-en-red-logo"
  "english 2 mainwindow-en-red"
  "russian 0 mainwindow-ru-blue"
  "russian 1 mainwindow-ru-red-logo"
  "russian 2 mainwindow-ru-red"
)
windows_shots=(
  "chinese 0 mainwindow-windows-zh-blue"
  "english 1 mainwindow-windows-en-red-logo"
  "russian 2 mainwindow-windows-ru-red"
)

# A result listed in the picture area, and a picture file opened from the
# disk (its name has an upper-case suffix).
pictures_shots=(
  "english 0 mainwindow-pictures-en-blue"
  "english 0 mainwindow-local-picture-en-blue local"
)

shoot() {
  local program="$1" language="$2" skin="$3" name="$4" mode="${5:-}"
  unshare -n bash -c "ip link set lo up; '$root/scripts/with-xserver.sh' --screen 1920x1080 \
    '$program' '$language' '$skin' '$out/$name.png' $mode >/dev/null 2>&1"
  echo "$out/$name.png"
}

# shellcheck source=scripts/screenshot-sets.sh
. "$root/scripts/screenshot-sets.sh"

run_set "$linux_build/tests/scanner/scanner_mainwindow_shots" "${linux_shots[@]}"
run_set "$windows_build/tests/scanner/scanner_mainwindow_shots" "${windows_shots[@]}"
run_set "$linux_build/tests/scanner/scanner_mainwindow_pictures_shots" "${pictures_shots[@]}"
