#!/usr/bin/env bash
# Takes the documentation picture of the tone-curve editor (its picture
# window and its curve window, under a real window manager on a virtual X
# server). The program then closes the editor with a click on its frame's
# close button and fails when the editing run does not end.
#
# Usage: scripts/tonecurve-screenshots.sh [build dir] [out dir]
# Defaults: build/linux (build/windows when that is missing),
# docs/screenshots. Build the target scanner_tonecurve_shots first. Needs
# Xvfb, openbox, xprop and xdotool, and root for the network namespace.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
# shellcheck source=scripts/lib/usage.sh
. "$root/scripts/lib/usage.sh"
usage_args "$0" 2 "$@"
build="${1:-$root/build/linux}"
out="${2:-$root/docs/screenshots}"
program="$build/tests/scanner/scanner_tonecurve_shots"
if [ ! -x "$program" ] && [ -z "${1:-}" ]; then
  program="$root/build/windows/tests/scanner/scanner_tonecurve_shots"
fi
if [ ! -x "$program" ]; then
  echo "skipping: $program is not built" >&2
  exit 0
fi
mkdir -p "$out"
"$root/tests/scanner/run_boxes_openbox.sh" "$program" "$out/tonecurve-editor.png" >/dev/null
echo "$out/tonecurve-editor.png"
