#!/usr/bin/env bash
# Sets up and runs the client against the simulated device: installs the
# packages, builds one flavour (windows by default, or linux) — only the
# client and the simulated device — and runs scripts/run-client.sh, which
# starts the simulated device and the client in a network namespace of their
# own. The client's windows need a display: without one the script says how
# to get one before it builds anything.
#
# Usage: scripts/run-demo.sh [windows|linux]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=scripts/lib/usage.sh
. "$here/scripts/lib/usage.sh"
usage_args "$0" 1 "$@"
flavour=${1:-windows}
usage_flavour "$0" "$flavour"
cd "$here"

if [ -z "${KOZU_SHOT:-}" ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] &&
   [[ "${QT_QPA_PLATFORM:-xcb}" == xcb* ]]; then
  echo "run-demo: no display (DISPLAY is not set), so the client's windows cannot open." >&2
  echo "  Run it on a desktop, or under a virtual X server, for example:" >&2
  echo "    scripts/with-xserver.sh --screen 1280x800 $0 $flavour" >&2
  echo "  or take a picture of it: KOZU_SHOT=demo.png $0 $flavour" >&2
  exit 1
fi

bash scripts/install-deps.sh
KOZU_TARGETS="kozu_scanner_client kozu_sim_device" bash scripts/configure.sh "$flavour"
exec bash scripts/run-client.sh "$flavour"
