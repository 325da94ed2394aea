#!/usr/bin/env bash
# Builds the Linux flavour, starts the simulated device on loopback and lets the
# library talk to it.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"

bash scripts/install-deps.sh
bash scripts/configure.sh linux

build="$here/build/linux"
events=$(mktemp)
"$build/tests/sim/kozu_sim_device" --listen 127.0.0.1:16002 --events "$events" --no-stdin &
sim=$!
trap 'kill $sim 2>/dev/null || true; rm -f "$events"' EXIT

for _ in $(seq 50); do
  grep -q '"listening"' "$events" 2>/dev/null && break
  sleep 0.1
done

"$build/mfpcomm/kozumfp-query" 127.0.0.1 16002
