#!/usr/bin/env bash
# Sets up and runs the client against the simulated device: installs the
# packages, builds one flavour (windows by default, or linux) — only the
# client and the simulated device — and runs scripts/run-client.sh, which
# starts the simulated device and the client in a network namespace of their
# own. The client's windows need a display that answers: without one the
# script says how to get one before it installs or builds anything.
#
# Usage: scripts/run-demo.sh [windows|linux]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=scripts/lib/usage.sh
. "$here/scripts/lib/usage.sh"
# shellcheck source=scripts/lib/display.sh
. "$here/scripts/lib/display.sh"
usage_args "$0" 1 "$@"
flavour=${1:-windows}
usage_flavour "$0" "$flavour"

# Before the packages are installed, a display is only asked whether it
# answers when xdpyinfo is there already; after, always.
if ! problem=$(display_problem); then
  display_refuse "$0" "$problem" "$flavour"
fi
cd "$here"
bash scripts/install-deps.sh
if ! problem=$(display_problem); then
  display_refuse "$0" "$problem" "$flavour"
fi
KOZU_TARGETS="kozu_scanner_client kozu_sim_device" bash scripts/configure.sh "$flavour"
exec bash scripts/run-client.sh "$flavour"
