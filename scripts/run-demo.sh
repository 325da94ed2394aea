#!/usr/bin/env bash
# Sets up and runs the client against the simulated device: installs the
# packages, builds one flavour (windows by default, or linux) and runs
# scripts/run-client.sh, which starts the simulated device and the client in
# a network namespace of their own.
#   scripts/run-demo.sh [windows|linux]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
flavour=${1:-windows}

bash scripts/install-deps.sh
bash scripts/configure.sh "$flavour"
exec bash scripts/run-client.sh "$flavour"
