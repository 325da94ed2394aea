#!/usr/bin/env bash
# Runs PrinterStatusMonitor under Xvfb over the simulated printers in
# printers.txt, changes them a few times while it runs, and saves a picture of
# the screen.
#   statusmonitor/demo/screenshot.sh <PrinterStatusMonitor> <output.png>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
program=${1:?path of PrinterStatusMonitor}
output=${2:?output picture}

# Seconds between changes: the monitor polls once a second.
pause=2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$here/printers.txt" "$work/printers.txt"
printers="$work/printers.txt"

# shellcheck disable=SC2016 # the inner shell expands its own arguments
"$here/../../scripts/with-xserver.sh" --screen 901x731 bash -c '
  set -euo pipefail
  "$0" --simulated-printers "$1" &
  monitor=$!
  sleep "$3"
  # The second printer'"'"'s toner runs low (10%).
  sed -i "s/1A 2328 01F4/1A 03E8 01F4/" "$1"
  sleep "$3"
  # The third printer gets its print queue and reports its state.
  sed -i "s/^id = MFG:Kozu;MDL:RLO-PJ2-Y;SN:KZ2360003;$/&\nqueue = Plotter room\nport = 3\nsts = 0020 00 00 00 00 00 01 00 00 03 00 00 10 1194 0000 000BB8/" "$1"
  sleep "$3"
  # The first printer is unplugged.
  sed -i "/^\[USB.VID_206D&PID_0231/,/^$/d" "$1"
  sleep "$3"
  import -window root "$2"
  kill "$monitor"
  wait "$monitor" || true
' "$program" "$printers" "$output" "$pause"
echo "saved $output"
